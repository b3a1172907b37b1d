// Tests of the history command on the hand-made issue: the table's figures and the chart
// worked out by hand, in UTF-8 and in ASCII, in the 80-column table and the --wide one; a
// single week; the look-up in lower case; a ticker not in the file; the widest figures a
// record gives and a long list of dates that are not calendar dates in 80 columns; and the
// chart's limit of 34 weeks (34, 35, 40 and 200 of them).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/hand_issue.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tools/compute/price_chart.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::WriteHandIssue(text_, data_)); }
  velt::testing::TempFolder folder_{"velt-history-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
};

// The default table's headings, 78 columns.
constexpr char kHeadings[] =
    "                                      1 to 3 Weeks  2 to 6 Weeks  3 to 9 Weeks\n"
    "  DATE      LAST    NET CHG   VOLUME   PCT $TARGET   PCT $TARGET   PCT $TARGET\n";

// The wide table's (--wide), 124 columns.
constexpr char kWideHeadings[] =
    "                                                      <=== 1 to 3 Weeks ===>  <=== 2 to 6 "
    "Weeks ===>  <=== 3 to 9 Weeks ===>\n"
    "  DATE     LAST     HIGH      LOW  NET CHG    VOLUME     PCT $CHANGE $TARGET     PCT "
    "$CHANGE $TARGET     PCT $CHANGE $TARGET\n";

// FALL: damped -10 % / -$5 and -20 % / -$10; the third slot's -50 % capped at each week's
// limit: 29 at 60 ($-17.4, target 42.6), 33 at 54 (-17.82 shown -17.8, 36.18 shown 36.2), 37
// at 48 (-17.76, 30.24), 40 at 42 (-16.8, 25.2).
//
// The chart: prices and 1-to-3-week targets from 37 (42 - 5) to 60, 23 dollars over 80
// eighths above the bottom row's 8. Bars: 60 -> 88 eighths (all 11 rows), 54 -> 8 + 59 = 67
// (8 rows and 3/8), 48 -> 8 + 38 = 46 (5 rows and 6/8), 42 -> 8 + 17 = 25 (3 rows and 1/8).
// Targets 55 -> 71 (row 9), 49 -> 50 (row 7), 43 -> 29 (row 4), 37 -> 8 (row 1), each below
// its week's price, so drawn over the bar in its third column. Labels: 60.00, 37 + 23 / 2 =
// 48.50, 37.00; the scale starts at 37. Four weeks: slots of six, bars of four.
constexpr char kFallTable[] =
    "930305    60.000     -0.500    25000   -10    55.0   -20    50.0   -29    42.6\n"
    "930312    54.000     -0.500    25000   -10    49.0   -20    44.0   -33    36.2\n"
    "930319    48.000     -0.500    25000   -10    43.0   -20    38.0   -37    30.2\n"
    "930326    42.000     -0.500    25000   -10    37.0   -20    32.0   -40    25.2\n";
constexpr char kFallWideTable[] =
    "930305   60.000   61.000   59.000   -0.500     25000     -10    -5.0    55.0     -20   "
    "-10.0    50.0     -29   -17.4    42.6\n"
    "930312   54.000   55.000   53.000   -0.500     25000     -10    -5.0    49.0     -20   "
    "-10.0    44.0     -33   -17.8    36.2\n"
    "930319   48.000   49.000   47.000   -0.500     25000     -10    -5.0    43.0     -20   "
    "-10.0    38.0     -37   -17.8    30.2\n"
    "930326   42.000   43.000   41.000   -0.500     25000     -10    -5.0    37.0     -20   "
    "-10.0    32.0     -40   -16.8    25.2\n";
