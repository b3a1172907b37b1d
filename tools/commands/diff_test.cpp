// Tests of the diff command: a hand-made pair of issues as a table and as CSV, a damaged
// newest record made with the sqlite3 shell, the issues given newer first, usage errors and
// unreadable files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/broken_data_file.h"
#include "tests/support/hand_issue.h"
#include "tests/support/temp_folder.h"

namespace velt::tool {
namespace {

using testing::HandRecord;

// Damped by 1.2, capped at the price's limit (at 30: 48; at 40: 42; at 42: 40; at 52: 34;
// at 100: 5). OLD of 930319, NEW of 930326:
//   CAPD 5 5 5 in both (36 % and 48 % capped alike): unchanged;
//   FALL -10 -20 -40 (capped) to 10 20 30: turned by 70 points;
//   GONE 10 20 30, in OLD only: dropped;  NEWT 10 20 30, in NEW only: added;
//   RISE 10 20 30 to 5 0 -5: turned (the third horizon) by 35;
//   TIE 10 0 0 to 15 5 0: moved by 5;  STALE has only 930312 in both: neither.
const std::vector<HandRecord> kOld = {
    {"CAPD", "930319", 100, {{36, 30}, {36, 30}, {36, 30}}},
    {"FALL", "930319", 42, {testing::kDown[0], testing::kDown[1], testing::kDown[2]}},
    {"GONE", "930319", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"RISE", "930319", 52, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"STALE", "930312", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"TIE", "930319", 40, {{12, 3}, {0, 0}, {0, 0}}},
};
const std::vector<HandRecord> kNew = {
    {"CAPD", "930326", 100, {{48, 30}, {48, 30}, {48, 30}}},
    {"FALL", "930326", 42, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"NEWT", "930326", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"RISE", "930326", 52, {testing::kMixed[0], testing::kMixed[1], testing::kMixed[2]}},
    {"RISE", "930319", 52, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"STALE", "930312", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"TIE", "930326", 40, {{18, 3}, {6, 0}, {0, 0}}},
};

class DiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Load(kOld, "old.txt", old_);
    Load(kNew, "new.txt", new_);
  }
  void Load(const std::vector<HandRecord>& records, const char* text_name,
            const std::string& data) {
    std::string text;
    for (const HandRecord& record : records) text += testing::HandRecordText(record) + "\n";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(folder_ / text_name, text, &error)) << error;
    ASSERT_EQ(Tool({"load", folder_ / text_name, data}).code, kExitOk);
  }
  velt::testing::TempFolder folder_{"velt-diff-"};
  const std::string old_ = folder_ / "old.OPT";
  const std::string new_ = folder_ / "new.OPT";
  const std::string odd_ = folder_ / "odd.OPT";
};

constexpr char kHeadings[] =
    "                     1 to 3 weeks    2 to 6 weeks    3 to 9 weeks\n"
    "CHANGE   TICKER       OLD     NEW     OLD     NEW     OLD     NEW  POINTS\n";

TEST_F(DiffTest, ListsEachChangeUnderBothDates) {
  const ToolRun run = Tool({"diff", old_, new_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            std::string("Changes from 930319 to 930326, the 10 biggest moves\n\n") + kHeadings +
                "added    NEWT           -      10       -      20       -      30\n"
                "dropped  GONE          10       -      20       -      30       -\n"
                "turned   FALL         -10      10     -20      20     -40      30      70\n"
                "turned   RISE          10       5      20       0      30      -5      35\n"
                "moved    TIE           10      15       0       5       0       0       5\n"
                "\n"
                "1 added, 1 dropped, 2 turned, 1 moved, 1 unchanged\n"
                "1 ticker has a forecast of neither date\n");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // --all lists every move; here there is only the one.
  const ToolRun all = Tool({"diff", old_, new_, "--all"});
  EXPECT_EQ(all.code, kExitOk);
  EXPECT_EQ(all.out.substr(0, all.out.find('\n')), "Changes from 930319 to 930326, every move");
  EXPECT_EQ(all.out.substr(all.out.find('\n')), run.out.substr(run.out.find('\n')));
}

TEST_F(DiffTest, CsvFieldsAreEmptyWhereAnIssueHasNoForecast) {
  const ToolRun run = Tool({"diff", "--csv", old_, new_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "ticker,change,old_date,new_date,old_percent_1_3,new_percent_1_3,old_percent_2_6,"
            "new_percent_2_6,old_percent_3_9,new_percent_3_9\r\n"
            "NEWT,added,,930326,,10,,20,,30\r\n"
            "GONE,dropped,930319,,10,,20,,30,\r\n"
            "FALL,turned,930319,930326,-10,10,-20,20,-40,30\r\n"
            "RISE,turned,930319,930326,10,5,20,0,30,-5\r\n"
            "TIE,moved,930319,930326,10,15,0,5,0,0\r\n");
  EXPECT_EQ(run.err,
            "forecast-data diff: 1 added, 1 dropped, 2 turned, 1 moved, 1 unchanged\n"
            "forecast-data diff: 1 ticker has a forecast of neither date\n");
}

TEST_F(DiffTest, ACsvOfATickerNotInPrintableAsciiIsRefused) {
  // "N\xc9WT" (a byte above 127) and "T\tB" (a tab) are added in NEW.
  Load({{"N\xc9WT", "930326", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
        {"T\tB", "930326", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
        {"TIE", "930326", 40, {{18, 3}, {6, 0}, {0, 0}}}},
       "odd.txt", odd_);
  const ToolRun csv = Tool({"diff", "--csv", old_, odd_});
  EXPECT_EQ(csv.code, kExitFailure);
  EXPECT_EQ(csv.out, "");
  EXPECT_EQ(csv.err,
            "forecast-data diff: ticker \"N\\xc9WT\": holds a character other than printable "
            "ASCII\n"
            "forecast-data diff: ticker \"T\\x09B\": holds a character other than printable "
            "ASCII\n"
            "forecast-data diff: 2 rows cannot be written as CSV; no CSV written\n");
  // The table shows them as the messages do, and a CSV of printable tickers is written.
  const ToolRun table = Tool({"diff", old_, odd_});
  EXPECT_EQ(table.code, kExitOk) << table.err;
  EXPECT_NE(table.out.find("\nadded    N\\xc9WT"), std::string::npos) << table.out;
  EXPECT_EQ(Tool({"diff", "--csv", old_, new_}).code, kExitOk);
}

TEST_F(DiffTest, ADamagedNewestRecordIsNoForecastOfItsIssue) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no sqlite3 shell to damage the file";
  }
  // RISE's newest record in NEW cut to 95 bytes: the viewer finds a damaged record, and shows
  // no forecast of RISE, though an older one is whole.
  const std::string command = "sqlite3 '" + new_ +
                              "' \"UPDATE records SET record = substr(record, 1, 95) WHERE key = "
                              "CAST('RISE  930326' AS BLOB)\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const ToolRun run = Tool({"diff", old_, new_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_NE(run.out.find("\ndropped  RISE          10       -      20       -      30       -\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n1 added, 2 dropped, 1 turned, 1 moved, 1 unchanged\n"
                         "1 ticker has a forecast of neither date\n" +
                         new_ +
                         ": 1 ticker is not shown: the viewer finds a damaged record or none "
                         "for it\n" +
                         new_ + ": 1 damaged record left out\n"),
            std::string::npos)
      << run.out;
}

