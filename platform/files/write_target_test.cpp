// Tests of the kinds of entry a target path may name, as the writers' messages call them.
#include "platform/files/write_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// Makes one entry of each kind that the table lists in a temporary folder, then checks both the
// kind found and the name given to it. The cases run in turn on the same path, so each must leave
// it free for the next. The unknown kind has a path of its own.
TEST(KindOfEntry, EachKindAndItsName) {
  testing::TempFolder folder("velt-kinds-");
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    EntryKind kind;
    const char* said;
  };
  const Case kCases[] = {
      {"nothing", [](const std::string&) { return true; }, EntryKind::kNothing, "nothing"},
      {"regular file",
       [](const std::string& path) { return static_cast<bool>(std::ofstream(path) << "x"); },
       EntryKind::kRegularFile, "a regular file"},
      {"folder", [](const std::string& path) { return fs::create_directory(path); },
       EntryKind::kFolder, "a folder"},
      {"FIFO", testing::MakeFifo, EntryKind::kFifo, "a FIFO"},
      {"socket", testing::MakeSocket, EntryKind::kSocket, "a socket"},
      // Not followed, whatever it names.
      {"symlink to nothing",
       [](const std::string& path) { return symlink("nothing", path.c_str()) == 0; },
       EntryKind::kSymlink, "a symlink"},
      {"symlink to a folder",
       [&](const std::string& path) { return symlink(folder.Path().c_str(), path.c_str()) == 0; },
       EntryKind::kSymlink, "a symlink"},
      {"below a regular file",
       [&](const std::string&) { return static_cast<bool>(std::ofstream(folder / "file")); },
       EntryKind::kUnknown, "something that cannot be looked at"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // "file" is a regular file, so looking up "file/below" fails with ENOTDIR rather than ENOENT,
    // which gives kUnknown and not kNothing.
    const std::string path =
        c.kind == EntryKind::kUnknown ? folder / "file/below" : folder / "entry";
    ASSERT_TRUE(c.make(path));
    EXPECT_EQ(KindOfEntry(path), c.kind);
    EXPECT_STREQ(KindName(c.kind), c.said);
    // Removes a symlink itself and not the folder it names, and is no error where the case made
    // nothing.
    fs::remove_all(folder / "entry");
  }
  // Device nodes are checked by name alone, since making one usually takes special rights.
  EXPECT_STREQ(KindName(EntryKind::kCharacterDevice), "a character device node");
  EXPECT_STREQ(KindName(EntryKind::kBlockDevice), "a block device node");
}

}  // namespace
}  // namespace velt
