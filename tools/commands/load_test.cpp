// Tests of load and dump: the round trip, each rejection with its line numbers, the old file
// left byte for byte after a failed load, and no temporary file left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// Builds one 96-byte line whose first 12 bytes, ticker then date, are the key that load compares.
// The ticker must come already padded to six: "ABC   " and "930326" make 12 bytes, and resize adds
// 84 of `fill`. Two records with the same key but different fills differ in their bytes and still
// count as duplicates.
std::string Record(std::string_view ticker, std::string_view date, char fill = '5') {
  std::string record = std::string(ticker) + std::string(date);
  record.resize(96, fill);
  return record;
}

// A failed read marks the test failed but still returns, because the fatal ASSERT macros can't be
// used in a function that returns a value.
std::string Contents(const std::string& path) {
  std::string bytes, error;
  EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
  return bytes;
}

// A fatal failure here leaves only this helper; the calling test runs on with whatever the file
// then holds.
void Write(const std::string& path, const std::string& bytes) {
  std::string error;
  ASSERT_TRUE(WriteWholeFile(path, bytes, &error)) << error;
}

// Names directly inside the folder, not those in its subfolders. A set makes the unspecified
// iteration order harmless, and comparing it whole exposes any leftover temporary file as an extra
// name.
std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// Each test gets a fresh fixture and so a folder of its own. `folder_` must stay declared first,
// since members are initialised in declaration order and both paths are built from it. The paths
// are only names: neither file exists until a test writes or loads it.
class LoadTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_{"velt-load-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "#_930329.OPT";
};

TEST_F(LoadTest, LoadThenDumpRoundTripsInKeyOrder) {
  const std::string a = Record("IBM   ", "930326", '1');
  const std::string b = Record("ABC   ", "930319", '2');
  const std::string c = Record("ABC   ", "930326", '3');
  Write(text_, a + "\r\n" + c + "\n" + b);  // CRLF, LF, and no end on the last line
  const ToolRun load = Tool({"load", text_, data_});
  EXPECT_EQ(load.code, kExitOk) << load.err;
  EXPECT_EQ(load.err, "");
  const ToolRun dump = Tool({"dump", data_});
  EXPECT_EQ(dump.code, kExitOk) << dump.err;
  // The text holds a, c, b, and the dump gives b, c, a: the ticker sorts first, then the date
  // parts the two ABC records. The carriage return after a must be dropped on reading, or that
  // line would count 97 bytes.
  EXPECT_EQ(dump.out, b + "\n" + c + "\n" + a + "\n");

  // The dump loads back to the same records.
  Write(text_, dump.out);
  // Fatal on purpose: had this load failed, the data file of the first one would still be there
  // and would dump the same text, so the next check would pass for the wrong reason.
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  EXPECT_EQ(Tool({"dump", data_}).out, dump.out);
  EXPECT_EQ(Listing(folder_.Path()), (std::set<std::string>{"#_930329.OPT", "issue.txt"}));
}