// A newest record of no calendar date is damaged: RISE of 931345 in NEW is no forecast of it
// (dropped), and the issue's date stays 930326.
TEST_F(DiffTest, ANewestRecordOfNoCalendarDateIsNoForecastOfItsIssue) {
  std::vector<HandRecord> records = kNew;
  records.push_back({"RISE", "931345", 52, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}});
  const std::string month13 = folder_ / "month13.OPT";
  Load(records, "month13.txt", month13);
  const ToolRun run = Tool({"diff", old_, month13});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out.rfind("Changes from 930319 to 930326,", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\ndropped  RISE          10       -      20       -      30       -\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(month13 + ": 1 damaged record left out\n"), std::string::npos) << run.out;
}

TEST_F(DiffTest, AnOldIssueNewerThanTheNewIsRefused) {
  const ToolRun run = Tool({"diff", new_, old_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "forecast-data diff: " + new_ + " (930326) is newer than " + old_ +
                         " (930319): give the older issue first\n");
  // One issue against itself: same date, nothing changed.
  const ToolRun same = Tool({"diff", new_, new_});
  EXPECT_EQ(same.code, kExitOk) << same.err;
  EXPECT_NE(same.out.find("\n0 added, 0 dropped, 0 turned, 0 moved, 5 unchanged\n"),
            std::string::npos)
      << same.out;
}

TEST_F(DiffTest, UsageErrorsAndUnreadableFiles) {
  const std::vector<std::vector<std::string>> kUsage = {
      {"diff"},
      {"diff", old_},
      {"diff", old_, new_, new_},
      {"diff", old_, new_, "--bogus"},
      {"diff", old_, new_, "--all=yes"},
  };
  for (const auto& args : kUsage) {
    SCOPED_TRACE(args.back());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("\nusage: forecast-data diff OLD NEW [--all] [--csv]\n"),
              std::string::npos)
        << run.err;
  }
  for (const std::string& missing : {folder_ / "none.OPT", folder_ / "old.txt"}) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"diff", missing, new_}, {"diff", old_, missing}}) {
      const ToolRun run = Tool(args);
      EXPECT_EQ(run.code, kExitFailure);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("forecast-data diff: " + missing), std::string::npos) << run.err;
    }
  }
  const ToolRun help = Tool({"diff", "--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_EQ(help.out.rfind("usage: forecast-data diff OLD NEW [--all] [--csv]", 0), 0u);
  EXPECT_NE(Tool({"--help"}).out.find("\n  forecast-data diff OLD NEW"), std::string::npos);
}

// Both files are opened, OLD first, before either is read: the first that cannot be opened
// is the one named, and only then is a file that cannot be read to its end named.
TEST_F(DiffTest, TheFirstFileThatFailsIsTheOneNamed) {
  const std::string broken = folder_ / "broken.OPT";
  std::string error;
  ASSERT_TRUE(MakeDataFileBrokenAtTheEnd(broken, &error)) << error;
  const std::string no_old = folder_ / "no-old.OPT";
  const std::string no_new = folder_ / "no-new.OPT";
  constexpr char kMissing[] = "file not found";
  constexpr char kUnreadable[] = "database disk image is malformed";
  struct Case {
    std::string old_path, new_path;
    std::string named;  // the one file named
    std::string error;
  };
  const Case kCases[] = {
      {no_old, new_, no_old, kMissing},    {old_, no_new, no_new, kMissing},
      {no_old, no_new, no_old, kMissing},  {broken, new_, broken, kUnreadable},
      {old_, broken, broken, kUnreadable}, {broken, no_new, no_new, kMissing},
      {no_old, broken, no_old, kMissing},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.old_path + " " + c.new_path);
    const ToolRun run = Tool({"diff", c.old_path, c.new_path});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("forecast-data diff: " + c.named + ": ")) << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
}  // namespace velt::tool
