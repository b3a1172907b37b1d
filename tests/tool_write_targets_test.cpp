// Tests of where the writing commands (load, import-csv, sample, and dump and export-csv to a
// file) write: nothing is made or
// replaced at a FIFO, socket, folder, device node or a symlink to one or to nothing; a symlink
// to a regular file is followed (the link stays, the file it names is replaced); and a target
// that is the command's own input, through any path or link, is refused before it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/file_bytes.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"

namespace velt::tool {
namespace {

namespace fs = std::filesystem;
using velt::testing::FolderEntries;

constexpr char kCsv[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close\r\n"
    "ABC,930326,12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n";

class WriteTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text_, std::string(kSampleAbcRecord) + "\n", &error)) << error;
    ASSERT_TRUE(WriteWholeFile(csv_, kCsv, &error)) << error;
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  }
  // Each writing command on a target that `make` makes: refused, naming the target and what
  // stands there, and the folder left exactly as it was.
  void ExpectRefused(const std::function<bool(const std::string&)>& make, const char* refusal) {
    const std::string elsewhere = folder_ / "elsewhere";
    for (const std::vector<std::string>& command : Commands(folder_ / "target")) {
      SCOPED_TRACE(command[0]);
      const std::string target = command.back();
      ASSERT_TRUE(make(target)) << std::strerror(errno);
      const auto before = FolderEntries(folder_.Path());
      const ToolRun run = Tool(command);
      EXPECT_EQ(run.code, kExitFailure);
      EXPECT_NE(run.err.find(target + ": " + refusal), std::string::npos) << run.err;
      EXPECT_EQ(FolderEntries(folder_.Path()), before);  // nothing made, not even a temporary
      fs::remove_all(target);
      fs::remove_all(elsewhere);
    }
  }
  // The writing commands, each writing `target`.
  std::vector<std::vector<std::string>> Commands(const std::string& target) const {
    return {{"load", text_, target},
            {"import-csv", csv_, target},
            {"sample", target},
            {"dump", data_, target},
            {"export-csv", data_, target}};
  }

  testing::TempFolder folder_{"velt-targets-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string csv_ = folder_ / "issue.csv";
  const std::string data_ = folder_ / "issue.OPT";
};

TEST_F(WriteTargetTest, OnlyARegularFileOrNoneIsEverWritten) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;  // makes the target; false: cannot here
    const char* refusal;                           // in the message after "TARGET: "
  };
  const std::string elsewhere = folder_ / "elsewhere";
  const Case kCases[] = {
      {"FIFO", velt::testing::MakeFifo, "is a FIFO, not a regular file"},
      {"socket", velt::testing::MakeSocket, "is a socket, not a regular file"},
      {"folder", [](const std::string& path) { return fs::create_directory(path); },
       "is a folder, not a regular file"},
      {"symlink to a FIFO",
       [&](const std::string& path) {
         return velt::testing::MakeFifo(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symlink to a FIFO, not a regular file"},
      {"symlink to a folder",
       [&](const std::string& path) {
         return fs::create_directory(elsewhere) && symlink("elsewhere", path.c_str()) == 0;
       },
       "is a symlink to a folder"},
      {"dangling symlink",
       [](const std::string& path) { return symlink("nothing-here", path.c_str()) == 0; },
       "is a symlink to nothing (dangling)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.make, c.refusal);
  }
}

TEST_F(WriteTargetTest, ADeviceNodeIsNeverWritten) {
  if (!velt::testing::RunningAsRoot()) GTEST_SKIP() << "only root may make a device node";
  ExpectRefused(velt::testing::MakeDeviceNode, "is a character device node, not a regular file");
}

TEST_F(WriteTargetTest, ASymlinkToARegularFileIsFollowedAndStaysALink) {
  fs::create_directory(folder_ / "real");
  const std::string real = folder_ / "real/#_930329.OPT";
  const std::string link = folder_ / "link.OPT";
  for (const std::vector<std::string>& command : Commands(link)) {
    SCOPED_TRACE(command[0]);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(real, "the old file", &error)) << error;
    ASSERT_EQ(symlink("real/#_930329.OPT", link.c_str()), 0);
    const ToolRun run = Tool(command);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/#_930329.OPT");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(real, &bytes, &error)) << error;
    EXPECT_NE(bytes, "the old file");
    if (command[0] == "load" || command[0] == "import-csv") {
      const ToolRun dump = Tool({"dump", link});
      EXPECT_EQ(dump.out, std::string(kSampleAbcRecord) + "\n") << dump.err;
    }
    // The new file went into the folder of the file it replaced: nothing else beside either.
    EXPECT_EQ(FolderEntries(folder_ / "real").size(), 1u);
    fs::remove(link);
  }
}

TEST_F(WriteTargetTest, TheInputItselfIsNeverTheTarget) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> target_of;  // the input's path: the target
  };
  const Case kCases[] = {
      {"same path", [](const std::string& input) { return input; }},
      {"another path",
       [&](const std::string& input) {
         return (folder_.Path() / "." / fs::path(input).filename()).string();
       }},
      {"hard link",
       [&](const std::string& input) {
         std::string link = folder_ / "hard";
         fs::create_hard_link(input, link);
         return link;
       }},
      {"symlink",
       [&](const std::string& input) {
         std::string link = folder_ / "soft";
         fs::create_symlink(fs::path(input).filename(), link);
         return link;
       }},
  };
  for (const Case& c : kCases) {
    for (const std::string& input : {text_, csv_}) {
      SCOPED_TRACE(std::string(c.name) + ", " + input);
      const std::string target = c.target_of(input);
      const std::string command = input == text_ ? "load" : "import-csv";
      const auto before = FolderEntries(folder_.Path());
      const ToolRun run = Tool({command, input, target});
      EXPECT_EQ(run.code, kExitFailure);
      EXPECT_NE(run.err.find(target + ": is the same file as the input " + input),
                std::string::npos)
          << run.err;
      EXPECT_EQ(FolderEntries(folder_.Path()), before);
      fs::remove(folder_ / "hard");
      fs::remove(folder_ / "soft");
    }
  }
}

}  // namespace
}  // namespace velt::tool
