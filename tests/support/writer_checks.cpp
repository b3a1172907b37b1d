// For the writers' tests: whole-file bytes, the old target's check, the things put in a
// target's place, and an end signal in the middle of a write.
#include "tests/support/writer_checks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/temporary_cleanup.h"
#include "tests/support/forked_child.h"
#include "tests/support/special_files.h"
#include "tests/support/temporary_table.h"

namespace velt::testing {

// These helpers judge a writer from outside, by the bytes at a path, the entries of a folder and
// this process's table of temporaries. Each intruder pairs a maker that takes only the path with
// the kind that then stands there. The end-signal check forks a child that stops in the middle of
// a write, so the parent can count entries and send the signal at a known moment.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void ExpectOldTargetAlone(const std::string& folder, const std::string& target,
                          const std::string& old_bytes) {
  EXPECT_EQ(ReadBytes(target), old_bytes);
  EXPECT_EQ(FolderEntries(folder).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

std::vector<Intruder> IntrudersOfAFile(const std::string& link_to) {
  return {
      {"a FIFO", MakeFifo, EntryKind::kFifo},
      {"a socket", MakeSocket, EntryKind::kSocket},
      {"a folder", [](const std::string& path) { return std::filesystem::create_directory(path); },
       EntryKind::kFolder},
      {"a symlink",
       [link_to](const std::string& path) { return symlink(link_to.c_str(), path.c_str()) == 0; },
       EntryKind::kSymlink},
  };
}

void ExpectEndSignalEndsTheWrite(
    const std::string& folder, int number,
    const std::function<bool(const std::function<void()>& hold)>& write) {
  const size_t entries_before = FolderEntries(folder).size();
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    // Called in the child alone, so the test's own process keeps its signal handling.
    RemoveTemporariesOnEndSignals();
    const bool held = write([&] {
      pipes.Say("ready\n");
      // No word is sent from this function, so the child stays here, its writer open, until the
      // signal comes.
      pipes.WaitForWord();
    });
    return held ? 0 : 2;
  }));
  // The child says "ready" only from inside hold, so the folder is not counted too early; without
  // that line the check stops before sending a signal.
  ASSERT_EQ(child.ReadLine(), "ready");
  EXPECT_EQ(FolderEntries(folder).size(), entries_before + 1);  // the temporary, being written
  ASSERT_EQ(kill(child.Pid(), number), 0);
  EXPECT_TRUE(EndedBySignal(child.Wait(), number));
}

}  // namespace velt::testing
