// Tests of the replacement step: a table of what stands at the target when the temporary was
// made and what is put there before or during the replacement (nothing, a regular file, a
// symlink to one; a FIFO, socket, folder or symlink), through the exchange, the no-replace
// rename and the check-and-rename of a file system without them (a stand-in for renameat2),
// with the renames each case takes; and the temporary's making and its mode.
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temporary_cleanup.h"
#include "platform/write_target.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::FolderEntries;

constexpr char kNewBytes[] = "the new file\n";
constexpr char kOldBytes[] = "the old file\n";

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

unsigned ModeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0xFFFFFFFF;
}

// What stands at the target when the temporary is made.
enum class Before { kNothing, kRegularFile, kSymlinkToRegularFile };
// What is put at the target after that, and when.
enum class Meanwhile { kNone, kFifo, kSocket, kFolder, kSymlink, kRegularFile, kRemoved };
enum class When { kBeforeTheStep, kAtTheFirstRename };
// The renameat2 the step is given.
enum class Renames { kSystem, kRefusedEinval, kRefusedEnosys, kRefusedEnotsup, kDenied };

struct ReplaceCase {
  const char* name;
  Before before;
  Meanwhile meanwhile;
  When when;
  Renames renames;
  ReplaceResult result;
  std::vector<RenameMode> calls;  // the renames asked for, in order
  EntryKind left;                 // what stands at the target afterwards
  const char* detail;             // a part of the detail; "" when there is none
};

constexpr RenameMode kX = RenameMode::kExchange;
constexpr RenameMode kN = RenameMode::kNoReplace;

const ReplaceCase kReplaceCases[] = {
    // The exchange and the no-replace rename, nothing in the way.
    {"no target",
     Before::kNothing,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kReplaced,
     {kN},
     EntryKind::kRegularFile,
     ""},
    {"a regular file",
     Before::kRegularFile,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kReplaced,
     {kX},
     EntryKind::kRegularFile,
     ""},
    {"a symlink's regular file",
     Before::kSymlinkToRegularFile,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kReplaced,
     {kX},
     EntryKind::kRegularFile,
     ""},
    // Something else put in the target's place while the new file was written: exchanged,
    // found, and put back.
    {"a FIFO over no target",
     Before::kNothing,
     Meanwhile::kFifo,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kX, kX},
     EntryKind::kFifo,
     "became a FIFO while the new file was written"},
    {"a socket over the file",
     Before::kRegularFile,
     Meanwhile::kSocket,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kX, kX},
     EntryKind::kSocket,
     "became a socket"},
    {"a folder over the file",
     Before::kRegularFile,
     Meanwhile::kFolder,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kX, kX},
     EntryKind::kFolder,
     "became a folder"},
    {"a symlink over the file",
     Before::kRegularFile,
     Meanwhile::kSymlink,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kX, kX},
     EntryKind::kSymlink,
     "became a symlink"},
    {"a symlink over the symlink's file",
     Before::kSymlinkToRegularFile,
     Meanwhile::kSymlink,
     When::kBeforeTheStep,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kX, kX},
     EntryKind::kSymlink,
     "became a symlink"},
    // Between the look and the rename: the no-replace rename meets EEXIST and exchanges; the
    // exchange meets ENOENT and renames.
    {"a FIFO just before the no-replace rename",
     Before::kNothing,
     Meanwhile::kFifo,
     When::kAtTheFirstRename,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kN, kX, kX},
     EntryKind::kFifo,
     "became a FIFO"},
    {"a folder just before the no-replace rename",
     Before::kNothing,
     Meanwhile::kFolder,
     When::kAtTheFirstRename,
     Renames::kSystem,
     ReplaceResult::kNotReplaced,
     {kN, kX, kX},
     EntryKind::kFolder,
     "became a folder"},
    {"a regular file just before the no-replace rename",
     Before::kNothing,
     Meanwhile::kRegularFile,
     When::kAtTheFirstRename,
     Renames::kSystem,
     ReplaceResult::kReplaced,
     {kN, kX},
     EntryKind::kRegularFile,
     ""},
    {"the file gone just before the exchange",
     Before::kRegularFile,
     Meanwhile::kRemoved,
     When::kAtTheFirstRename,
     Renames::kSystem,
     ReplaceResult::kReplaced,
     {kX, kN},
     EntryKind::kRegularFile,
     ""},
    // A file system without these renames: looked at, then renamed over.
    {"no target, no renameat2 (EINVAL)",
     Before::kNothing,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kRefusedEinval,
     ReplaceResult::kReplaced,
     {kN},
     EntryKind::kRegularFile,
     ""},
    {"a regular file, no renameat2 (ENOSYS)",
     Before::kRegularFile,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kRefusedEnosys,
     ReplaceResult::kReplaced,
     {kX},
     EntryKind::kRegularFile,
     ""},
    {"a symlink's file, no renameat2 (ENOTSUP)",
     Before::kSymlinkToRegularFile,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kRefusedEnotsup,
     ReplaceResult::kReplaced,
     {kX},
     EntryKind::kRegularFile,
     ""},
    {"a FIFO, no renameat2",
     Before::kNothing,
     Meanwhile::kFifo,
     When::kBeforeTheStep,
     Renames::kRefusedEinval,
     ReplaceResult::kNotReplaced,
     {kX},
     EntryKind::kFifo,
     "became a FIFO"},
    {"a symlink, no renameat2",
     Before::kRegularFile,
     Meanwhile::kSymlink,
     When::kBeforeTheStep,
     Renames::kRefusedEinval,
     ReplaceResult::kNotReplaced,
     {kX},
     EntryKind::kSymlink,
     "became a symlink"},
    // Any other failure is no reason to fall back: the target stands.
    {"a rename denied",
     Before::kRegularFile,
     Meanwhile::kNone,
     When::kBeforeTheStep,
     Renames::kDenied,
     ReplaceResult::kNotReplaced,
     {kX},
     EntryKind::kRegularFile,
     "cannot rename the new file to"},
};

