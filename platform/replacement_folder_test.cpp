// Tests of the replacement folder: a new folder and a replaced one written whole with the
// marker; the targets refused before anything is made (a folder without the marker, empty or
// not, files and special files, symlinks to them or to nothing) and a symlink to a marked
// folder followed; the names refused; an old folder holding a file of someone else's left
// whole beside the new one; and every way of failing (an abandon, the destructor, a rename
// that fails, something put at the target before the commit, an end signal) leaving the
// target as it was and no temporary folder.
#include "platform/replacement_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/temporary_cleanup.h"
#include "tests/support/forked_child.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::ChildPipes;
using testing::FolderEntries;
using testing::ForkedChild;

// Exercises a marked folder's whole life against a real file system: begun beside the target,
// filled file by file, then committed, abandoned or cut off by a signal. The fixture keeps the
// target inside a private temporary folder, so counting the entries of that parent shows whether a
// temporary folder was left behind, and the count of registered temporaries shows whether one
// would still be removed at a signal. Refusals are checked at Begin, races and rename failures at
// Commit, the latter through an injected rename function. The last test calls the flat folder
// removal directly.
const FolderMarker kMarker{".made-by-test", "made by the test\n"};

// Judges by the name alone, so a subfolder called "sub.html" passes here and has to be caught by
// its type. The marker does not match either; Commit counts it as its own without asking.
bool OwnFile(std::string_view name) { return name.ends_with(".html"); }

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// non-empty bytes also proves that the file exists.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Creates the file or cuts an old one to nothing. The unnamed stream is closed at the end of the
// statement, so the bytes can be read back by the next one.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ReplacementFolderTest : public ::testing::Test {
 protected:
  // An old site at the target: the marker and two pages.
  void MakeOldSite() {
    fs::create_directory(target_);
    Write(target_ + "/" + kMarker.name, kMarker.bytes);
    Write(target_ + "/index.html", "old index");
    Write(target_ + "/abc.html", "old abc");
  }
  // Begins the folder and writes `files` (name, bytes) into it.
  bool WriteNew(ReplacementFolder* folder, const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& files) {
    // Leaves the folder open and uncommitted, so that each test picks the ending. ADD_FAILURE
    // records a failure without stopping the test, hence the bool that callers assert on.
    std::string detail;
    if (!folder->Begin(path, kMarker, &detail)) {
      ADD_FAILURE() << detail;
      return false;
    }
    for (const auto& [name, bytes] : files) {
      // Declared inside the loop so that each name starts with an unopened file, and one left by
      // the early return is closed by its destructor.
      FolderFile file;
      if (!folder->CreateFile(name, &file, &detail) || !file.Write(bytes) || !file.Close()) {
        ADD_FAILURE() << name << ": " << detail;
        return false;
      }
    }
    return true;
  }

  // Has to stay above target_: members are initialised in the order of declaration, and target_ is
  // built from this one.
  testing::TempFolder folder_{"velt-site-"};
  const std::string target_ = folder_ / "site";
};

TEST_F(ReplacementFolderTest, ANewFolderIsWrittenWholeWithItsMarker) {
  ReplacementFolder folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new index"}, {"a.html", "new a"}}));
  EXPECT_FALSE(fs::exists(target_));  // nothing in place before the commit
  std::string detail, warning;
  ASSERT_TRUE(folder.Commit(OwnFile, &detail, &warning)) << detail;
  EXPECT_EQ(warning, "");
  EXPECT_EQ(Read(target_ + "/index.html"), "new index");
  EXPECT_EQ(Read(target_ + "/a.html"), "new a");
  EXPECT_EQ(Read(target_ + "/" + kMarker.name), kMarker.bytes);
  // Two pages and the marker.
  EXPECT_EQ(FolderEntries(target_).size(), 3u);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);  // no temporary beside it
  EXPECT_EQ(RegisteredTemporaries(), 0);
  // The umask's rule for a new folder.
  const mode_t mask = umask(0);
  // The umask can only be read by setting it, so the zero set for the reading is undone at once.
  // With a mask of 022 the folder is expected at 0777 & ~022 = 0755.
  umask(mask);
  EXPECT_EQ(fs::status(target_).permissions(), static_cast<fs::perms>(0777 & ~mask));
}

