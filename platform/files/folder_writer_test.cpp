// Tests of the replacement folder: a new folder and a replaced one written whole with the
// marker that lists them; the targets refused before anything is made (a folder that this
// writer did not write, or whose marker is copied, altered or names another folder; an old
// folder holding anything it did not write or changed since, or the file to keep; files and
// special files, symlinks to them or to nothing) and a symlink to its folder followed; the
// paths tidied or refused; the names refused; every way of failing (an abandon, the
// destructor, a rename that fails, something put at the target or into the old folder before
// the commit, a folder swapped in at the exchange, an end signal) leaving the target as it was
// and no temporary folder; the file system without exchange; and what a killed run left.
#include "platform/files/folder_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

const FolderMarker kMarker{".made-by-test", "made by the test\n"};
using Files = std::vector<std::pair<std::string, std::string>>;

// Every file under `path` with its bytes (a subfolder's files by their relative path).
std::map<std::string, std::string> Contents(const std::string& path) {
  std::map<std::string, std::string> contents;
  if (!fs::is_directory(path)) return contents;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    const std::string relative = fs::relative(entry.path(), path).string();
    contents[relative] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : "(folder)";
  }
  return contents;
}

const AtomicRename kSystem = SystemAtomicRename;

class FolderWriterTest : public ::testing::Test {
 protected:
  // Begins the folder and writes `files` (name, bytes) into it.
  bool WriteNew(FolderWriter* folder, const std::string& path, const Files& files,
                const FileIdentity& keep = {}) {
    std::string detail;
    if (!folder->Begin(path, kMarker, keep, &detail)) {
      ADD_FAILURE() << detail;
      return false;
    }
    for (const auto& [name, bytes] : files) {
      FolderFile file;
      if (!folder->CreateFile(name, &file, &detail) || !file.Write(bytes) || !file.Close()) {
        ADD_FAILURE() << name << ": " << detail;
        return false;
      }
    }
    return true;
  }
  // A site that the writer wrote at `path`: the marker and two pages.
  void WriteSite(const std::string& path,
                 const Files& files = {{"index.html", "old index"}, {"abc.html", "old abc"}}) {
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, path, files));
    std::string detail, warning;
    ASSERT_TRUE(folder.Commit(&detail, &warning)) << detail;
    ASSERT_EQ(warning, "");
  }
  void MakeOldSite() { WriteSite(target_); }
  // Begin refuses `path`, with `refusal` in its detail, and makes and changes nothing.
  void ExpectRefused(const std::string& path, const std::string& refusal,
                     const FileIdentity& keep = {}) {
    const auto beside = Contents(folder_.Path().string());
    FolderWriter folder;
    std::string detail;
    EXPECT_FALSE(folder.Begin(path, kMarker, keep, &detail));
    EXPECT_NE(detail.find(refusal), std::string::npos) << detail;
    EXPECT_EQ(Contents(folder_.Path().string()), beside);  // byte for byte, nothing made
    EXPECT_EQ(RegisteredTemporaries(), 0);
  }

  testing::TempFolder folder_{"velt-site-"};
  const std::string target_ = folder_ / "site";
};

TEST_F(FolderWriterTest, ANewFolderIsWrittenWholeWithItsMarker) {
  FolderWriter folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new index"}, {"a b%.html", "new a"}}));
  EXPECT_FALSE(fs::exists(target_));  // nothing in place before the commit
  std::string detail, warning;
  ASSERT_TRUE(folder.Commit(&detail, &warning)) << detail;
  EXPECT_TRUE(folder.Committed());
  EXPECT_EQ(warning, "");
  EXPECT_EQ(ReadBytes(target_ + "/index.html"), "new index");
  EXPECT_EQ(ReadBytes(target_ + "/a b%.html"), "new a");
  EXPECT_EQ(FolderEntries(target_).size(), 3u);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);  // no temporary beside it
  EXPECT_EQ(RegisteredTemporaries(), 0);
  // The marker: the text, the folder itself, each file made and then listed whole.
  struct stat self {};
  struct stat page {};
  ASSERT_EQ(stat(target_.c_str(), &self), 0);
  ASSERT_EQ(stat((target_ + "/a b%.html").c_str(), &page), 0);
  const std::string marker = ReadBytes(target_ + "/" + kMarker.name);
  EXPECT_EQ(marker.rfind(kMarker.bytes + "folder " + std::to_string(self.st_dev) + " " +
                             std::to_string(self.st_ino) + " site\n",
                         0),
            0u)
      << marker;
  EXPECT_NE(marker.find("made " + std::to_string(page.st_ino) + " a%20b%25.html\n"),
            std::string::npos)
      << marker;
  EXPECT_NE(marker.find("file " + std::to_string(page.st_ino) + " 5 " +
                        std::to_string(page.st_mtim.tv_sec) + " " +
                        std::to_string(page.st_mtim.tv_nsec) + " a%20b%25.html\n"),
            std::string::npos)
      << marker;
  EXPECT_TRUE(marker.ends_with("\nend 2\n")) << marker;
  // The umask's rule for a new folder.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(target_).permissions(), static_cast<fs::perms>(0777 & ~mask));
}