constexpr char kFallHistory[] =
    "\n"
    "4 records, 930305 to 930326\n"
    "\n"
    "Last price and 1-to-3-week target, week by week:\n"
    "    60.00 ┤████\n"
    "          │████\n"
    "          │██▼█  ▃▃▃▃\n"
    "          │████  ████\n"
    "          │████  ██▼█\n"
    "    48.50 ┤████  ████  ▆▆▆▆\n"
    "          │████  ████  ████\n"
    "          │████  ████  ██▼█  ▁▁▁▁\n"
    "          │████  ████  ████  ████\n"
    "          │████  ████  ████  ████\n"
    "    37.00 ┤████  ████  ████  ██▼█\n"
    "          └────────────────────────\n"
    "           930305            930326\n"
    "  The price scale starts at 37.00, not at zero.\n"
    "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)\n";

TEST_F(HistoryTest, AFallingTickerWithCappedForecastsAndItsChart) {
  const ToolRun run = Tool({"history", data_, "FALL"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, std::string("FALL: every record in the file, oldest first\n\n") + kHeadings +
                         kFallTable + kFallHistory);
}

// GAP: 50, 56, 46 with targets 55, 61, 51: the scale from 46 to 61 (15 dollars). Bars 50 ->
// 8 + 21 = 29, 56 -> 8 + 53 = 61, 46 -> 8; in ASCII a row is drawn when at least half of it
// is filled: rows 1 to 4, 1 to 8, and row 1. Targets 55 -> 56 (row 7), 61 -> 88 (row 11),
// 51 -> 8 + 27 = 35 (row 5), all above their prices, each over its bar's third column.
// Labels 61.00, 53.50, 46.00.
constexpr char kGapTable[] =
    "930305    50.000     -0.500    25000    10    55.0    20    60.0    30    65.0\n"
    "930402    56.000     -0.500    25000    10    61.0    20    66.0    30    71.0\n"
    "930430    46.000     -0.500    25000    10    51.0    20    56.0    30    61.0\n";
constexpr char kGapWideTable[] =
    "930305   50.000   51.000   49.000   -0.500     25000      10     5.0    55.0      20    "
    "10.0    60.0      30    15.0    65.0\n"
    "930402   56.000   57.000   55.000   -0.500     25000      10     5.0    61.0      20    "
    "10.0    66.0      30    15.0    71.0\n"
    "930430   46.000   47.000   45.000   -0.500     25000      10     5.0    51.0      20    "
    "10.0    56.0      30    15.0    61.0\n";
constexpr char kGapHistory[] =
    "\n"
    "3 records, 930305 to 930430\n"
    "\n"
    "Last price and 1-to-3-week target, week by week:\n"
    "    61.00 +        ^\n"
    "          |\n"
    "          |\n"
    "          |      ####\n"
    "          |  ^   ####\n"
    "    53.50 +      ####\n"
    "          |      ####    ^\n"
    "          |####  ####\n"
    "          |####  ####\n"
    "          |####  ####\n"
    "    46.00 +####  ####  ####\n"
    "          +------------------\n"
    "           930305      930430\n"
    "  The price scale starts at 46.00, not at zero.\n"
    "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)\n";

TEST_F(HistoryTest, ATickerWithAGapInLowerCaseDrawnInAscii) {
  const ToolRun run = Tool({"history", "--ascii", data_, "gap"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, std::string("GAP: every record in the file, oldest first\n\n") + kHeadings +
                         kGapTable + kGapHistory);
}

// ONE: a single week at 30 (limit 48): 10 % $5 target 35, 20 % $10 40, 30 % $15 45. The scale
// runs from 30 to 35: the bar is one row, the target at the top over its third column.
constexpr char kOneTable[] =
    "930326    30.000     -0.500    25000    10    35.0    20    40.0    30    45.0\n";
constexpr char kOneWideTable[] =
    "930326   30.000   31.000   29.000   -0.500     25000      10     5.0    35.0      20    "
    "10.0    40.0      30    15.0    45.0\n";
constexpr char kOneHistory[] =
    "\n"
    "1 record, 930326\n"
    "\n"
    "Last price and 1-to-3-week target, week by week:\n"
    "    35.00 +  ^\n"
    "          |\n"
    "          |\n"
    "          |\n"
    "          |\n"
    "    32.50 +\n"
    "          |\n"
    "          |\n"
    "          |\n"
    "          |\n"
    "    30.00 +####\n"
    "          +------\n"
    "           930326\n"
    "  The price scale starts at 30.00, not at zero.\n"
    "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)\n";

TEST_F(HistoryTest, ASingleWeek) {
  const ToolRun run = Tool({"history", data_, "One", "--ascii"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, std::string("ONE: every record in the file, oldest first\n\n") + kHeadings +
                         kOneTable + kOneHistory);
}

// --wide: the full table (the high and low, each horizon's dollar change), in any place
// among the words; the lines below it as in the default form.
TEST_F(HistoryTest, TheWideTable) {
  struct Case {
    std::vector<std::string> args;
    const char* ticker;
    const char* table;
    const char* history;
  };
  const Case kCases[] = {
      {{"history", "--wide", data_, "FALL"}, "FALL", kFallWideTable, kFallHistory},
      {{"history", data_, "--ascii", "gap", "--wide"}, "GAP", kGapWideTable, kGapHistory},
      {{"history", data_, "One", "--wide", "--ascii"}, "ONE", kOneWideTable, kOneHistory},
  };
  for (const Case& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, std::string(c.ticker) + ": every record in the file, oldest first\n\n" +
                           kWideHeadings + c.table + c.history);
  }
}

TEST_F(HistoryTest, ATickerNotInTheFile) {
  // Between two tickers, after the last, before the first, a prefix of one, one too long.
  for (const char* ticker : {"FLAX", "ZZZ", "A", "RIS", "RISEABC"}) {
    const ToolRun run = Tool({"history", data_, ticker});
    EXPECT_EQ(run.code, kExitFailure) << ticker;
    EXPECT_EQ(run.out, "") << ticker;
    EXPECT_EQ(run.err, "forecast-data history: " + data_ + ": " + ticker + " not found\n");
  }
}

TEST_F(HistoryTest, UsageErrorsAndUnreadableFiles) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case kCases[] = {
      {{"history"}, kExitUsage},
      {{"history", data_}, kExitUsage},
      {{"history", data_, "RISE", "FALL"}, kExitUsage},
      {{"history", data_, "RISE", "--csv"}, kExitUsage},
      {{"history", data_, ""}, kExitUsage},
      {{"history", folder_ / "missing.OPT", "RISE"}, kExitFailure},
      {{"history", text_, "RISE"}, kExitFailure},  // not a data file
  };
  for (const Case& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.size();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("forecast-data history: "), std::string::npos) << run.err;
  }
  const ToolRun help = Tool({"history", "--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_NE(help.out.find("usage: forecast-data history DATAFILE TICKER [--ascii] [--wide]"),
            std::string::npos);
}

// The lines of `text` (each ended by a line end) and a line's width in columns: its UTF-8
// characters, each one column wide.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
size_t Columns(const std::string& line) {
  return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

// 34 weeks are all shown; of 35 or more, the newest 34. The table and everything below it in
// 80 columns; with --wide, the table's lines of 124 columns and the rest as before.
TEST(HistoryChart, ShowsTheNewest34OfMoreWeeks) {
  struct Case {
    int weeks;
    const char* heading;
  };
  const Case kCases[] = {
      {34, "Last price and 1-to-3-week target, week by week:\n"},
      {35, "Last price and 1-to-3-week target, the newest 34 of 35 weeks:\n"},
      {40, "Last price and 1-to-3-week target, the newest 34 of 40 weeks:\n"},
      {200, "Last price and 1-to-3-week target, the newest 34 of 200 weeks:\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.weeks);
    velt::testing::TempFolder folder("velt-history-");
    std::string text;
    for (const std::string& record : MakeSampleIssue({.tickers = 1, .weeks = c.weeks})) {
      text += record + "\n";
    }
    std::string error;
    ASSERT_TRUE(WriteWholeFile(folder / "issue.txt", text, &error)) << error;
    ASSERT_EQ(Tool({"load", folder / "issue.txt", folder / "issue.OPT"}).code, kExitOk);
    for (bool wide : {false, true}) {
      std::vector<std::string> args = {"history", folder / "issue.OPT", "ABC", "--ascii"};
      if (wide) args.push_back("--wide");
      const ToolRun run = Tool(args);
      ASSERT_EQ(run.code, kExitOk) << run.err;
      EXPECT_NE(run.out.find("\n" + std::to_string(c.weeks) + " records, " +
                             WeeksBefore(kSampleNewestDate, c.weeks - 1) + " to 930326\n"),
                std::string::npos);
      EXPECT_NE(run.out.find(c.heading), std::string::npos);
      // 34 slots of two columns: the axis runs 68 columns, the dates are the 34th newest and
      // the newest, and the scale's start is said.
      EXPECT_NE(run.out.find("\n          +" + std::string(68, '-') + "\n           " +
                             WeeksBefore(kSampleNewestDate, 33) + std::string(56, ' ') +
                             "930326\n  The price scale starts at "),
                std::string::npos);
      const std::vector<std::string> lines = LinesOf(run.out);
      ASSERT_GT(lines.size(), 4u + static_cast<size_t>(c.weeks));
      for (size_t i = 0; i < lines.size(); ++i) {
        // The title, a blank line, the two headings, a line a week.
        const bool table = i >= 2 && i < 4 + static_cast<size_t>(c.weeks);
        if (wide && table) {
          EXPECT_EQ(Columns(lines[i]), 124u) << lines[i];
        } else {
          EXPECT_LE(Columns(lines[i]), 80u) << lines[i];
        }
      }
    }
  }
}

// A record of EDGE as the file holds it: the volume, every percent and every change as
// stored (biased), the last, high and low one price, and the previous close.
std::string EdgeRecord(const std::string& date, const std::string& volume,
                       const std::string& percent, const std::string& change,
                       const std::string& last, const std::string& previous) {
  std::string record = "EDGE  " + date + volume;
  for (int slot = 0; slot < 6; ++slot) record += percent;
  for (int slot = 0; slot < 6; ++slot) record += change;
  return record + last + last + last + previous;
}

// Writes `records` as an issue's text and loads it; the data file's path.
std::string LoadedIssue(const velt::testing::TempFolder& folder,
                        const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record + "\n";
  std::string error;
  EXPECT_TRUE(WriteWholeFile(folder / "issue.txt", text, &error)) << error;
  EXPECT_EQ(Tool({"load", folder / "issue.txt", folder / "issue.OPT"}).code, kExitOk);
  return folder / "issue.OPT";
}

// The widest figures a record gives still leave each column a blank and the line 78
// columns: the highest price 999999/32 = 31249.969 and the lowest 0 as net changes either
// way, the highest volume, percents of 4999 and -5000 capped at the price's limit (5 at that
// price, 67 at 0) with targets 5 % either side of it (32812.5, 29687.5), and the lowest
// change damped (-1562.5 / 1.2) from a price of 0 (target -1302.1).
TEST(HistoryTable, TheWidestFiguresInEightyColumns) {
  velt::testing::TempFolder folder("velt-history-");
  const std::string data =
      LoadedIssue(folder, {EdgeRecord("930305", "999999", "9999", "99999", "999999", "000000"),
                           EdgeRecord("930312", "000000", "0000", "00000", "000000", "999999"),
                           EdgeRecord("930319", "999999", "5000", "00000", "000000", "000000"),
                           EdgeRecord("930326", "999999", "0000", "00000", "999999", "999999")});
  const ToolRun run = Tool({"history", data, "edge"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("\n\n4 records")),
            std::string("EDGE: every record in the file, oldest first\n\n") + kHeadings +
                "930305 31249.969  31249.969 99999900     5 32812.5     5 32812.5     5 32812.5\n"
                "930312     0.000 -31249.969      000   -67     0.0   -67     0.0   -67     0.0\n"
                "930319     0.000      0.000 99999900     0 -1302.1     0 -1302.1     0 -1302.1\n"
                "930326 31249.969      0.000 99999900    -5 29687.5    -5 29687.5    -5 29687.5");
  for (const std::string& line : LinesOf(run.out)) EXPECT_LE(Columns(line), 80u) << line;
}

// Twelve dates that are not calendar dates: the ten named in lines of at most 80 columns,
// the later ones indented, then how many more.
TEST(HistoryTable, TheDatesThatAreNotCalendarDatesInEightyColumns) {
  velt::testing::TempFolder folder("velt-history-");
  std::vector<std::string> records;
  for (const char* date : {"930230", "930231", "930431", "930631", "930931", "931131", "931301",
                           "931401", "931501", "931601", "931701", "931801"}) {
    records.push_back(testing::HandRecordText(
        {"NODATE", date, 20, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}}));
  }
  const ToolRun run = Tool({"history", LoadedIssue(folder, records), "NODATE"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_NE(run.out.find("\n12 records, 930230 to 931801\n"
                         "12 records dated with no calendar date (YYMMDD, 1900 to 1999): 930230 "
                         "930231\n"
                         "  930431 930631 930931 931131 931301 931401 931501 931601 and 2 more\n"
                         "\n"),
            std::string::npos)
      << run.out;
  for (const std::string& line : LinesOf(run.out)) EXPECT_LE(Columns(line), 80u) << line;
}

// The list of dates wraps before a date that would take its line past 80 columns, and not
// before one that ends it at 80: dates of bytes that show escaped make each length.
TEST(HistoryTable, TheListOfDatesWrapsPastEightyColumnsOnly) {
  const std::string lead = "2 records dated with no calendar date (YYMMDD, 1900 to 1999): ";
  struct Case {
    const char* first;
    const char* second;
    std::string lines;  // the list as written
  };
  const Case kCases[] = {
      {"93\xfe\xfe\xfe\xfe", "93\xff\xff\xff\xff",  // the first line 80 columns
       lead + "93\\xfe\\xfe\\xfe\\xfe\n  93\\xff\\xff\\xff\\xff\n"},
      {"931301", "9313\xfe\xfe", lead + "931301\n  9313\\xfe\\xfe\n"},  // it would be 81
      {"931301", "93130\xfe", lead + "931301 93130\\xfe\n"},            // 78
  };
  for (const Case& c : kCases) {
    velt::testing::TempFolder folder("velt-history-");
    std::vector<std::string> records;
    for (const char* date : {c.first, c.second}) {
      records.push_back(testing::HandRecordText(
          {"NODATE", date, 20, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}}));
    }
    const ToolRun run = Tool({"history", LoadedIssue(folder, records), "NODATE"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.out.find("\n" + c.lines + "\n"), std::string::npos) << run.out;
  }
}

// Two weeks: 10 with a target of 10 (a diamond), 12 with a target of 11 (a down arrow). The
// scale runs from 10 to 12: 10 is the bottom row, 12 all rows, 11 is 8 + 40 eighths (row 6);
// each marker in its bar's third column, the diamond over the bar's one row. Two dates of six
// need one blank between them, a column past the two slots.
TEST(HistoryChart, TheMarkersAndTheDatesOfTwoWeeks) {
  const std::vector<std::string> lines =
      DrawPriceChart({{"930305", 10, 10}, {"930312", 12, 11}}, 2, false);
  const std::vector<std::string> expected = {
      "Last price and 1-to-3-week target, week by week:",
      "    12.00 ┤      ████",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "    11.00 ┤      ██▼█",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "    10.00 ┤██◆█  ████",
      "          └────────────",
      "           930305 930312",
      "  The price scale starts at 10.00, not at zero.",
      "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace velt::tool
