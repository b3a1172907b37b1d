// Tests of the file writer: the targets refused before anything is made, a new file, a
// replaced one and a symlink's file written whole, and every way of failing (a write past the
// file-size limit, an abandon, the destructor, an end signal, something put at the target
// before the commit) leaving the old target byte for byte and no temporary beside it.
#include "platform/files/file_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/temporary_cleanup.h"
#include "tests/support/forked_child.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/temporary_table.h"
#include "tests/support/writer_checks.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::ChildPipes;
using testing::FolderEntries;
using testing::ForkedChild;
using testing::ReadBytes;
using testing::WriteBytes;

// What the target holds at the start of each test, and must still hold after every failure.
constexpr char kOldBytes[] = "the old file, byte for byte\n";

// Each test gets a folder with only out.txt in it. The entry counts below rest on that: 1 is the
// old target alone, 2 is the target and one more file.
class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(target_, kOldBytes); }
  // The folder holds the old target, as it was, and nothing else.
  void ExpectOldTargetAlone() { testing::ExpectOldTargetAlone(folder_.Path(), target_, kOldBytes); }

  testing::TempFolder folder_{"velt-output-"};
  // Declared after folder_, because members are initialised in the order of declaration and this
  // one is built from the folder's path.
  const std::string target_ = folder_ / "out.txt";
};

