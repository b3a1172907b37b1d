// Tests of the end signals around a commit, each in a child of its own with the tool's
// handlers in place: a signal that comes while they are held ends the process at the hold's
// end unless the commit happened, and after it none ends the process, however it comes (sent,
// or a write to a pipe whose reader is gone).
#include "platform/files/commit_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/temporary_cleanup.h"
#include "tests/support/forked_child.h"

namespace velt {
namespace {

using testing::EndedBySignal;
using testing::ForkedChild;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1};

// The wait status of a child that raises `number` while the signals are held, then commits
// (or not), then raises it once more outside the hold.
int StatusOf(int number, bool commit) {
  ForkedChild child;
  if (!child.Start([&](const testing::ChildPipes&) {
        RemoveTemporariesOnEndSignals();
        {
          CommitSignals signals;
          raise(number);
          if (commit) signals.Committed();
        }
        if (commit) raise(number);
        return 0;
      })) {
    return -1;
  }
  return child.Wait();
}

TEST(CommitSignals, AHeldSignalActsAtTheEndOfTheHoldUnlessTheCommitHappened) {
  for (const int number : kSignals) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(EndedBySignal(StatusOf(number, false), number));
    const int committed = StatusOf(number, true);
    EXPECT_TRUE(WIFEXITED(committed) && WEXITSTATUS(committed) == 0) << committed;
  }
}

TEST(CommitSignals, AfterTheCommitAWriteToAPipeWithoutReaderFailsWithEpipe) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([](const testing::ChildPipes& pipes) {
    RemoveTemporariesOnEndSignals();
    int ends[2];
    if (pipe(ends) != 0) return 2;
    close(ends[0]);
    {
      CommitSignals signals;
      signals.Committed();
    }
    const ssize_t wrote = write(ends[1], "x", 1);
    pipes.Say(wrote < 0 && errno == EPIPE ? "EPIPE\n" : "other\n");
    return 0;
  }));
  EXPECT_EQ(child.ReadLine(), "EPIPE");
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace velt
