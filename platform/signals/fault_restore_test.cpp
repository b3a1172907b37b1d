// Tests of the fault handler in forked children, with the report pipe standing for the terminal:
// what it writes on each fault signal, held screen or not, the leaving text's capacity, that the
// signal then ends the child, and the actions put back by Remove.
#include "platform/signals/fault_restore.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/forked_child.h"

namespace velt {
namespace {

using testing::ChildPipes;
using testing::ForkedChild;

struct FaultCase {
  int number;
  std::string text;
  bool held;
  std::string written;
};

TEST(FaultRestore, AFaultWritesTheLeavingTextWhileHeldThenEndsBySignal) {
  const std::string line_end = "\r\n";
  const std::string fits = std::string(FaultRestore::kTextCapacity - 2, 'x') + line_end;
  const std::string one_short = std::string(FaultRestore::kTextCapacity - 3, 'x') + line_end;
  const std::string one_over = std::string(FaultRestore::kTextCapacity - 1, 'x') + line_end;
  const FaultCase kCases[] = {
      {SIGSEGV, "LEAVE" + line_end, true, "LEAVE" + line_end},
      {SIGSEGV, "LEAVE" + line_end, false, ""},
      {SIGBUS, "b", true, "b"},
      {SIGFPE, "f", true, "f"},
      {SIGILL, "i", true, "i"},
      {SIGABRT, "a", true, "a"},
      {SIGSEGV, one_short, true, one_short},
      {SIGSEGV, fits, true, fits},
      {SIGSEGV, one_over, true, line_end},  // too long: only the line end
  };
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE("signal " + std::to_string(c.number) + ", " + std::to_string(c.text.size()) +
                 " bytes" + (c.held ? ", held" : ""));
    ForkedChild child;
    ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
      FaultRestore restore;
      restore.Install(pipes.report, termios{}, c.text);
      restore.SetScreenHeld(c.held);
      raise(c.number);
      return 0;  // not reached: the signal ends the child
    }));
    EXPECT_EQ(child.ReadRest(), c.written);
    const int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.number);
  }
}

TEST(FaultRestore, RemovePutsBackTheActionsOfBeforeAndForgetsTheTerminal) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([](const ChildPipes& pipes) {
    signal(SIGSEGV, SIG_IGN);
    FaultRestore restore;
    restore.Install(pipes.report, termios{}, "LEAVE");
    restore.Remove();
    raise(SIGSEGV);  // ignored again, as before Install
    pipes.Say("returned");
    return 0;
  }));
  EXPECT_EQ(child.ReadRest(), "returned");
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velt