TEST_F(ReplacementFolderTest, AnOldSiteIsReplacedAndItsFilesRemoved) {
  MakeOldSite();
  // A mode that the common umask 022 would not give (that makes 0755), so the check at the end
  // tells bits copied from the old folder from those of a freshly made one.
  chmod(target_.c_str(), 0750);
  ReplacementFolder folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new index"}}));
  std::string detail, warning;
  ASSERT_TRUE(folder.Commit(OwnFile, &detail, &warning)) << detail;
  EXPECT_EQ(warning, "");
  EXPECT_EQ(Read(target_ + "/index.html"), "new index");
  EXPECT_FALSE(fs::exists(target_ + "/abc.html"));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);  // the old folder is gone
  EXPECT_EQ(fs::status(target_).permissions(), static_cast<fs::perms>(0750));
}

TEST_F(ReplacementFolderTest, AnOldSiteHoldingAnotherFileIsLeftWholeBeside) {
  // One pass has a name that OwnFile turns down, the other a name it accepts on something that is
  // not a file. Either must be enough to keep the old folder.
  for (const char* foreign : {"notes.txt", "sub"}) {
    SCOPED_TRACE(foreign);
    MakeOldSite();
    if (std::string(foreign) == "sub") {
      fs::create_directory(target_ + "/sub.html");  // named as a page, but a folder
    } else {
      Write(target_ + "/notes.txt", "the publisher's notes");
    }
    ReplacementFolder folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new index"}}));
    std::string detail, warning;
    ASSERT_TRUE(folder.Commit(OwnFile, &detail, &warning)) << detail;
    EXPECT_EQ(Read(target_ + "/index.html"), "new index");
    EXPECT_NE(warning.find("the old folder is left at " + target_ + ".tmp-"), std::string::npos)
        << warning;
    EXPECT_NE(warning.find("which this command did not write"), std::string::npos) << warning;
    // The old folder, whole, beside the new one.
    auto entries = FolderEntries(folder_.Path());
    ASSERT_EQ(entries.size(), 2u);
    // The entries come in name order, and "site" sorts before "site.tmp-...", which it begins. The
    // second entry is therefore the old folder under the temporary's name.
    const std::string old = (folder_.Path() / std::next(entries.begin())->first).string();
    // This page is one OwnFile accepts, so finding it here shows that nothing is removed until the
    // whole old folder has been judged.
    EXPECT_EQ(Read(old + "/abc.html"), "old abc");
    EXPECT_EQ(RegisteredTemporaries(), 0);  // and never removed at a signal
    // Both folders go, so that the next pass starts from an empty parent and its count of two
    // holds.
    fs::remove_all(old);
    fs::remove_all(target_);
  }
}