int RefusalOf(Renames renames) {
  switch (renames) {
    case Renames::kRefusedEinval:
      return EINVAL;
    case Renames::kRefusedEnosys:
      return ENOSYS;
    case Renames::kRefusedEnotsup:
      return ENOTSUP;
    case Renames::kDenied:
      return EACCES;
    case Renames::kSystem:
      break;
  }
  return 0;
}

class ReplaceWithTemporaryTest : public ::testing::Test {
 protected:
  // Puts `what` at `path` (emptied first).
  bool Put(Meanwhile what, const std::string& path) {
    std::error_code ignored;
    if (what != Meanwhile::kNone) fs::remove(path, ignored);
    switch (what) {
      case Meanwhile::kNone:
      case Meanwhile::kRemoved:
        return true;
      case Meanwhile::kFifo:
        return testing::MakeFifo(path);
      case Meanwhile::kSocket:
        return testing::MakeSocket(path);
      case Meanwhile::kFolder:
        if (!fs::create_directory(path)) return false;
        Write(path + "/inside", "kept");
        return true;
      case Meanwhile::kSymlink:
        return symlink("elsewhere", path.c_str()) == 0;
      case Meanwhile::kRegularFile:
        Write(path, "appeared meanwhile");
        return true;
    }
    return false;
  }

  testing::TempFolder folder_{"velt-replace-"};
};

TEST_F(ReplaceWithTemporaryTest, EachCase) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_.Path());
    fs::create_directory(folder_.Path());
    const std::string given = folder_ / "target";
    const std::string real = folder_ / "real";
    Write(folder_ / "elsewhere", "what the symlink names");
    if (c.before == Before::kRegularFile) Write(given, kOldBytes);
    if (c.before == Before::kSymlinkToRegularFile) {
      Write(real, kOldBytes);
      ASSERT_EQ(symlink("real", given.c_str()), 0);
    }
    WriteTarget target;
    std::string detail;
    ASSERT_TRUE(ResolveWriteTarget(given, &target, &detail)) << detail;
    TemporaryFile temporary;
    ASSERT_TRUE(CreateTemporaryBeside(target.path, &temporary, &detail)) << detail;
    ASSERT_EQ(write(temporary.descriptor, kNewBytes, sizeof kNewBytes - 1),
              static_cast<ssize_t>(sizeof kNewBytes - 1));
    ASSERT_TRUE(
        FinishTemporary(temporary.descriptor, temporary.mode, temporary.path, target.path, &detail))
        << detail;
    close(temporary.descriptor);
    if (c.when == When::kBeforeTheStep) {
      ASSERT_TRUE(Put(c.meanwhile, target.path));
    }

    std::vector<RenameMode> calls;
    const AtomicRename renames = [&](const std::string& from, const std::string& to,
                                     RenameMode mode) {
      calls.push_back(mode);
      if (calls.size() == 1 && c.when == When::kAtTheFirstRename && !Put(c.meanwhile, to)) {
        return EIO;
      }
      if (c.renames != Renames::kSystem) return RefusalOf(c.renames);
      return SystemAtomicRename(from, to, mode);
    };
    detail.clear();
    const ReplaceResult result =
        ReplaceWithTemporary(temporary.path, target.path, &detail, renames);
    EXPECT_EQ(result, c.result) << detail;
    EXPECT_EQ(calls, c.calls);
    if (*c.detail == '\0') {
      EXPECT_EQ(detail, "");
    } else {
      EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
      EXPECT_NE(detail.find(target.path), std::string::npos) << detail;
    }
    if (result == ReplaceResult::kNotReplaced) RemoveTemporary(temporary.path);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary.path)));
    EXPECT_EQ(RegisteredTemporaries(), 0);

    EXPECT_EQ(KindOfEntry(target.path), c.left);
    if (result == ReplaceResult::kReplaced) {
      EXPECT_EQ(Read(given), kNewBytes);
    } else if (c.left == EntryKind::kRegularFile) {
      EXPECT_EQ(Read(target.path), kOldBytes);  // byte for byte
    }
    // What was put there is the same thing still, and nothing else is beside it.
    if (c.left == EntryKind::kFolder) {
      EXPECT_EQ(Read(target.path + "/inside"), "kept");
    }
    if (c.left == EntryKind::kSymlink) {
      EXPECT_EQ(fs::read_symlink(target.path), "elsewhere");
    }
    EXPECT_EQ(Read(folder_ / "elsewhere"), "what the symlink names");
    size_t entries = 2;  // the target and "elsewhere"
    if (c.before == Before::kSymlinkToRegularFile) {
      EXPECT_EQ(fs::read_symlink(given), "real");
      ++entries;
    }
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), entries);
  }
}