TEST_F(LoadTest, RejectsBadLinesByNumberAndWritesNothing) {
  const std::string good = Record("ABC   ", "930326");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> messages;  // each must appear on standard error
  };
  const Case kCases[] = {
      {"short line",
       good + "\n" + good.substr(0, 95) + "\n",
       {"line 2: 95 bytes; a record has 96"}},
      {"long line", good + "X\n", {"line 1: 97 bytes; a record has 96"}},
      {"empty line between",
       Record("A     ", "930326") + "\n\n" + good + "\n",
       {"line 2: 0 bytes; a record has 96"}},
      {"duplicate key",
       good + "\n" + Record("IBM   ", "930326") + "\n" + Record("ABC   ", "930326", '7') + "\n",
       {"line 3: duplicate key \"ABC   930326\" (first on line 1)"}},
      {"several problems",
       good + "\nshort\n" + good + "\r\n",
       {"line 2: 5 bytes", "line 3: duplicate key \"ABC   930326\" (first on line 1)"}},
      {"empty input", "", {"no records: the text is empty"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Write(text_, c.text);
    const ToolRun run = Tool({"load", text_, data_});
    EXPECT_EQ(run.code, kExitFailure);
    for (const std::string& message : c.messages) {
      // With the path in front, a match also fixes what follows it directly: a line number for a
      // bad line, but none for the empty text, whose problem belongs to no line.
      EXPECT_NE(run.err.find(text_ + ": " + message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(data_));
    EXPECT_EQ(Listing(folder_.Path()), std::set<std::string>{"issue.txt"});
  }
}

// A CSV given to load: three lines named, the rest counted, and the command it was meant for.
TEST_F(LoadTest, ACsvIsNamedAsOneAfterItsFirstLines) {
  std::string csv = "ticker,date,volume_hundreds\n";
  // Six bad lines in all: the header is 27 bytes, and each row, such as "ABC,930320,1", is 12.
  // Three are named, which leaves the "3 more" expected below.
  for (int i = 0; i < 5; ++i) csv += "ABC,93032" + std::to_string(i) + ",1\n";
  Write(text_, csv);
  const ToolRun run = Tool({"load", text_, data_});
  EXPECT_EQ(run.code, kExitFailure);
  const std::string prefix = "forecast-data load: " + text_;
  // Compared whole to fix the order too: named lines, the count of the rest, the hint, then the
  // refusal.
  EXPECT_EQ(run.err, prefix + ": line 1: 27 bytes; a record has 96\n" + prefix +
                         ": line 2: 12 bytes; a record has 96\n" + prefix +
                         ": line 3: 12 bytes; a record has 96\n" + prefix +
                         ": 3 more problems not named (the first 3 are)\n" + prefix +
                         " looks like a CSV: make a data file of it with forecast-data import-csv\n"
                         "forecast-data load: " +
                         data_ + " not written\n");
  // A text whose first line is a record is named line by line as before.
  Write(text_, std::string(kSampleAbcRecord) + "\n" + csv);
  const ToolRun text = Tool({"load", text_, data_});
  EXPECT_EQ(text.err.find("looks like a CSV"), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("line 7: 12 bytes"), std::string::npos) << text.err;
}

TEST_F(LoadTest, AFailedLoadLeavesTheOldFileByteForByte) {
  Write(text_, Record("ABC   ", "930326") + "\n");
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  const std::string before = Contents(data_);
  Write(text_, Record("IBM   ", "930326") + "\n" + "too short\n");
  const ToolRun run = Tool({"load", text_, data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find("line 2"), std::string::npos);
  EXPECT_EQ(Contents(data_), before);
  EXPECT_EQ(Listing(folder_.Path()), (std::set<std::string>{"#_930329.OPT", "issue.txt"}));
}

TEST_F(LoadTest, AWriteThatFailsLeavesNoTemporaryAndTheOldFile) {
  Write(text_, Record("ABC   ", "930326") + "\n");
  ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  const std::string before = Contents(data_);
  // A folder where the data file should go: refused before anything is written.
  const std::string folder_target = folder_ / "target";
  std::filesystem::create_directory(folder_target);
  std::filesystem::create_directory(folder_target + "/inside");
  const ToolRun run = Tool({"load", text_, folder_target});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find(folder_target + ": is a folder"), std::string::npos) << run.err;
  EXPECT_EQ(Listing(folder_.Path()),
            (std::set<std::string>{"#_930329.OPT", "issue.txt", "target"}));
  // A folder that does not exist: not even a temporary file can be made.
  EXPECT_EQ(Tool({"load", text_, folder_ / "missing/#_930329.OPT"}).code, kExitFailure);
  // Checked once, after both refused targets, so it covers the two failed loads together.
  EXPECT_EQ(Contents(data_), before);
}

TEST_F(LoadTest, ALineFarTooLongIsNamedAndThenSkipped) {
  const std::string good = Record("ABC   ", "930326");
  // A 3 MiB line without a line end inside, then good lines: the long one is named as too
  // long and the line numbers after it still count true.
  Write(text_, good + "\n" + std::string(3 << 20, 'x') + "\n" + Record("IBM   ", "930326") + "\n" +
                   good.substr(0, 10) + "\n" + std::string(5000, 'y'));
  const ToolRun run = Tool({"load", text_, data_});
  EXPECT_EQ(run.code, kExitFailure);
  const std::string prefix = "forecast-data load: " + text_ + ": ";
  EXPECT_EQ(run.err, prefix +
                         "line 2: more than 4096 bytes; a record has 96 (the rest of the "
                         "line is skipped)\n" +
                         prefix + "line 4: 10 bytes; a record has 96\n" + prefix +
                         "line 5: more than 4096 bytes; a record has 96 (the rest of the line is "
                         "skipped)\n"
                         "forecast-data load: " +
                         data_ + " not written\n");
  EXPECT_EQ(Listing(folder_.Path()), std::set<std::string>{"issue.txt"});
}

TEST_F(LoadTest, ManyProblemsNameTheFirstHundredAndCountTheRest) {
  struct Case {
    const char* name;
    std::string repeated;   // each line after the first good one
    std::string hundredth;  // the message of the 100th problem (line 101)
  };
  const std::string good = Record("ABC   ", "930326");
  const Case kCases[] = {
      {"short lines", "short", "line 101: 5 bytes; a record has 96"},
      // Every later line holds the first one's key: each duplicate is still found.
      {"duplicate keys", Record("ABC   ", "930326", '7'),
       "line 101: duplicate key \"ABC   930326\" (first on line 1)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = good + "\n";
    for (int i = 0; i < 250000; ++i) text += c.repeated + "\n";
    Write(text_, text);
    const ToolRun run = Tool({"load", text_, data_});
    EXPECT_EQ(run.code, kExitFailure);
    std::vector<std::string> lines;
    std::istringstream in(run.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // 100 named problems, one line counting the other 249900 of 250000, and the refusal make 102.
    // Fatal, because the indexes below would otherwise run past the end.
    ASSERT_EQ(lines.size(), 102u) << run.err.substr(0, 2000);
    EXPECT_EQ(lines[99], "forecast-data load: " + text_ + ": " + c.hundredth);
    EXPECT_EQ(lines[100], "forecast-data load: " + text_ +
                              ": 249900 more problems not named (the first 100 are)");
    EXPECT_EQ(lines[101], "forecast-data load: " + data_ + " not written");
    EXPECT_FALSE(std::filesystem::exists(data_));
  }
}

// An unreadable text is a failure, while wrong operand counts and unknown options are usage errors
// with their own exit code.
TEST_F(LoadTest, MissingTextAndUsageErrors) {
  const ToolRun missing = Tool({"load", folder_ / "none.txt", data_});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  EXPECT_EQ(Tool({"load", text_}).code, kExitUsage);
  EXPECT_EQ(Tool({"load", text_, data_, "more"}).code, kExitUsage);
  EXPECT_EQ(Tool({"load", "--fast", text_, data_}).code, kExitUsage);
  EXPECT_EQ(Tool({"dump"}).code, kExitUsage);
  EXPECT_EQ(Tool({"dump", "-x", data_}).code, kExitUsage);
  EXPECT_FALSE(std::filesystem::exists(data_));
}

TEST_F(LoadTest, DumpOfAFileThatIsNotADataFileFails) {
  Write(data_, "plain text\n");
  const ToolRun run = Tool({"dump", data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find("is not a data file"), std::string::npos) << run.err;
  // The refusal must come before any output, so a reader of standard output gets no partial dump.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Tool({"dump", folder_ / "missing.opt"}).code, kExitFailure);
}

TEST(LoadCounts, OneIsNamedInTheSingular) {
  testing::TempFolder folder("velt-load-");
  const std::string text = folder / "issue.txt";
  const std::string data = folder / "#_930329.OPT";
  std::string lines;
  // One more than the 100 problems that are named, so exactly one is left to count.
  for (int i = 0; i < 101; ++i) lines += "x\n";
  Write(text, lines);
  const ToolRun bad = Tool({"load", text, data});
  EXPECT_EQ(bad.code, kExitFailure);
  EXPECT_NE(bad.err.find(": line 1: 1 byte; a record has 96\n"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find(": 1 more problem not named (the first 100 are)\n"), std::string::npos)
      << bad.err;
  Write(text, Record("ABC   ", "930326") + "\n");
  const ToolRun good = Tool({"load", text, data});
  EXPECT_EQ(good.code, kExitOk) << good.err;
  // The load before this one failed and left no data file, so this one creates it.
  EXPECT_EQ(good.out, "forecast-data load: 1 record written to " + data + "\n");
}

}  // namespace
}  // namespace velt::tool