TEST_F(FolderWriterTest, AnOldSiteIsReplacedAndItsFilesRemoved) {
  MakeOldSite();
  chmod(target_.c_str(), 0750);
  for (const std::string& given : {target_, target_ + "/", target_ + "//", folder_ / ".//site//"}) {
    SCOPED_TRACE(given);
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, given, {{"index.html", "new index"}, {"x.html", "x"}}));
    EXPECT_EQ(folder.TargetPath(), target_);
    std::string detail, warning;
    ASSERT_TRUE(folder.Commit(&detail, &warning)) << detail;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(ReadBytes(target_ + "/index.html"), "new index");
    EXPECT_FALSE(fs::exists(target_ + "/abc.html"));
    EXPECT_EQ(FolderEntries(target_).size(), 3u);
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);  // the old folder is gone
    EXPECT_EQ(fs::status(target_).permissions(), static_cast<fs::perms>(0750));
  }
  // A page removed by hand since is nothing to lose.
  fs::remove(target_ + "/x.html");
  WriteSite(target_, {{"index.html", "again"}});
  EXPECT_EQ(FolderEntries(target_).size(), 2u);
}

TEST(TidyFolderPath, SlashesAndDotStepsGoEndingDotsAreRefused) {
  struct Case {
    const char* path;
    const char* tidy;  // nullptr: refused
  };
  const Case kCases[] = {
      {"site", "site"},         {"site/", "site"},
      {".//site//", "site"},    {"./a/./site", "a/site"},
      {"/x//site/", "/x/site"}, {"../site", "../site"},
      {".", nullptr},           {"./", nullptr},
      {"site/.", nullptr},      {"site/./", nullptr},
      {"..", nullptr},          {"site/..", nullptr},
      {"../", nullptr},         {"/", nullptr},
      {"//", nullptr},          {"", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    std::string tidy, detail;
    EXPECT_EQ(TidyFolderPath(c.path, &tidy, &detail), c.tidy != nullptr) << detail;
    if (c.tidy != nullptr) {
      EXPECT_EQ(tidy, c.tidy);
    } else {
      EXPECT_NE(detail.find(*c.path == '\0' ? "empty path" : "names no folder of its own"),
                std::string::npos)
          << detail;
    }
  }
}

// Whatever the old site holds besides what the writer wrote, unchanged, refuses the run: the
// folder stays as it is, byte for byte, and nothing is made.
TEST_F(FolderWriterTest, AnythingElseInTheOldSiteRefusesTheRun) {
  const std::string data = folder_ / "d.OPT";
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* refusal;  // after "site"
  };
  const Case kCases[] = {
      {"a page of the user's", [&] { WriteBytes(target_ + "/notes.html", "mine"); },
       " holds notes.html, which this command did not write"},
      {"a subfolder", [&] { fs::create_directory(target_ + "/sub.html"); },
       " holds sub.html, which this command did not write"},
      {"the data file in a subfolder",
       [&] {
         fs::create_directory(target_ + "/data");
         fs::rename(data, target_ + "/data/x.OPT");
       },
       " holds data, which this command did not write"},
      {"a symlink named as a page", [&] { fs::create_symlink("index.html", target_ + "/z.html"); },
       " holds z.html"},
      {"a FIFO", [&] { testing::MakeFifo(target_ + "/f.html"); }, " holds f.html"},
      {"a page changed, same size", [&] { WriteBytes(target_ + "/abc.html", "new abc"); },
       "/abc.html was changed after this command wrote it"},
      {"a page changed, its time put back",
       [&] {
         struct stat before {};
         stat((target_ + "/abc.html").c_str(), &before);
         WriteBytes(target_ + "/abc.html", "mine!!!!");
         const timespec times[2] = {before.st_atim, before.st_mtim};
         utimensat(AT_FDCWD, (target_ + "/abc.html").c_str(), times, 0);
       },
       "/abc.html was changed after this command wrote it"},
      {"a page with a second name",
       [&] { fs::create_hard_link(target_ + "/abc.html", folder_ / "kept.html"); },
       "/abc.html has another name as well"},
      {"a page put back as a copy",
       [&] {
         fs::copy_file(target_ + "/abc.html", folder_ / "copy");
         fs::rename(folder_ / "copy", target_ + "/abc.html");
       },
       "/abc.html was changed after this command wrote it"},
      {"the data file as a page's name", [&] { fs::create_hard_link(data, target_ + "/zz.html"); },
       " holds the data file as zz.html"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeOldSite();
    WriteBytes(data, "the data file");
    c.change();
    const FileIdentity keep = IdentityOf(fs::exists(data) ? data : target_ + "/data/x.OPT");
    ExpectRefused(target_, target_ + c.refusal, keep);
    fs::remove_all(target_);
    fs::remove(folder_ / "kept.html");
    fs::remove(data);
  }
}

// The marker proves nothing where it is copied or altered, by a byte or more, whatever its
// length.
TEST_F(FolderWriterTest, AMarkerCopiedOrAlteredMakesNothingTheWriters) {
  const std::string marker = target_ + "/" + kMarker.name;
  const auto replace_in_marker = [&](const std::string& from, const std::string& to) {
    std::string text = ReadBytes(marker);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    const std::string bytes = text;
    fs::remove(marker);
    WriteBytes(marker, bytes);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* refusal;  // after "site"
  };
  static constexpr char kOtherFolder[] =
      " is a folder that this command did not write (its .made-by-test was written for another "
      "folder); it is never emptied or replaced";
  static constexpr char kNone[] =
      " is a folder that this command did not write (it holds no .made-by-test of its own)";
  const Case kCases[] = {
      {"copied beside the user's pages",
       [&] {
         const std::string other = folder_ / "other";
         WriteSite(other);
         fs::remove_all(target_);
         fs::create_directory(target_);
         WriteBytes(target_ + "/index.html", "the user's own index");
         fs::copy_file(other + "/" + kMarker.name, marker);
         fs::remove_all(other);
       },
       kOtherFolder},
      {"the whole site copied",
       [&] {
         fs::rename(target_, folder_ / "original");
         fs::copy(folder_ / "original", target_);
         fs::remove_all(folder_ / "original");
       },
       kOtherFolder},
      {"the folder's inode, one digit other",
       [&] {
         struct stat self {};
         stat(target_.c_str(), &self);
         const std::string inode = std::to_string(self.st_ino);
         std::string other = inode;
         other.back() = other.back() == '1' ? '2' : '1';
         replace_in_marker(" " + inode + " site\n", " " + other + " site\n");
       },
       kOtherFolder},
      {"a page's size, same length",
       [&] {
         replace_in_marker(" 7 ", " 8 ");  // "old abc" is 7 bytes
       },
       "/abc.html was changed after this command wrote it"},
      {"the text, one letter other", [&] { replace_in_marker("made by", "made bY"); }, kNone},
      {"no end line", [&] { replace_in_marker("end 2\n", ""); },
       " is a folder that this command did not write (its .made-by-test is unfinished)"},
      {"a line of another kind", [&] { replace_in_marker("end 2\n", "end 2\nkept x\n"); },
       " is a folder that this command did not write (its .made-by-test is damaged)"},
      {"the marker a symlink",
       [&] {
         fs::rename(marker, folder_ / "real-marker");
         fs::create_symlink(folder_ / "real-marker", marker);
       },
       kNone},
      {"no marker", [&] { fs::remove(marker); }, kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeOldSite();
    c.change();
    ExpectRefused(target_, target_ + c.refusal);
    fs::remove_all(target_);
    fs::remove(folder_ / "real-marker");
  }
}

TEST_F(FolderWriterTest, RefusedTargetsMakeNothing) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const char* refusal;  // after "TARGET "
  };
  const std::string elsewhere = folder_ / "elsewhere";
  const Case kCases[] = {
      {"empty folder", [](const std::string& path) { return fs::create_directory(path); },
       "is a folder that this command did not write (it holds no .made-by-test of its own); it "
       "is never emptied or replaced"},
      {"folder of files",
       [](const std::string& path) {
         return fs::create_directory(path) && (WriteBytes(path + "/index.html", "mine"), true);
       },
       "is a folder that this command did not write"},
      {"folder with a marker of other bytes",
       [](const std::string& path) {
         return fs::create_directory(path) &&
                (WriteBytes(path + "/" + kMarker.name, "other"), true);
       },
       "is a folder that this command did not write"},
      {"folder with the marker's text alone",
       [](const std::string& path) {
         return fs::create_directory(path) &&
                (WriteBytes(path + "/" + kMarker.name, kMarker.bytes), true);
       },
       "is a folder that this command did not write"},
      {"regular file", [](const std::string& path) { return (WriteBytes(path, "a file"), true); },
       "is a regular file, not a folder"},
      {"FIFO", testing::MakeFifo, "is a FIFO, not a folder"},
      {"socket", testing::MakeSocket, "is a socket, not a folder"},
      {"symlink to a plain folder",
       [&](const std::string& path) {
         return fs::create_directory(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "(a symlink to "},
      {"symlink to a file",
       [&](const std::string& path) {
         WriteBytes(elsewhere, "a file");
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
    ExpectRefused(target_, target_ + " " + c.refusal);
    fs::remove_all(target_);
    fs::remove_all(elsewhere);
  }
  for (const std::string& path :
       std::vector<std::string>{folder_ / ".", folder_ / "site/.", folder_ / "..", "/"}) {
    SCOPED_TRACE(path);
    ExpectRefused(path, "names no folder of its own");
  }
}

TEST_F(FolderWriterTest, ASymlinkToASiteIsFollowedAndStaysALink) {
  const std::string real = folder_ / "real";
  WriteSite(real, {{"old.html", "old"}});
  ASSERT_EQ(symlink("real", target_.c_str()), 0);
  FolderWriter folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"new.html", "new"}}));
  EXPECT_EQ(folder.TargetPath(), fs::canonical(real).string());
  std::string detail, warning;
  ASSERT_TRUE(folder.Commit(&detail, &warning)) << detail;
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(ReadBytes(target_ + "/new.html"), "new");
  EXPECT_FALSE(fs::exists(real + "/old.html"));
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);  // the link and the folder
}

