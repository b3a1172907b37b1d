// Tests of the table of temporaries and its signal handler: the table's bounds, every kind of
// end signal removing the registered files and still ending the process by that signal, a
// signal ignored beforehand left ignored, and the signals held while EndSignalsHeld lives.
// Each signal goes to a forked child that waits on a pipe; nothing sleeps.
#include "platform/files/temporary_cleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/forked_child.h"
#include "tests/support/temp_folder.h"
#include "tests/support/temporary_table.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::ChildPipes;
using testing::EndedBySignal;
using testing::ForkedChild;

bool MakeFile(const std::string& path) {
  std::ofstream file(path);
  file << "part of a new file";
  return static_cast<bool>(file);
}

TEST(RegisterTemporary, HoldsUpToItsSlotsAndPathsShorterThanItsRoom) {
  ASSERT_EQ(RegisteredTemporaries(), 0);
  std::vector<std::string> paths;
  for (int index = 0; index < kMaxTemporaries; ++index) {
    paths.push_back("/nowhere/file-" + std::to_string(index));
    EXPECT_TRUE(RegisterTemporary(paths.back())) << index;
  }
  EXPECT_EQ(RegisteredTemporaries(), kMaxTemporaries);
  EXPECT_FALSE(RegisterTemporary("/nowhere/one-too-many"));
  UnregisterTemporary(paths[3]);
  UnregisterTemporary("/nowhere/never-registered");
  EXPECT_EQ(RegisteredTemporaries(), kMaxTemporaries - 1);
  EXPECT_TRUE(RegisterTemporary("/nowhere/in-the-free-slot"));
  UnregisterTemporary("/nowhere/in-the-free-slot");
  for (const std::string& path : paths) UnregisterTemporary(path);
  EXPECT_EQ(RegisteredTemporaries(), 0);

  // The path and its ending zero fill the room at most.
  EXPECT_TRUE(RegisterTemporary(std::string(kMaxTemporaryPath - 1, 'a')));
  UnregisterTemporary(std::string(kMaxTemporaryPath - 1, 'a'));
  EXPECT_FALSE(RegisterTemporary(std::string(kMaxTemporaryPath, 'a')));
  EXPECT_FALSE(RegisterTemporary(""));
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// A child that makes and registers `first` and `second` (and leaves `kept` unregistered),
// installs the handlers, says "ready" and waits; after the parent's word it runs `then`.
bool StartWritingChild(ForkedChild* child, const std::string& first, const std::string& second,
                       const std::string& kept, const std::function<void()>& before = {},
                       const std::function<void()>& then = {}) {
  const bool started = child->Start([&](const ChildPipes& pipes) {
    if (before) before();
    if (!MakeFile(first) || !MakeFile(second) || !MakeFile(kept)) return 2;
    if (!RegisterTemporary(first) || !RegisterTemporary(second)) return 3;
    RemoveTemporariesOnEndSignals();
    pipes.Say("ready\n");
    pipes.WaitForWord();
    if (then) then();
    return 0;
  });
  return started && child->ReadLine() == "ready";
}

TEST(RemoveTemporariesOnEndSignals, EachEndRemovesTheTemporariesAndEndsBySignal) {
  const int kSignals[] = {SIGTERM, SIGHUP,  SIGINT,   SIGQUIT,  SIGUSR1, SIGUSR2,     SIGALRM,
                          SIGPIPE, SIGXCPU, SIGRTMIN, SIGRTMAX, SIGSEGV, SIGRTMIN + 3};
  testing::TempFolder folder("velt-cleanup-");
  const std::string first = folder / "a.OPT.tmp-1";
  const std::string second = folder / "b.txt.tmp-2";
  const std::string kept = folder / "kept";
  for (const int number : kSignals) {
    SCOPED_TRACE(number);
    ForkedChild child;
    ASSERT_TRUE(StartWritingChild(&child, first, second, kept));
    EXPECT_TRUE(fs::exists(first));
    ASSERT_EQ(kill(child.Pid(), number), 0);
    const int status = child.Wait();
    EXPECT_TRUE(EndedBySignal(status, number)) << status;
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(kept));  // only what was registered goes
    fs::remove(kept);
  }
}

TEST(RemoveTemporariesOnEndSignals, AnAbortInTheProcessRemovesThemToo) {
  testing::TempFolder folder("velt-cleanup-");
  const std::string first = folder / "a.tmp";
  const std::string second = folder / "b.tmp";
  ForkedChild child;
  ASSERT_TRUE(StartWritingChild(&child, first, second, folder / "kept", {}, [] { std::abort(); }));
  child.Tell();
  EXPECT_TRUE(EndedBySignal(child.Wait(), SIGABRT));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(RemoveTemporariesOnEndSignals, WithoutASignalTheProcessEndsAsItWould) {
  testing::TempFolder folder("velt-cleanup-");
  ForkedChild child;
  ASSERT_TRUE(StartWritingChild(&child, folder / "a", folder / "b", folder / "c"));
  child.Tell();
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::exists(folder / "a"));  // a handler only runs at a signal
}

TEST(RemoveTemporariesOnEndSignals, ASignalIgnoredBeforeStaysIgnored) {
  testing::TempFolder folder("velt-cleanup-");
  const std::string first = folder / "a.tmp";
  ForkedChild child;
  ASSERT_TRUE(StartWritingChild(&child, first, folder / "b.tmp", folder / "kept",
                                [] { signal(SIGUSR2, SIG_IGN); }));
  // Sent first: had it a handler, the child would end by it, the lower number, before the
  // SIGTERM is even looked at.
  ASSERT_EQ(kill(child.Pid(), SIGUSR2), 0);
  ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
  EXPECT_TRUE(EndedBySignal(child.Wait(), SIGTERM));
  EXPECT_FALSE(fs::exists(first));
}

TEST(EndSignalsHeld, ASignalWaitsUntilTheLastHoldEnds) {
  testing::TempFolder folder("velt-cleanup-");
  const std::string temporary = folder / "a.tmp";
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    if (!MakeFile(temporary) || !RegisterTemporary(temporary)) return 2;
    RemoveTemporariesOnEndSignals();
    {
      EndSignalsHeld outer;
      {
        EndSignalsHeld inner;
        pipes.Say("ready\n");
        pipes.WaitForWord();  // the SIGTERM is pending from here on
      }
      pipes.Say(fs::exists(temporary) ? "held by the outer hold\n" : "let in too early\n");
    }
    return 0;  // not reached: the signal comes as the outer hold ends
  }));
  ASSERT_EQ(child.ReadLine(), "ready");
  ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
  child.Tell();
  EXPECT_EQ(child.ReadLine(), "held by the outer hold");
  EXPECT_TRUE(EndedBySignal(child.Wait(), SIGTERM));
  EXPECT_FALSE(fs::exists(temporary));
}

}  // namespace
}  // namespace velt
