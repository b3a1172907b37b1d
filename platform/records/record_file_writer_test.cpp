// Tests of the record file writer's commit: the new file's mode, something put in the
// target's place between Begin and Commit (left as it stands, the temporary gone), a
// file-size limit reached in the pages that COMMIT writes (named "File too large"), and an
// end signal while records go in. The old file is compared byte for byte after each failure.
#include "platform/records/record_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/temporary_cleanup.h"
#include "platform/files/write_target.h"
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

constexpr RecordFileLayout kLayout{96, 0, 12};

// The 96-byte record of number `index`.
std::string Record(int index) {
  std::string record = "T" + std::to_string(100000 + index) + "930326";
  record.resize(96, '5');
  return record;
}

// The number of records in the file at `path`, -1 when it cannot be read as one.
int RecordsIn(const std::string& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

class RecordFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFile(target_, 3);
    old_bytes_ = ReadBytes(target_);
  }
  static void MakeFile(const std::string& path, int records) {
    RecordFileWriter writer;
    std::string detail;
    ASSERT_EQ(writer.Begin(path, kLayout, &detail), RecordFileResult::kOk) << detail;
    for (int index = 0; index < records; ++index) {
      ASSERT_EQ(writer.Add(Record(index), &detail), RecordFileResult::kOk) << detail;
    }
    ASSERT_EQ(writer.Commit(&detail), RecordFileResult::kOk) << detail;
  }
  void ExpectOldFileAlone() { testing::ExpectOldTargetAlone(folder_.Path(), target_, old_bytes_); }

  testing::TempFolder folder_{"velt-writer-"};
  const std::string target_ = folder_ / "#_930329.OPT";
  std::string old_bytes_;
};

// The commit's renames, the second of which may be refused: the first exchange is made, and
// what comes out under the temporary's name is then swapped for a folder holding a file (as
// a process racing the tool might), so the writer must put it back.
struct RacedRenames {
  bool refuse_the_second = false;
  int calls = 0;
  int operator()(int folder, const std::string& from, const std::string& to, RenameMode mode) {
    ++calls;
    if (calls > 1 && refuse_the_second) return EIO;
    const int error = SystemAtomicRename(folder, from, to, mode);
    if (calls == 1 && error == 0 && mode == RenameMode::kExchange) {
      unlinkat(folder, from.c_str(), 0);
      mkdirat(folder, from.c_str(), 0755);
      const int inside = openat(folder, (from + "/inside").c_str(), O_WRONLY | O_CREAT, 0644);
      if (inside >= 0) close(inside);
    }
    return error;
  }
};

// A new file put in place whose replacement then failed is not a plain success, and one
// whose replacement was undone is no success at all.
TEST_F(RecordFileWriterTest, AReplacementThatFinishedWithAnErrorIsNoPlainSuccess) {
  for (const bool refuse_the_second : {false, true}) {
    SCOPED_TRACE(refuse_the_second ? "the folder cannot be put back" : "the folder is put back");
    fs::remove_all(target_);
    MakeFile(target_, 3);
    RecordFileWriter writer;
    std::string detail;
    ASSERT_EQ(writer.Begin(target_, kLayout, &detail), RecordFileResult::kOk) << detail;
    ASSERT_EQ(writer.Add(Record(7), &detail), RecordFileResult::kOk) << detail;
    RacedRenames renames{refuse_the_second};
    EXPECT_EQ(writer.Commit(&detail, std::ref(renames)), RecordFileResult::kIoError);
    EXPECT_EQ(renames.calls, 2);
    EXPECT_EQ(RegisteredTemporaries(), 0);
    if (refuse_the_second) {
      // The new file stands, and the message says where the folder is now.
      EXPECT_NE(detail.find(" became a folder while the new file was written, and it cannot be "
                            "put back"),
                std::string::npos)
          << detail;
      EXPECT_EQ(RecordsIn(target_), 1);
      EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
    } else {
      EXPECT_NE(detail.find(" became a folder while the new file was written; it is left as it "
                            "stands"),
                std::string::npos)
          << detail;
      EXPECT_TRUE(fs::is_directory(target_));
      EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
    }
  }
}

TEST_F(RecordFileWriterTest, ANewFileTakesTheUmasksModeAReplacementTheOldOnes) {
  const mode_t mask_before = umask(027);
  const std::string path = folder_ / "new.OPT";
  MakeFile(path, 2);
  umask(mask_before);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(RecordsIn(path), 2);
  ASSERT_EQ(chmod(target_.c_str(), 0604), 0);
  MakeFile(target_, 5);
  ASSERT_EQ(stat(target_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(RecordsIn(target_), 5);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
}

TEST_F(RecordFileWriterTest, SomethingPutAtTheTargetBeforeTheCommitStays) {
  const std::string path = folder_ / "taken.OPT";
  for (const testing::Intruder& intruder : testing::IntrudersOfAFile("#_930329.OPT")) {
    SCOPED_TRACE(intruder.what);
    RecordFileWriter writer;
    std::string detail;
    ASSERT_EQ(writer.Begin(path, kLayout, &detail), RecordFileResult::kOk) << detail;
    ASSERT_EQ(writer.Add(Record(1), &detail), RecordFileResult::kOk) << detail;
    ASSERT_TRUE(intruder.make(path));
    EXPECT_EQ(writer.Commit(&detail), RecordFileResult::kIoError);
    EXPECT_NE(detail.find(path + " became " + intruder.what + " while the new file was written"),
              std::string::npos)
        << detail;
    EXPECT_EQ(KindOfEntry(path), intruder.kind);
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);  // the old file and what was put there
    EXPECT_EQ(ReadBytes(target_), old_bytes_);
    EXPECT_EQ(RegisteredTemporaries(), 0);
    fs::remove_all(path);
  }
}

// The pages stay in SQLite's cache until COMMIT writes them (and the journal is off): a limit
// below the file's size is met there, not in an insert, and named all the same.
TEST_F(RecordFileWriterTest, AFileSizeLimitMetAtTheCommitIsNamed) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16384, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    RecordFileWriter writer;
    std::string detail;
    if (writer.Begin(target_, kLayout, &detail) != RecordFileResult::kOk) return 3;
    for (int index = 0; index < 400; ++index) {
      if (writer.Add(Record(index), &detail) != RecordFileResult::kOk) {
        pipes.Say("insert failed: " + detail + "\n");
        return 4;
      }
    }
    const RecordFileResult result = writer.Commit(&detail);
    pipes.Say(std::string(RecordFileResultText(result)) + ": " + detail + "\n");
    return 0;
  }));
  const std::string said = child.ReadLine();
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << said;
  EXPECT_EQ(
      said.rfind(std::string(RecordFileResultText(RecordFileResult::kIoError)) + ": commit", 0), 0u)
      << said;
  EXPECT_NE(said.find("(File too large)"), std::string::npos) << said;
  ExpectOldFileAlone();
}