TEST_F(FolderWriterTest, OnlyPlainNamesAreFilesOfTheFolder) {
  FolderWriter folder;
  std::string detail;
  ASSERT_TRUE(folder.Begin(target_, kMarker, {}, &detail)) << detail;
  for (const std::string name :
       {"", ".", "..", "a/b", "a\nb", "../escape.html", kMarker.name.c_str()}) {
    SCOPED_TRACE(name);
    FolderFile file;
    EXPECT_FALSE(folder.CreateFile(name, &file, &detail));
    EXPECT_FALSE(file.IsOpen());
  }
  FolderFile file;
  ASSERT_TRUE(folder.CreateFile("a.html", &file, &detail)) << detail;
  FolderFile again;
  EXPECT_FALSE(folder.CreateFile("a.html", &again, &detail));  // made once only
  EXPECT_FALSE(fs::exists(folder_ / "escape.html"));
}

TEST_F(FolderWriterTest, AbandonAndTheDestructorLeaveTheOldSite) {
  MakeOldSite();
  const auto before = Contents(target_);
  {
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
    folder.Abandon();
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  }
  {
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
  }
  EXPECT_EQ(Contents(target_), before);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

TEST_F(FolderWriterTest, AFailedRenameLeavesTheOldSite) {
  MakeOldSite();
  const auto before = Contents(target_);
  FolderWriter folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
  std::string detail, warning;
  const AtomicRename failing = [](int, const std::string&, const std::string&, RenameMode) {
    return EACCES;
  };
  EXPECT_FALSE(folder.Commit(&detail, &warning, failing));
  EXPECT_FALSE(folder.Committed());
  EXPECT_NE(detail.find("cannot rename the new folder to " + target_), std::string::npos) << detail;
  EXPECT_EQ(Contents(target_), before);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// Without the exchange the old folder is emptied where it stands and the new one renamed over
// it: at the moment between the two steps a folder stands at the target, and a failure there
// leaves one.
TEST_F(FolderWriterTest, WithoutTheExchangeAFolderStandsAtEveryStep) {
  for (const bool old_site : {false, true}) {
    for (const bool fail_between : {false, true}) {
      SCOPED_TRACE(std::to_string(old_site) + std::to_string(fail_between));
      if (old_site) MakeOldSite();
      FolderWriter folder;
      ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
      bool target_stood = true;
      const AtomicRename refused = [&](int at, const std::string& from, const std::string& to,
                                       RenameMode mode) {
        if (mode != RenameMode::kReplace) return EINVAL;
        target_stood = !old_site || fs::is_directory(target_);
        if (fail_between) return EIO;
        return SystemAtomicRename(at, from, to, mode);
      };
      std::string detail, warning;
      EXPECT_EQ(folder.Commit(&detail, &warning, refused), !fail_between) << detail;
      EXPECT_TRUE(target_stood);
      EXPECT_EQ(warning, "");
      if (fail_between) {
        EXPECT_EQ(fs::is_directory(target_), old_site);
        EXPECT_NE(detail.find(old_site ? "is emptied, but the new one cannot be renamed to it"
                                       : "cannot rename the new folder to"),
                  std::string::npos)
            << detail;
      } else {
        EXPECT_EQ(ReadBytes(target_ + "/index.html"), "new");
        EXPECT_FALSE(fs::exists(target_ + "/abc.html"));
      }
      EXPECT_EQ(FolderEntries(folder_.Path()).size(), old_site || !fail_between ? 1u : 0u);
      EXPECT_EQ(RegisteredTemporaries(), 0);
      fs::remove_all(target_);
    }
  }
}

TEST_F(FolderWriterTest, SomethingPutAtTheTargetBeforeTheCommitStays) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    const char* found;
  };
  const Case kCases[] = {
      {"plain folder",
       [](const std::string& path) {
         return fs::create_directory(path) && (WriteBytes(path + "/mine.txt", "mine"), true);
       },
       "is a folder that this command did not write"},
      {"FIFO", testing::MakeFifo, "became a FIFO"},
      {"symlink", [](const std::string& path) { return symlink("elsewhere", path.c_str()) == 0; },
       "became a symlink"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
    ASSERT_TRUE(c.make(target_));
    const auto before = FolderEntries(folder_.Path());
    std::string detail, warning;
    EXPECT_FALSE(folder.Commit(&detail, &warning));
    EXPECT_NE(detail.find(target_ + " " + c.found), std::string::npos) << detail;
    auto after = FolderEntries(folder_.Path());
    EXPECT_EQ(after.size(), 1u);  // what was put there, and no temporary
    EXPECT_EQ(after["site"], before.at("site"));
    if (fs::is_directory(target_)) {
      EXPECT_EQ(ReadBytes(target_ + "/mine.txt"), "mine");
    }
    EXPECT_EQ(RegisteredTemporaries(), 0);
    fs::remove_all(target_);
  }
}

// A file put into the old site after Begin is found after the exchange: the old site goes back
// with it, whole.
TEST_F(FolderWriterTest, AFilePutIntoTheOldSiteBeforeTheCommitStaysInIt) {
  MakeOldSite();
  FolderWriter folder;
  ASSERT_TRUE(WriteNew(&folder, target_, {{"index.html", "new"}}));
  WriteBytes(target_ + "/notes.html", "mine");
  const auto before = Contents(target_);
  std::string detail, warning;
  EXPECT_FALSE(folder.Commit(&detail, &warning));
  EXPECT_NE(detail.find(target_ + " holds notes.html, which this command did not write"),
            std::string::npos)
      << detail;
  EXPECT_EQ(Contents(target_), before);
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(RegisteredTemporaries(), 0);
}

// At the moment of the exchange another site is swapped in under the temporary's name, or the
// whole parent folder for another, or, at the putting back too, a third folder renamed to the
// target: nothing of the swapped-in folders is lost, and one left under the temporary's name
// is named.
TEST_F(FolderWriterTest, AFolderSwappedInAtTheExchangeLosesNothing) {
  const std::string work = folder_ / "work";
  const std::string site = work + "/site";
  const std::string other = folder_ / "other";
  const std::string moved = folder_ / "moved";
  const std::string third = folder_ / "third";
  const std::string new_moved = folder_ / "new-moved";
  struct Case {
    const char* name;
    bool parent;  // the parent folder swapped, not the old site
    bool third;   // a third folder renamed to the target as it is put back
  };
  for (const Case c : {Case{"the old site", false, false}, Case{"the parent folder", true, false},
                       Case{"and a third folder", false, true}}) {
    SCOPED_TRACE(c.name);
    fs::create_directory(work);
    WriteSite(site);
    WriteSite(other, {{"index.html", "other index"}, {"o.html", "other o"}});
    fs::create_directory(third);
    WriteBytes(third + "/mine.html", "the user's");
    const auto old_site = Contents(site);
    const auto other_site = Contents(other);
    const auto third_folder = Contents(third);
    FolderWriter folder;
    ASSERT_TRUE(WriteNew(&folder, site, {{"index.html", "new"}}));
    const std::string temporary = folder.TemporaryPath();  // work/TEMPORARY
    bool swapped = false;
    const AtomicRename swapping = [&](int at, const std::string& from, const std::string& to,
                                      RenameMode mode) {
      if (swapped && c.third) {
        fs::rename(site, new_moved);  // the new site taken away
        fs::rename(third, site);      // and a folder of the user's in its place
      }
      const int error = SystemAtomicRename(at, from, to, mode);
      if (swapped) return error;
      swapped = true;
      if (mode == RenameMode::kExchange && error == 0 && !c.parent) {
        fs::rename(temporary, moved);  // the old site taken away
        fs::rename(other, temporary);  // another site in its place
        return 0;
      }
      if (error == 0 && c.parent) {
        fs::rename(work, moved);
        fs::create_directory(work);
        fs::rename(other, temporary);
      }
      return error;
    };
    std::string detail, warning;
    const bool committed = folder.Commit(&detail, &warning, swapping);
    if (c.parent) {
      // The step went on in the parent it began in, now at "moved".
      EXPECT_TRUE(committed) << detail;
      EXPECT_EQ(ReadBytes(moved + "/site/index.html"), "new");
      EXPECT_EQ(Contents(temporary), other_site);
    } else if (c.third) {
      EXPECT_FALSE(committed);
      EXPECT_NE(detail.find("is left whole at " + temporary), std::string::npos) << detail;
      EXPECT_EQ(Contents(moved), old_site);
      EXPECT_EQ(Contents(site), other_site);
      EXPECT_EQ(Contents(temporary), third_folder);
      EXPECT_EQ(ReadBytes(new_moved + "/index.html"), "new");
    } else {
      EXPECT_FALSE(committed);
      EXPECT_NE(detail.find("became another folder"), std::string::npos) << detail;
      EXPECT_EQ(detail.find("is left whole at"), std::string::npos) << detail;
      EXPECT_EQ(Contents(moved), old_site);
      EXPECT_EQ(Contents(site), other_site);  // put back where the old site stood
      EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_EQ(RegisteredTemporaries(), 0);
    for (const std::string& path : {work, moved, other, third, new_moved}) fs::remove_all(path);
  }
}

TEST_F(FolderWriterTest, AnEndSignalRemovesTheTemporaryFolder) {
  MakeOldSite();
  const auto before = Contents(target_);
  testing::ExpectEndSignalEndsTheWrite(folder_.Path(), SIGTERM, [&](const auto& hold) {
    FolderWriter folder;
    std::string detail;
    FolderFile file;
    if (!folder.Begin(target_, kMarker, {}, &detail) ||
        !folder.CreateFile("index.html", &file, &detail) || !file.Write("half a page")) {
      return false;
    }
    hold();
    return true;
  });
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
  EXPECT_EQ(Contents(target_), before);
}

// A run killed (SIGKILL) while it writes leaves its temporary folder; the next run on the same
// target removes it, and nothing that only looks like it.
TEST_F(FolderWriterTest, WhatAKilledRunLeftIsRemovedByTheNextOnly) {
  MakeOldSite();
  const auto before = Contents(target_);
  const auto killed_run = [&](const std::string& path, const Files& files) {
    ForkedChild child;
    EXPECT_TRUE(child.Start([&](const ChildPipes& pipes) {
      FolderWriter folder;
      std::string detail;
      if (!folder.Begin(path, kMarker, {}, &detail)) return 2;
      FolderFile open_file;
      for (const auto& [name, bytes] : files) {
        FolderFile file;
        if (!folder.CreateFile(name, &file, &detail) || !file.Write(bytes) || !file.Close()) {
          return 3;
        }
      }
      if (!folder.CreateFile("being-written.html", &open_file, &detail)) return 4;
      pipes.Say(folder.TemporaryPath() + "\n");
      pipes.WaitForWord();
      return 0;
    }));
    std::string temporary = child.ReadLine();
    kill(child.Pid(), SIGKILL);
    EXPECT_TRUE(testing::EndedBySignal(child.Wait(), SIGKILL));
    EXPECT_TRUE(fs::is_directory(temporary)) << temporary;
    return temporary;
  };
  const std::string left_with_mine = killed_run(target_, {{"b.html", "b"}});
  WriteBytes(left_with_mine + "/mine.html", "dropped in by hand");
  // Each run removes what the one before left: here all but the file dropped in.
  const std::string left = killed_run(target_, {{"index.html", "half"}, {"a.html", "a"}});
  EXPECT_EQ(Contents(left_with_mine),
            (std::map<std::string, std::string>{{"mine.html", "dropped in by hand"}}));
  const std::string other_target = folder_ / "other";
  const std::string other_left = killed_run(other_target, {{"index.html", "other"}});
  // Named like a leftover of site's: a folder of the user's, and one with a copied marker.
  const std::string lookalike = target_ + ".tmp-Mine01";
  fs::create_directory(lookalike);
  WriteBytes(lookalike + "/index.html", "the user's");
  const std::string copied = target_ + ".tmp-Copy01";
  fs::copy(left, copied);
  const auto copied_contents = Contents(copied);
  const auto other_contents = Contents(other_left);
  // A run still writing.
  FolderWriter live;
  std::string detail;
  ASSERT_TRUE(live.Begin(target_, kMarker, {}, &detail)) << detail;
  const auto live_contents = Contents(live.TemporaryPath());

  // Beside names too long for the long form, leftovers of two targets share a form.
  const std::string long_target = folder_ / std::string(250, 'L');
  const std::string long_left = killed_run(long_target, {{"index.html", "long"}});
  const std::string longer_left =
      killed_run(folder_ / std::string(251, 'M'), {{"index.html", "longer"}});
  EXPECT_EQ(fs::path(long_left).filename().string().rfind(".velt-", 0), 0u) << long_left;
  const auto longer_contents = Contents(longer_left);

  FolderWriter next;
  ASSERT_TRUE(WriteNew(&next, target_, {{"index.html", "new"}}));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(Contents(left_with_mine),
            (std::map<std::string, std::string>{{"mine.html", "dropped in by hand"}}));
  EXPECT_EQ(Contents(other_left), other_contents);
  EXPECT_EQ(ReadBytes(lookalike + "/index.html"), "the user's");
  EXPECT_EQ(Contents(copied), copied_contents);
  EXPECT_EQ(copied_contents.size(), 4u);  // the marker, two pages and the one being written
  EXPECT_EQ(Contents(live.TemporaryPath()), live_contents);
  EXPECT_EQ(Contents(target_), before);
  std::string warning;
  ASSERT_TRUE(next.Commit(&detail, &warning)) << detail;
  live.Abandon();
  EXPECT_TRUE(fs::is_directory(long_left));  // not site's
  FolderWriter long_next;
  ASSERT_TRUE(WriteNew(&long_next, long_target, {{"index.html", "new"}}));
  EXPECT_FALSE(fs::exists(long_left));
  EXPECT_EQ(Contents(longer_left), longer_contents);
}

TEST(RemoveFlatFolder, RemovesManyFilesThenTheFolderButNoSubfolder) {
  testing::TempFolder folder("velt-flat-");
  const std::string flat = folder / "flat";
  fs::create_directory(flat);
  for (int i = 0; i < 2000; ++i) WriteBytes(flat + "/page-" + std::to_string(i) + ".html", "x");
  EXPECT_TRUE(RemoveFlatFolder(flat));
  EXPECT_FALSE(fs::exists(flat));
  fs::create_directories(flat + "/sub");
  WriteBytes(flat + "/a", "x");
  EXPECT_FALSE(RemoveFlatFolder(flat));
  EXPECT_TRUE(fs::exists(flat + "/sub"));
  EXPECT_FALSE(fs::exists(flat + "/a"));
}

}  // namespace
}  // namespace velt
