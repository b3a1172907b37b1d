// A ProgramEnd for tests: an end of the program unwinds to the test as a ProgramEnded value
// carrying the exit code, so the test can look at the screen the program left.
#pragma once

#include "platform/signals/exit_hooks.h"

namespace velt::testing {

struct ProgramEnded {
  int code;
};

class TestEnd : public ProgramEnd {
 public:
  [[noreturn]] void End(int code) override {
    ++ends_;
    throw ProgramEnded{code};
  }
  int Ends() const { return ends_; }

 private:
  int ends_ = 0;
};

}  // namespace velt::testing