TEST_F(FileWriterTest, RefusedTargetsMakeNothing) {
  // `make` puts the entry at the path and returns whether it could; `refusal` is a piece of the
  // message Begin must give.
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const char* refusal;
  };
  // Where the symlink case makes its FIFO. It is a second entry in the folder, so each round
  // removes it as well.
  const std::string elsewhere = folder_ / "elsewhere";
  const Case kCases[] = {
      {"FIFO", testing::MakeFifo, "is a FIFO, not a regular file"},
      {"socket", testing::MakeSocket, "is a socket, not a regular file"},
      {"folder", [](const std::string& path) { return fs::create_directory(path); },
       "is a folder, not a regular file"},
      {"symlink to a FIFO",
       [&](const std::string& path) {
         // The link's text is relative, so it resolves in the folder that holds the link, where
         // `elsewhere` was just made.
         return testing::MakeFifo(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symlink to a FIFO"},
      {"dangling symlink",
       [](const std::string& path) { return symlink("nothing-here", path.c_str()) == 0; },
       "is a symlink to nothing (dangling)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ / "refused";
    ASSERT_TRUE(c.make(path));
    // Listed after the entry is made, so that any difference after Begin would be something Begin
    // did.
    const auto before = FolderEntries(folder_.Path());
    FileWriter file;
    std::string detail;
    EXPECT_FALSE(file.Begin(path, &detail));
    EXPECT_NE(detail.find(c.refusal), std::string::npos) << detail;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(FolderEntries(folder_.Path()), before);
    // remove_all takes away a symlink itself and not what it names, hence the second call. Neither
    // minds a path that is not there.
    fs::remove_all(path);
    fs::remove_all(elsewhere);
  }
}

TEST_F(FileWriterTest, ANewFileIsWrittenWhole) {
  const std::string path = folder_ / "new.txt";
  FileWriter file;
  std::string detail;
  ASSERT_TRUE(file.Begin(path, &detail)) << detail;
  EXPECT_EQ(file.TargetPath(), path);
  EXPECT_FALSE(fs::exists(path));  // nothing at the target until the commit
  // 1 << 20 is 1048576 bytes, 1 MiB.
  const std::string big(1 << 20, 'x');
  EXPECT_TRUE(file.Write("first line\n"));
  EXPECT_TRUE(file.Write(big));
  // A write of no bytes succeeds and must leave no trace in the bytes compared below.
  EXPECT_TRUE(file.Write("", 0));
  ASSERT_TRUE(file.Commit(&detail)) << detail;
  EXPECT_TRUE(file.Committed());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes(path), "first line\n" + big);
  // out.txt and new.txt: the temporary's name is gone from the folder.
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// Names up to the longest a name may be: the temporary's own name stays short enough.
TEST_F(FileWriterTest, TargetNamesUpToTheLongestAreWrittenAndReplaced) {
  // 255 bytes is the usual limit of a name on Linux, so a temporary's name that simply added to
  // the longest of these would be refused.
  for (const size_t length : {243u, 244u, 245u, 254u, 255u}) {
    SCOPED_TRACE(length);
    const std::string path = folder_ / std::string(length, 'n');
    // The first round makes the file, the second replaces it under the same name.
    for (const char* bytes : {"the first\n", "the second\n"}) {
      FileWriter file;
      std::string detail;
      ASSERT_TRUE(file.Begin(path, &detail)) << detail;
      ASSERT_TRUE(file.Write(bytes));
      ASSERT_TRUE(file.Commit(&detail)) << detail;
      EXPECT_EQ(ReadBytes(path), bytes);
    }
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
    fs::remove(path);
  }
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(FileWriterTest, AReplacementKeepsTheOldFilesModeAndAFollowedSymlink) {
  // A mode unlike the 0644 that a new file gets under the common umask 022, so a mode that was not
  // carried over would show.
  ASSERT_EQ(chmod(target_.c_str(), 0640), 0);
  const std::string link = folder_ / "link.txt";
  ASSERT_EQ(symlink("out.txt", link.c_str()), 0);
  FileWriter file;
  std::string detail;
  ASSERT_TRUE(file.Begin(link, &detail)) << detail;
  // Only the last part is compared: the folder's part of a resolved path may be spelled otherwise
  // than the test's.
  EXPECT_EQ(fs::path(file.TargetPath()).filename(), "out.txt");
  ASSERT_TRUE(file.Write("replaced\n"));
  ASSERT_TRUE(file.Commit(&detail)) << detail;
  EXPECT_EQ(ReadBytes(target_), "replaced\n");
  // The link itself must survive: it is the file behind it that was replaced.
  EXPECT_EQ(fs::read_symlink(link), "out.txt");
  struct stat status {};
  ASSERT_EQ(stat(target_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
}

TEST_F(FileWriterTest, AbandonAndTheDestructorLeaveTheOldFile) {
  {
    FileWriter file;
    std::string detail;
    ASSERT_TRUE(file.Begin(target_, &detail)) << detail;
    ASSERT_TRUE(file.Write("half a new file"));
    // The old target and the temporary beside it.
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
    file.Abandon();
    EXPECT_FALSE(file.IsOpen());
    ExpectOldTargetAlone();
    file.Abandon();  // again: nothing
    // Nothing is open after Abandon, so the write fails with EBADF, and the Commit after it fails
    // for the same reason.
    EXPECT_FALSE(file.Write("more"));
    EXPECT_EQ(file.FailureErrno(), EBADF);
    EXPECT_FALSE(file.Commit(&detail));
    ExpectOldTargetAlone();
    // A second Begin abandons the first file.
    ASSERT_TRUE(file.Begin(target_, &detail)) << detail;
    // Begin clears the EBADF of the write above; otherwise every later write would be refused.
    EXPECT_EQ(file.FailureErrno(), 0);
    ASSERT_TRUE(file.Begin(target_, &detail)) << detail;
    ASSERT_TRUE(file.Write("a new file, never committed"));
    // Two and not three: the first file's temporary went when the second Begin started.
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
  }
  // The destructor has run at the end of the block, with the second file still uncommitted.
  ExpectOldTargetAlone();
}

// Run in a child, since the size limit and the ignored signal would otherwise hold for the tests
// that follow in this process.
TEST_F(FileWriterTest, AWritePastTheFileSizeLimitFailsAndCommitsNothing) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    // By default SIGXFSZ ends the process at a write past the limit; ignored, it lets write fail
    // with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    FileWriter file;
    std::string detail;
    if (!file.Begin(target_, &detail)) return 3;
    // 800 bytes go, then 200 of the next 800 (a short write), then none.
    const std::string part(800, 'y');
    const bool first = file.Write(part);
    const bool second = file.Write(part);
    const bool third = file.Write("z");
    const int failure = file.FailureErrno();
    const bool committed = file.Commit(&detail);
    // The child reports in text, because expectations that fail in a forked child do not reach the
    // parent's results.
    pipes.Say(std::string(first ? "first ok" : "first failed") +
              (second ? ", second ok" : ", second failed") +
              (third ? ", third ok" : ", third failed") +
              (failure == EFBIG ? ", EFBIG" : ", another errno") +
              (committed ? ", committed\n" : ", not committed\n") + detail + "\n");
    return 0;
  }));
  EXPECT_EQ(child.ReadLine(), "first ok, second failed, third failed, EFBIG, not committed");
  EXPECT_EQ(child.ReadLine(), "cannot write " + target_ + ": File too large");
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadBytes(target_), kOldBytes);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
}

TEST_F(FileWriterTest, AnEndSignalRemovesTheTemporaryAndEndsTheProcess) {
  // `hold` is called with the temporary begun and partly written, and no Commit follows, so the
  // old target must come through untouched.
  testing::ExpectEndSignalEndsTheWrite(folder_.Path(), SIGTERM, [&](const auto& hold) {
    FileWriter file;
    std::string detail;
    if (!file.Begin(target_, &detail) || !file.Write("half a new file")) return false;
    hold();
    return true;
  });
  ExpectOldTargetAlone();
}

TEST_F(FileWriterTest, SomethingPutAtTheTargetBeforeTheCommitStays) {
  // Nothing is at this path when Begin checks it, so each intruder arrives between the check and
  // the commit.
  const std::string path = folder_ / "taken.txt";
  for (const testing::Intruder& intruder : testing::IntrudersOfAFile("out.txt")) {
    SCOPED_TRACE(intruder.what);
    FileWriter file;
    std::string detail;
    ASSERT_TRUE(file.Begin(path, &detail)) << detail;
    ASSERT_TRUE(file.Write("a new file"));
    ASSERT_TRUE(intruder.make(path));
    // The temporary is still in this listing, so only the intruder's own entry is compared with it
    // later.
    const auto before = FolderEntries(folder_.Path());
    EXPECT_FALSE(file.Commit(&detail));
    EXPECT_FALSE(file.Committed());
    EXPECT_NE(detail.find(path + " became " + intruder.what + " while the new file was written"),
              std::string::npos)
        << detail;
    auto after = FolderEntries(folder_.Path());
    EXPECT_EQ(after.size(), 2u);  // the old target and what was put there
    EXPECT_EQ(after["taken.txt"], before.at("taken.txt"));
    EXPECT_EQ(KindOfEntry(path), intruder.kind);
    EXPECT_EQ(ReadBytes(target_), kOldBytes);
    EXPECT_EQ(RegisteredTemporaries(), 0);
    // Frees the path, so that the next round's Begin again finds nothing there.
    fs::remove_all(path);
  }
}

}  // namespace
}  // namespace velt
