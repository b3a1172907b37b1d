// The ends of the program. Every end (normal, quit, Ctrl-Break, runtime error, a fatal signal)
// goes through a ProgramEnd; the real one runs the exit hooks, last installed first, and ends
// the process with the code. Tests substitute their own ProgramEnd to watch an end happen.
#pragma once

#include <functional>
#include <vector>

namespace velt {

class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  // Ends the program with `code`; never returns.
  [[noreturn]] virtual void End(int code) = 0;
};

class ExitHooks : public ProgramEnd {
 public:
  // Hooks run last installed first; each at most once, even if an end starts inside a hook.
  void Install(std::function<void()> hook);
  void RunAll();
  // Runs the hooks, flushes the standard streams and ends the process with `code`.
  [[noreturn]] void End(int code) override;

 private:
  std::vector<std::function<void()>> hooks_;
};

}  // namespace velt