TEST(FolderOf, EachFormOfPath) {
  EXPECT_EQ(FolderOf("a.OPT"), ".");
  EXPECT_EQ(FolderOf("/a.OPT"), "/");
  EXPECT_EQ(FolderOf("/x/y/a.OPT"), "/x/y");
  EXPECT_EQ(FolderOf("x/a.OPT"), "x");
}

class TemporaryTest : public ::testing::Test {
 protected:
  void TearDown() override { umask(umask_before_); }

  // The mode a file gets that is made and finished beside `target` under `mask`.
  unsigned FinishedMode(const std::string& target, mode_t mask) {
    umask(mask);
    TemporaryFile temporary;
    std::string detail;
    EXPECT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
    umask(umask_before_);
    // Written and opened by name whatever the mask left.
    EXPECT_EQ(access(temporary.path.c_str(), R_OK | W_OK), 0);
    EXPECT_TRUE(
        FinishTemporary(temporary.descriptor, temporary.mode, temporary.path, target, &detail))
        << detail;
    close(temporary.descriptor);
    const unsigned mode = ModeOf(temporary.path);
    RemoveTemporary(temporary.path);
    return mode;
  }

  testing::TempFolder folder_{"velt-temporary-"};
  const mode_t umask_before_ = umask(022);
};

TEST_F(TemporaryTest, MadeBesideTheTargetRegisteredAndRemoved) {
  const std::string target = folder_ / "a.OPT";
  TemporaryFile temporary;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
  EXPECT_EQ(temporary.path.rfind(target + ".tmp-", 0), 0u) << temporary.path;
  EXPECT_EQ(temporary.path.size(), target.size() + 11);
  EXPECT_EQ(KindOfEntry(temporary.path), EntryKind::kRegularFile);
  EXPECT_EQ(RegisteredTemporaries(), 1);
  TemporaryFile second;
  ASSERT_TRUE(CreateTemporaryBeside(target, &second, &detail)) << detail;
  EXPECT_NE(second.path, temporary.path);
  close(temporary.descriptor);
  close(second.descriptor);
  RemoveTemporary(temporary.path);
  RemoveTemporary(second.path);
  EXPECT_EQ(RegisteredTemporaries(), 0);
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(TemporaryTest, NoneInAFolderThatIsNot) {
  TemporaryFile temporary;
  std::string detail;
  EXPECT_FALSE(CreateTemporaryBeside(folder_ / "missing/a.OPT", &temporary, &detail));
  EXPECT_NE(detail.find("cannot create a temporary file beside " + (folder_ / "missing/a.OPT")),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find("No such file or directory"), std::string::npos) << detail;
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(TemporaryTest, ANewFileTakesTheUmasksModeAReplacementTheOldFilesBits) {
  const std::string target = folder_ / "a.OPT";
  EXPECT_EQ(FinishedMode(target, 022), 0644u);
  EXPECT_EQ(FinishedMode(target, 027), 0640u);
  EXPECT_EQ(FinishedMode(target, 0), 0666u);
  EXPECT_EQ(FinishedMode(target, 0277), 0400u);  // the owner wrote it all the same
  Write(target, kOldBytes);
  for (const unsigned old : {0600u, 0640u, 0444u, 0755u, 0000u}) {
    ASSERT_EQ(chmod(target.c_str(), old), 0);
    EXPECT_EQ(FinishedMode(target, 022), old) << std::oct << old;
  }
  ASSERT_EQ(chmod(target.c_str(), 04755), 0);  // no set-id bits carried over
  EXPECT_EQ(FinishedMode(target, 022), 0755u);
  // Something else at the target gives its bits to nothing.
  fs::remove(target);
  ASSERT_TRUE(testing::MakeFifo(target));
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  EXPECT_EQ(FinishedMode(target, 022), 0644u);
}

}  // namespace
}  // namespace velt