TEST_F(ReplacementFolderTest, RefusedTargetsMakeNothing) {
  struct Case {
    const char* name;
    // Puts the refused thing at the path; false when that failed, with errno used for the message.
    std::function<bool(const std::string&)> make;
    const char* refusal;  // after "TARGET "
  };
  const std::string elsewhere = folder_ / "elsewhere";
  const Case kCases[] = {
      {"empty folder", [](const std::string& path) { return fs::create_directory(path); },
       "is a folder that this command did not write (it holds no .made-by-test); it is never "
       "emptied or replaced"},
      {"folder of files",
       [](const std::string& path) {
         // Write returns nothing, so the comma expression supplies the true, and the && skips the
         // write when the folder could not be made.
         return fs::create_directory(path) && (Write(path + "/index.html", "mine"), true);
       },
       "is a folder that this command did not write"},
      {"folder with a marker of other bytes",
       [](const std::string& path) {
         return fs::create_directory(path) && (Write(path + "/" + kMarker.name, "other"), true);
       },
       "is a folder that this command did not write"},
      {"folder with a marker that is a symlink",
       [&](const std::string& path) {
         // The link leads to a file with exactly the right bytes, so only the check that the
         // marker is itself a regular file can refuse this folder.
         Write(elsewhere, kMarker.bytes);
         return fs::create_directory(path) &&
                symlink(elsewhere.c_str(), (path + "/" + kMarker.name).c_str()) == 0;
       },
       "is a folder that this command did not write"},
      {"regular file", [](const std::string& path) { return (Write(path, "a file"), true); },
       "is a regular file, not a folder"},
      {"FIFO", testing::MakeFifo, "is a FIFO, not a folder"},
      {"socket", testing::MakeSocket, "is a socket, not a folder"},
      {"symlink to a plain folder",
       [&](const std::string& path) {
         // A relative link is resolved from the folder that holds it, so this names the
         // "elsewhere" beside the target, whatever the working directory is.
         return fs::create_directory(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symlink to a folder that this command did not write"},
      {"symlink to a file",
       [&](const std::string& path) {
         Write(elsewhere, "a file");
         return symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symlink to a regular file, not to a folder"},
      {"dangling symlink",
       [](const std::string& path) { return symlink("nothing-here", path.c_str()) == 0; },
       "is a symlink to nothing (dangling)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(target_)) << std::strerror(errno);
    const auto before = FolderEntries(folder_.Path());
    // is_directory follows symlinks, so for a link to a folder this lists the folder behind it.
    // Targets that are not folders get an empty listing, which is never compared.
    const auto inside = fs::is_directory(target_) ? FolderEntries(target_) : decltype(before){};
    ReplacementFolder folder;
    std::string detail;
    EXPECT_FALSE(folder.Begin(target_, kMarker, &detail));
    // The message has to name the path as given, also when the trouble lies behind a symlink.
    EXPECT_NE(detail.find(target_ + " " + c.refusal), std::string::npos) << detail;
    EXPECT_EQ(FolderEntries(folder_.Path()), before);  // nothing made, not even a temporary
    if (fs::is_directory(target_)) {
      EXPECT_EQ(FolderEntries(target_), inside);  // never emptied
    }
    EXPECT_EQ(RegisteredTemporaries(), 0);
    // remove_all takes away a symlink and not what it names, so "elsewhere" needs its own call; a
    // path that does not exist is no error.
    fs::remove_all(target_);
    fs::remove_all(elsewhere);
  }
}

TEST_F(ReplacementFolderTest, ASymlinkToASiteIsFollowedAndStaysALink) {
  const std::string real = folder_ / "real";
  fs::create_directory(real);
  Write(real + "/" + kMarker.name, kMarker.bytes);
  Write(real + "/old.html", "old");
  ASSERT_EQ(symlink("real", target_.c_str()), 0);
  ReplacementFolder folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"new.html", "new"}}));
  // Compared in canonical form, since the temporary folder's own path may run through symlinks
  // too.
  EXPECT_EQ(folder.TargetPath(), fs::canonical(real).string());
  std::string detail, warning;
  ASSERT_TRUE(folder.Commit(OwnFile, &detail, &warning)) << detail;
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(Read(target_ + "/new.html"), "new");
  EXPECT_FALSE(fs::exists(real + "/old.html"));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);  // the link and the folder
}

TEST_F(ReplacementFolderTest, OnlyPlainNamesAreFilesOfTheFolder) {
  ReplacementFolder folder;
  std::string detail;
  ASSERT_TRUE(folder.Begin(target_, kMarker, &detail)) << detail;
  // c_str() keeps the elements one type, const char*; with a std::string among them the list's
  // type could not be deduced.
  for (const std::string name : {"", ".", "..", "a/b", "../escape.html", kMarker.name.c_str()}) {
    SCOPED_TRACE(name);
    FolderFile file;
    EXPECT_FALSE(folder.CreateFile(name, &file, &detail));
    EXPECT_FALSE(file.IsOpen());
  }
  FolderFile file;
  ASSERT_TRUE(folder.CreateFile("a.html", &file, &detail)) << detail;
  FolderFile again;
  EXPECT_FALSE(folder.CreateFile("a.html", &again, &detail));  // made once only
  // The temporary folder is made beside the target, so "../escape.html" would have landed here.
  EXPECT_FALSE(fs::exists(folder_ / "escape.html"));
}

TEST_F(ReplacementFolderTest, AbandonAndTheDestructorLeaveTheOldSite) {
  MakeOldSite();
  const auto before = FolderEntries(target_);
  {
    ReplacementFolder folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
    // The destructor abandons once more at the closing brace, so a second Abandon has to be
    // harmless.
    folder.Abandon();
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  }
  {
    ReplacementFolder folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
  }
  EXPECT_EQ(FolderEntries(target_), before);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(ReplacementFolderTest, AFailedRenameLeavesTheOldSite) {
  MakeOldSite();
  const auto before = FolderEntries(target_);
  ReplacementFolder folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
  std::string detail, warning;
  // Reports the error as its return value and touches nothing on the disk. EACCES counts as a real
  // failure, unlike the EINVAL of the next test, which makes Commit go on with plain renames.
  const AtomicRename failing = [](int, const std::string&, const std::string&, RenameMode) {
    return EACCES;
  };
  EXPECT_FALSE(folder.Commit(OwnFile, &detail, &warning, failing));
  EXPECT_NE(detail.find("cannot rename the new folder to " + target_), std::string::npos) << detail;
  EXPECT_EQ(FolderEntries(target_), before);
  // Checked while the folder object still lives, so it is the failed Commit that removed the
  // temporary, not the destructor.
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(ReplacementFolderTest, WithoutAtomicRenamesTwoRenamesDoIt) {
  // EINVAL is what Linux's renameat2 gives where the file system does not support the asked flag.
  const AtomicRename refused = [](int, const std::string&, const std::string&, RenameMode) {
    return EINVAL;
  };
  for (const bool old_site : {false, true}) {
    SCOPED_TRACE(old_site);
    if (old_site) MakeOldSite();
    ReplacementFolder folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
    std::string detail, warning;
    ASSERT_TRUE(folder.Commit(OwnFile, &detail, &warning, refused)) << detail;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(Read(target_ + "/index.html"), "new");
    EXPECT_FALSE(fs::exists(target_ + "/abc.html"));
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
    fs::remove_all(target_);
  }
}

TEST_F(ReplacementFolderTest, SomethingPutAtTheTargetBeforeTheCommitStays) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const char* found;
  };
  const Case kCases[] = {
      {"plain folder",
       [](const std::string& path) {
         return fs::create_directory(path) && (Write(path + "/mine.txt", "mine"), true);
       },
       "became a folder without .made-by-test"},
      {"FIFO", testing::MakeFifo, "became a FIFO"},
      {"symlink", [](const std::string& path) { return symlink("elsewhere", path.c_str()) == 0; },
       "became a symlink"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ReplacementFolder folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
    // Made after Begin has found the place free, so only Commit's own look can discover it.
    ASSERT_TRUE(c.make(target_));
    const auto before = FolderEntries(folder_.Path());
    std::string detail, warning;
    EXPECT_FALSE(folder.Commit(OwnFile, &detail, &warning));
    EXPECT_NE(detail.find(target_ + " " + c.found), std::string::npos) << detail;
    auto after = FolderEntries(folder_.Path());
    EXPECT_EQ(after.size(), 1u);  // what was put there, and no temporary
    // Only this entry is compared, since the earlier listing also holds the temporary folder. The
    // size is checked first because [] would add a missing name.
    EXPECT_EQ(after["site"], before.at("site"));
    if (fs::is_directory(target_)) {
      EXPECT_EQ(Read(target_ + "/mine.txt"), "mine");
    }
    EXPECT_EQ(RegisteredTemporaries(), 0);
    fs::remove_all(target_);
  }
}

TEST_F(ReplacementFolderTest, AnEndSignalRemovesTheTemporaryFolder) {
  MakeOldSite();
  const auto before = FolderEntries(target_);
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    // Called in the child, after the fork, so the test process keeps its own signal handling.
    RemoveTemporariesOnEndSignals();
    ReplacementFolder folder;
    std::string detail;
    FolderFile file;
    if (!folder.Begin(target_, kMarker, &detail) ||
        !folder.CreateFile("index.html", &file, &detail) || !file.Write("half a page")) {
      return 2;
    }
    // Tells the parent that the temporary folder and an unfinished file exist; a signal sent
    // earlier might find nothing to remove.
    pipes.Say("ready\n");
    // The parent sends no word, so the child stays here until the signal. Returning instead would
    // run the destructor, which removes the folder too and would prove nothing about signals.
    pipes.WaitForWord();
    return 0;
  }));
  ASSERT_EQ(child.ReadLine(), "ready");
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);  // the temporary folder, being written
  ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
  // Waiting for the child's end comes before the listings, which could otherwise run ahead of its
  // cleanup.
  EXPECT_TRUE(testing::EndedBySignal(child.Wait(), SIGTERM));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(FolderEntries(target_), before);
}

TEST(RemoveFlatFolder, RemovesManyFilesThenTheFolderButNoSubfolder) {
  testing::TempFolder folder("velt-flat-");
  const std::string flat = folder / "flat";
  fs::create_directory(flat);
  for (int i = 0; i < 2000; ++i) Write(flat + "/page-" + std::to_string(i) + ".html", "x");
  EXPECT_TRUE(RemoveFlatFolder(flat.c_str()));
  EXPECT_FALSE(fs::exists(flat));
  // The first call removed "flat" itself, so both levels are made again.
  fs::create_directories(flat + "/sub");
  Write(flat + "/a", "x");
  // False does not mean untouched: "a" is gone although the folder stays. A caller that wants a
  // folder kept whole has to look through it before calling.
  EXPECT_FALSE(RemoveFlatFolder(flat.c_str()));
  EXPECT_TRUE(fs::exists(flat + "/sub"));
  EXPECT_FALSE(fs::exists(flat + "/a"));
}

}  // namespace
}  // namespace velt