TEST_F(RecordFileWriterTest, AnEndSignalWhileRecordsGoInRemovesTheTemporary) {
  testing::ExpectEndSignalEndsTheWrite(folder_.Path(), SIGHUP, [&](const auto& hold) {
    RecordFileWriter writer;
    std::string detail;
    if (writer.Begin(target_, kLayout, &detail) != RecordFileResult::kOk) return false;
    for (int index = 0; index < 100; ++index) {
      if (writer.Add(Record(index), &detail) != RecordFileResult::kOk) return false;
    }
    hold();
    return true;
  });
  ExpectOldFileAlone();
}

// The name of the one temporary beside the target while a writer is open.
std::string TemporaryName(const testing::TempFolder& folder) {
  for (const auto& [name, state] : FolderEntries(folder.Path())) {
    if (name.rfind("#_930329.OPT.tmp-", 0) == 0) return name;
  }
  return {};
}

// The temporary is written and finished through the descriptor made at Begin: a file put under
// its name meanwhile (the temporary moved away) is neither written, nor given the new file's
// mode, nor put in place, and the moved temporary is not the writer's to remove.
TEST_F(RecordFileWriterTest, AFileUnderTheTemporarysNameMeanwhileIsLeftAlone) {
  ASSERT_EQ(chmod(target_.c_str(), 0644), 0);
  RecordFileWriter writer;
  std::string detail;
  ASSERT_EQ(writer.Begin(target_, kLayout, &detail), RecordFileResult::kOk) << detail;
  const std::string temporary = TemporaryName(folder_);
  ASSERT_FALSE(temporary.empty());
  const std::string moved = folder_ / "moved-away";
  ASSERT_EQ(rename((folder_ / temporary).c_str(), moved.c_str()), 0);
  const std::string decoy = folder_ / temporary;
  testing::WriteBytes(decoy, "someone else's file\n");
  ASSERT_EQ(chmod(decoy.c_str(), 0600), 0);
  ASSERT_EQ(writer.Add(Record(1), &detail), RecordFileResult::kOk) << detail;
  EXPECT_EQ(writer.Commit(&detail), RecordFileResult::kIoError);
  EXPECT_NE(detail.find("is not the file that was written any more"), std::string::npos) << detail;
  EXPECT_EQ(ReadBytes(decoy), "someone else's file\n");
  struct stat status {};
  ASSERT_EQ(stat(decoy.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadBytes(target_), old_bytes_);
  EXPECT_EQ(RecordsIn(moved), 1);  // the records went into the file made at Begin
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 3u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// SQLite keeps no journal beside the temporary, so a file of that name is never the
// writer's: an abandoned write leaves it.
TEST_F(RecordFileWriterTest, AFileNamedAsTheTemporarysJournalStays) {
  std::string journal;
  {
    RecordFileWriter writer;
    std::string detail;
    ASSERT_EQ(writer.Begin(target_, kLayout, &detail), RecordFileResult::kOk) << detail;
    ASSERT_EQ(writer.Add(Record(1), &detail), RecordFileResult::kOk) << detail;
    journal = folder_ / (TemporaryName(folder_) + "-journal");
    testing::WriteBytes(journal, "not the writer's\n");
  }
  EXPECT_EQ(ReadBytes(journal), "not the writer's\n");
  EXPECT_EQ(ReadBytes(target_), old_bytes_);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// Without /proc (a chroot that does not mount it) the descriptor has no name to give SQLite:
// the temporary is opened by its own, and the file is written all the same. /proc is hidden
// under an empty file system in a mount namespace of the child's own (as root only; skipped
// where that cannot be made).
TEST_F(RecordFileWriterTest, AFileIsWrittenWhereNoProcIsMounted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=4096") != 0) {
      pipes.Say("no namespace\n");
      return 0;
    }
    if (access("/proc/self/fd", F_OK) == 0) return 2;
    RecordFileWriter writer;
    std::string detail;
    RecordFileResult result = writer.Begin(target_, kLayout, &detail);
    for (int index = 0; index < 4 && result == RecordFileResult::kOk; ++index) {
      result = writer.Add(Record(index), &detail);
    }
    if (result == RecordFileResult::kOk) result = writer.Commit(&detail);
    pipes.Say(std::string(RecordFileResultText(result)) + ": " + detail + "\n");
    return 0;
  }));
  const std::string said = child.ReadLine();
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << said;
  if (said == "no namespace") GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(said, std::string(RecordFileResultText(RecordFileResult::kOk)) + ": ");
  EXPECT_EQ(RecordsIn(target_), 4);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
}

}  // namespace
}  // namespace velt
