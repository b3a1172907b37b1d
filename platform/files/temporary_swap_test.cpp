// Tests of the replacement step: a table of what stands at the target when the temporary was
// made and what is put there before or during the replacement (nothing, a regular file, a
// symlink to one; a FIFO, socket, folder or symlink), through the exchange, the no-replace
// rename and the check-and-rename of a file system without them (a stand-in for renameat2),
// with the renames each case takes; a folder swapped for another at the moment of the
// exchange; the temporary's making, its name beside long names, its mode and owner; and what a
// killed run left, removed by the next only where it is that tool's own.
#include "platform/files/temporary_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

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
using testing::FolderEntries;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr char kNewBytes[] = "the new file\n";
constexpr char kOldBytes[] = "the old file\n";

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
     "became a FIFO while the new file was written; it is left as it stands"},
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
     "became a FIFO while the new file was written; it is left as it stands"},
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
        WriteBytes(path + "/inside", "kept");
        return true;
      case Meanwhile::kSymlink:
        return symlink("elsewhere", path.c_str()) == 0;
      case Meanwhile::kRegularFile:
        WriteBytes(path, "appeared meanwhile");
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
    WriteBytes(folder_ / "elsewhere", "what the symlink names");
    if (c.before == Before::kRegularFile) WriteBytes(given, kOldBytes);
    if (c.before == Before::kSymlinkToRegularFile) {
      WriteBytes(real, kOldBytes);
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
    const AtomicRename renames = [&](int folder, const std::string& from, const std::string& to,
                                     RenameMode mode) {
      calls.push_back(mode);
      if (calls.size() == 1 && c.when == When::kAtTheFirstRename &&
          !Put(c.meanwhile, FolderOf(target.path) + "/" + to)) {
        return EIO;
      }
      if (c.renames != Renames::kSystem) return RefusalOf(c.renames);
      return SystemAtomicRename(folder, from, to, mode);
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
      EXPECT_EQ(ReadBytes(given), kNewBytes);
    } else if (c.left == EntryKind::kRegularFile) {
      EXPECT_EQ(ReadBytes(target.path), kOldBytes);  // byte for byte
    }
    // What was put there is the same thing still, and nothing else is beside it.
    if (c.left == EntryKind::kFolder) {
      EXPECT_EQ(ReadBytes(target.path + "/inside"), "kept");
    }
    if (c.left == EntryKind::kSymlink) {
      EXPECT_EQ(fs::read_symlink(target.path), "elsewhere");
    }
    EXPECT_EQ(ReadBytes(folder_ / "elsewhere"), "what the symlink names");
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
  WriteBytes(target, kOldBytes);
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

// The folder is moved away at the moment of the exchange and another put in its place, holding
// files of the temporary's and the target's names: the step goes on in the folder it began in,
// and nothing of the other folder is touched.
TEST(ReplaceWithTemporarySwap, AFolderSwappedInAtTheExchangeLosesNothing) {
  testing::TempFolder root("velt-swap-");
  const std::string folder = root / "work";
  const std::string moved = root / "moved";
  fs::create_directory(folder);
  const std::string target = folder + "/a.OPT";
  WriteBytes(target, kOldBytes);
  TemporaryFile temporary;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
  ASSERT_EQ(write(temporary.descriptor, kNewBytes, sizeof kNewBytes - 1),
            static_cast<ssize_t>(sizeof kNewBytes - 1));
  ASSERT_TRUE(
      FinishTemporary(temporary.descriptor, temporary.mode, temporary.path, target, &detail));
  close(temporary.descriptor);
  const std::string temporary_name = fs::path(temporary.path).filename();
  const AtomicRename swapping = [&](int at, const std::string& from, const std::string& to,
                                    RenameMode mode) {
    const int error = SystemAtomicRename(at, from, to, mode);
    fs::rename(folder, moved);
    fs::create_directory(folder);
    WriteBytes(folder + "/" + temporary_name, "the other folder's file\n");
    WriteBytes(folder + "/a.OPT", "the other folder's target\n");
    return error;
  };
  EXPECT_EQ(ReplaceWithTemporary(temporary.path, target, &detail, swapping),
            ReplaceResult::kReplaced)
      << detail;
  EXPECT_EQ(ReadBytes(folder + "/" + temporary_name), "the other folder's file\n");
  EXPECT_EQ(ReadBytes(folder + "/a.OPT"), "the other folder's target\n");
  EXPECT_EQ(FolderEntries(folder).size(), 2u);
  EXPECT_EQ(ReadBytes(moved + "/a.OPT"), kNewBytes);
  EXPECT_EQ(FolderEntries(moved).size(), 1u);  // the old file removed where it was
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// Another file put under the temporary's name is never put in the target's place.
TEST(ReplaceWithTemporarySwap, AnotherFileUnderTheTemporarysNameIsNeverPutInPlace) {
  testing::TempFolder folder("velt-swap-");
  const std::string target = folder / "a.OPT";
  WriteBytes(target, kOldBytes);
  TemporaryFile temporary;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
  close(temporary.descriptor);
  fs::remove(temporary.path);
  WriteBytes(temporary.path, "someone else's file\n");
  EXPECT_EQ(ReplaceWithTemporary(temporary.path, target, &detail), ReplaceResult::kNotReplaced);
  EXPECT_NE(detail.find("is not the file that was written any more"), std::string::npos) << detail;
  RemoveTemporary(temporary.path);
  EXPECT_EQ(ReadBytes(target), kOldBytes);
  EXPECT_EQ(ReadBytes(temporary.path), "someone else's file\n");
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// The temporary removed after a failure goes through its folder too.
TEST(ReplaceWithTemporarySwap, AnAbandonedTemporaryIsRemovedInItsOwnFolderOnly) {
  testing::TempFolder root("velt-swap-");
  const std::string folder = root / "work";
  fs::create_directory(folder);
  TemporaryFile temporary;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(folder + "/a.OPT", &temporary, &detail)) << detail;
  close(temporary.descriptor);
  const std::string name = fs::path(temporary.path).filename();
  fs::rename(folder, root / "moved");
  fs::create_directory(folder);
  WriteBytes(folder + "/" + name, "not the temporary\n");
  RemoveTemporary(temporary.path);
  EXPECT_EQ(ReadBytes(folder + "/" + name), "not the temporary\n");
  EXPECT_TRUE(fs::is_empty(root / "moved"));
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST(TemporaryNameFor, TheLongFormWhereItFitsTheShortOneBeyond) {
  struct Case {
    size_t length;
    bool long_form;
  };
  for (const Case c :
       {Case{1, true}, Case{243, true}, Case{244, true}, Case{245, false}, Case{255, false}}) {
    SCOPED_TRACE(c.length);
    const std::string target(c.length, 'n');
    const std::string name = TemporaryNameFor(target, "Ab3dE9", 255);
    EXPECT_EQ(name, c.long_form ? target + ".tmp-Ab3dE9" : ".velt-Ab3dE9");
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(HasTemporaryShape(name, target));
  }
}

TEST(RandomSuffix, SixLettersOrDigitsThatChange) {
  std::set<std::string> seen;
  for (int call = 0; call < 20; ++call) {
    const std::string suffix = RandomSuffix();
    EXPECT_TRUE(HasTemporaryShape(".velt-" + suffix, "a.OPT")) << suffix;
    seen.insert(suffix);
  }
  EXPECT_GT(seen.size(), 1u);  // twenty equal draws of 62^6 do not happen
}

TEST(HasTemporaryShape, SixLettersOrDigitsAfterEitherForm) {
  struct Case {
    const char* name;
    bool shape;
  };
  const Case kCases[] = {
      {"a.OPT.tmp-Ab3dE9", true},
      {".velt-Ab3dE9", true},
      {"a.OPT.tmp-Ab3dE", false},
      {"a.OPT.tmp-Ab3dE9x", false},
      {"a.OPT.tmp-Ab3d-9", false},
      {"b.OPT.tmp-Ab3dE9", false},
      {"a.OPT", false},
      {".velt-Ab3dE", false},
      {".velt-Ab3dE9x", false},
      {"x.velt-Ab3dE9", false},
      {"a.OPT.tmp-Ab3dE\xc3", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasTemporaryShape(c.name, "a.OPT"), c.shape);
  }
}

// A killed run's temporary: made, and then the process gone (its lock and registration with
// it), the file left as it was.
std::string LeftBehind(const std::string& target) {
  TemporaryFile temporary;
  std::string detail;
  EXPECT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
  close(temporary.descriptor);
  UnregisterTemporary(temporary.path);
  return temporary.path;
}

bool Marked(const std::string& path) {
  return getxattr(path.c_str(), "user.velt.temporary", nullptr, 0) > 0;
}

TEST_F(TemporaryTest, WhatAKilledRunLeftIsRemovedByTheNextOnlyWhereItIsItsOwn) {
  const std::string target = folder_ / "a.OPT";
  const std::string left = LeftBehind(target);
  if (!Marked(left)) GTEST_SKIP() << "the file system keeps no extended attributes";
  // Beside it, files that look alike and are not that run's temporary of a.OPT.
  const std::string other_target = LeftBehind(folder_ / "b.OPT");
  const std::string unmarked = folder_ / "a.OPT.tmp-Unmark";
  WriteBytes(unmarked, "the user's\n");
  const std::string copied = folder_ / "a.OPT.tmp-Copied";  // a copy, mark and all
  {
    WriteBytes(copied, "");
    char mark[512];
    const ssize_t length = getxattr(left.c_str(), "user.velt.temporary", mark, sizeof mark);
    ASSERT_GT(length, 0);
    ASSERT_EQ(setxattr(copied.c_str(), "user.velt.temporary", mark, static_cast<size_t>(length), 0),
              0);
  }
  const std::string linked = LeftBehind(target);  // a leftover with a second name
  ASSERT_EQ(link(linked.c_str(), (folder_ / "second-name").c_str()), 0);
  const std::string folder_named = folder_ / "a.OPT.tmp-Folder";
  fs::create_directory(folder_named);
  const std::string fifo_named = folder_ / "a.OPT.tmp-AFifo0";
  ASSERT_TRUE(testing::MakeFifo(fifo_named));
  TemporaryFile live;  // a run that is still writing
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(target, &live, &detail)) << detail;
  close(live.descriptor);

  TemporaryFile next;
  ASSERT_TRUE(CreateTemporaryBeside(target, &next, &detail)) << detail;
  close(next.descriptor);
  EXPECT_FALSE(fs::exists(left));
  for (const std::string& kept :
       {other_target, unmarked, copied, linked, folder_named, live.path, folder_ / "second-name"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
  }
  EXPECT_EQ(ReadBytes(unmarked), "the user's\n");
  RemoveTemporary(live.path);
  RemoveTemporary(next.path);

  // A finished file bears no mark: renamed to a temporary's name, it is nobody's leftover.
  TemporaryFile finished;
  ASSERT_TRUE(CreateTemporaryBeside(target, &finished, &detail)) << detail;
  ASSERT_TRUE(FinishTemporary(finished.descriptor, finished.mode, finished.path, target, &detail));
  close(finished.descriptor);
  EXPECT_FALSE(Marked(finished.path));
  UnregisterTemporary(finished.path);
  ASSERT_TRUE(CreateTemporaryBeside(target, &next, &detail)) << detail;
  close(next.descriptor);
  EXPECT_TRUE(fs::exists(finished.path));
  RemoveTemporary(next.path);
}

// A run killed outright while its temporary is open: the next run removes it, and while the
// run lives its temporary is locked and stays.
TEST_F(TemporaryTest, ARunKilledOutrightLeavesATemporaryTheNextRemoves) {
  const std::string target = folder_ / "a.OPT";
  testing::ForkedChild child;
  ASSERT_TRUE(child.Start([&](const testing::ChildPipes& pipes) {
    TemporaryFile temporary;
    std::string detail;
    if (!CreateTemporaryBeside(target, &temporary, &detail)) return 2;
    pipes.Say(temporary.path + "\n");
    pipes.WaitForWord();
    return 0;
  }));
  const std::string left = child.ReadLine();
  if (!Marked(left)) GTEST_SKIP() << "the file system keeps no extended attributes";
  TemporaryFile next;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(target, &next, &detail)) << detail;
  close(next.descriptor);
  RemoveTemporary(next.path);
  EXPECT_TRUE(fs::exists(left));  // in use
  ASSERT_EQ(kill(child.Pid(), SIGKILL), 0);
  EXPECT_TRUE(testing::EndedBySignal(child.Wait(), SIGKILL));
  EXPECT_TRUE(fs::exists(left));
  ASSERT_TRUE(CreateTemporaryBeside(target, &next, &detail)) << detail;
  close(next.descriptor);
  EXPECT_FALSE(fs::exists(left));
  RemoveTemporary(next.path);
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(TemporaryTest, AShortNamedLeftoverIsRemovedForItsOwnTargetOnly) {
  const std::string long_target = folder_ / std::string(250, 'L');
  const std::string other_target = folder_ / std::string(251, 'M');
  const std::string left = LeftBehind(long_target);
  const std::string other = LeftBehind(other_target);
  EXPECT_EQ(fs::path(left).filename().string().rfind(".velt-", 0), 0u) << left;
  if (!Marked(left)) GTEST_SKIP() << "the file system keeps no extended attributes";
  TemporaryFile next;
  std::string detail;
  ASSERT_TRUE(CreateTemporaryBeside(long_target, &next, &detail)) << detail;
  close(next.descriptor);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other));
  RemoveTemporary(next.path);
}

TEST_F(TemporaryTest, AReplacementKeepsTheOldFilesOwnerAndGroup) {
  if (!testing::RunningAsRoot()) GTEST_SKIP() << "only root gives a file away";
  const std::string target = folder_ / "a.OPT";
  WriteBytes(target, kOldBytes);
  struct Owner {
    uid_t user;
    gid_t group;
  };
  for (const Owner owner : {Owner{65534, 65534}, Owner{0, 65534}, Owner{1234, 0}, Owner{0, 0}}) {
    SCOPED_TRACE(owner.user);
    ASSERT_EQ(chown(target.c_str(), owner.user, owner.group), 0);
    TemporaryFile temporary;
    std::string detail;
    ASSERT_TRUE(CreateTemporaryBeside(target, &temporary, &detail)) << detail;
    ASSERT_TRUE(
        FinishTemporary(temporary.descriptor, temporary.mode, temporary.path, target, &detail));
    close(temporary.descriptor);
    ASSERT_EQ(ReplaceWithTemporary(temporary.path, target, &detail), ReplaceResult::kReplaced)
        << detail;
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner.user);
    EXPECT_EQ(status.st_gid, owner.group);
  }
}

}  // namespace
}  // namespace velt
