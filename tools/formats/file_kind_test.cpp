// Tests of what a file given as a data file is taken to be, from its first bytes, and of the
// reading commands naming it so.
#include "tools/formats/file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"

namespace velt::tool {
namespace {

const std::string kRecordLine = std::string(96, '1');

TEST(NotADataFileText, NamesWhatTheStartLooksLike) {
  struct Case {
    std::string start;
    std::string contains;  // empty: no reason (a database's start)
  };
  const std::vector<Case> kCases = {
      {std::string("SQLite format 3\0rest", 20), ""},
      {"", "is empty"},
      {kRecordLine + "\n", "an issue's text: make a data file of it with forecast-data load"},
      {kRecordLine + "\r\n" + kRecordLine, "an issue's text"},
      {kRecordLine, "an issue's text"},                       // one line without its end
      {std::string(95, '1') + "\n", "is not a data file ("},  // a record is 96 bytes
      {std::string(97, '1') + "\n", "is not a data file ("},
      {"ticker,date,volume_hundreds\nABC,930326,1\n",
       "a CSV: make a data file of it with "
       "forecast-data import-csv"},
      {"ticker;date\n", "a CSV"},
      {"ABC\t930326\n", "a CSV"},
      {"PK\x03\x04zip", "spreadsheet file"},
      {std::string("\xFF\xFEt\0i\0", 6), "UTF-16"},
      {"hello world\n", "is not a data file (made by forecast-data load or import-csv)"},
      {std::string("SQLite format 3", 15), "is not a data file ("},  // the header cut short
  };
  for (const Case& c : kCases) {
    const std::string text = NotADataFileText(c.start);
    if (c.contains.empty()) {
      EXPECT_EQ(text, "") << c.start;
    } else {
      EXPECT_NE(text.find(c.contains), std::string::npos) << c.start << " gave " << text;
    }
  }
}

TEST(NotADataFileText, TheReadingCommandsSayWhatTheFileIsAndWhatToDo) {
  const testing::TempFolder folder;
  std::string error;
  ASSERT_TRUE(WriteWholeFile(folder / "issue.txt", kRecordLine + "\n", &error));
  ASSERT_TRUE(WriteWholeFile(folder / "sheet.csv", "ticker,date\n", &error));
  for (const char* command : {"check", "dump", "stats", "export-csv"}) {
    const ToolRun text = Tool({command, folder / "issue.txt"});
    EXPECT_EQ(text.code, kExitFailure);
    EXPECT_EQ(text.err, std::string("forecast-data ") + command + ": " + (folder / "issue.txt") +
                            ": is not a data file; it looks like an issue's text: make a data "
                            "file of it with forecast-data load\n");
    const ToolRun csv = Tool({command, folder / "sheet.csv"});
    EXPECT_NE(csv.err.find("it looks like a CSV"), std::string::npos) << csv.err;
    EXPECT_EQ(csv.err.find("PRAGMA"), std::string::npos) << csv.err;
  }
}

TEST(LooksLikeCsvLine, AtTheRecordLengthAndAroundIt) {
  struct Case {
    std::string line;
    bool csv;
  };
  const std::vector<Case> kCases = {
      {"ticker", true},                           // the header's start, no delimiter needed
      {"tickerX" + std::string(89, 'x'), false},  // a record's length wins
      {std::string(94, 'a') + ",", true},         // one byte short of a record, parted
      {std::string(95, 'a') + ",\r", false},      // a record's length once the CR is off
      {std::string(96, ','), false},              // a record's length, commas and all
      {std::string(97, ','), true},
      {"a;b", true},
      {"a\tb", true},
      {"plain words", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(LooksLikeCsvLine(c.line), c.csv) << c.line;
}

// A FIFO given as a data file is refused at once: nothing waits for a writer to open it.
TEST(NotADataFileText, AFifoIsNotWaitedOn) {
  const testing::TempFolder folder;
  ASSERT_TRUE(testing::MakeFifo(folder / "fifo"));
  const ToolRun run = Tool({"check", folder / "fifo"});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velt::tool
