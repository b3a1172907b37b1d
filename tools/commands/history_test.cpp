// Tests of the history command on the hand-made issue: the table's figures and the chart
// worked out by hand, in UTF-8 and in ASCII; a single week; the look-up in lower case; a
// ticker not in the file; and the chart's limit of 34 weeks.

#include <gtest/gtest.h>

#include "tests/support/hand_issue.h"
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

constexpr char kHeadings[] =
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
// its week's price. Labels: 60.00, 37 + 23 / 2 = 48.50, 37.00. Four weeks: slots of six.
constexpr char kFallHistory[] =
    "930305   60.000   61.000   59.000   -0.500     25000     -10    -5.0    55.0     -20   "
    "-10.0    50.0     -29   -17.4    42.6\n"
    "930312   54.000   55.000   53.000   -0.500     25000     -10    -5.0    49.0     -20   "
    "-10.0    44.0     -33   -17.8    36.2\n"
    "930319   48.000   49.000   47.000   -0.500     25000     -10    -5.0    43.0     -20   "
    "-10.0    38.0     -37   -17.8    30.2\n"
    "930326   42.000   43.000   41.000   -0.500     25000     -10    -5.0    37.0     -20   "
    "-10.0    32.0     -40   -16.8    25.2\n"
    "\n"
    "4 records, 930305 to 930326\n"
    "\n"
    "Last price and 1-to-3-week target, week by week:\n"
    "    60.00 ┤████\n"
    "          │████\n"
    "          │████▼ ▃▃▃▃\n"
    "          │████  ████\n"
    "          │████  ████▼\n"
    "    48.50 ┤████  ████  ▆▆▆▆\n"
    "          │████  ████  ████\n"
    "          │████  ████  ████▼ ▁▁▁▁\n"
    "          │████  ████  ████  ████\n"
    "          │████  ████  ████  ████\n"
    "    37.00 ┤████  ████  ████  ████▼\n"
    "          └────────────────────────\n"
    "           930305            930326\n"
    "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)\n";

TEST_F(HistoryTest, AFallingTickerWithCappedForecastsAndItsChart) {
  const ToolRun run = Tool({"history", data_, "FALL"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, std::string("FALL: every record in the file, oldest first\n\n") + kHeadings +
                         kFallHistory);
}

// GAP: 50, 56, 46 with targets 55, 61, 51: the scale from 46 to 61 (15 dollars). Bars 50 ->
// 8 + 21 = 29, 56 -> 8 + 53 = 61, 46 -> 8; in ASCII a row is drawn when at least half of it
// is filled: rows 1 to 4, 1 to 8, and row 1. Targets 55 -> 56 (row 7), 61 -> 88 (row 11),
// 51 -> 8 + 27 = 35 (row 5), all above their prices. Labels 61.00, 53.50, 46.00.
constexpr char kGapHistory[] =
    "930305   50.000   51.000   49.000   -0.500     25000      10     5.0    55.0      20    "
    "10.0    60.0      30    15.0    65.0\n"
    "930402   56.000   57.000   55.000   -0.500     25000      10     5.0    61.0      20    "
    "10.0    66.0      30    15.0    71.0\n"
    "930430   46.000   47.000   45.000   -0.500     25000      10     5.0    51.0      20    "
    "10.0    56.0      30    15.0    61.0\n"
    "\n"
    "3 records, 930305 to 930430\n"
    "\n"
    "Last price and 1-to-3-week target, week by week:\n"
    "    61.00 +          ^\n"
    "          |\n"
    "          |\n"
    "          |      ####\n"
    "          |    ^ ####\n"
    "    53.50 +      ####\n"
    "          |      ####      ^\n"
    "          |####  ####\n"
    "          |####  ####\n"
    "          |####  ####\n"
    "    46.00 +####  ####  ####\n"
    "          +------------------\n"
    "           930305      930430\n"
    "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)\n";

TEST_F(HistoryTest, ATickerWithAGapInLowerCaseDrawnInAscii) {
  const ToolRun run = Tool({"history", "--ascii", data_, "gap"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, std::string("GAP: every record in the file, oldest first\n\n") + kHeadings +
                         kGapHistory);
}

// ONE: a single week at 30 (limit 48): 10 % $5 target 35, 20 % $10 40, 30 % $15 45. The scale
// runs from 30 to 35: the bar is one row, the target at the top; one slot of six columns.
TEST_F(HistoryTest, ASingleWeek) {
  const ToolRun run = Tool({"history", data_, "One", "--ascii"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, std::string("ONE: every record in the file, oldest first\n\n") + kHeadings +
                         "930326   30.000   31.000   29.000   -0.500     25000      10     5.0  "
                         "  35.0      20    10.0    40.0      30    15.0    45.0\n"
                         "\n"
                         "1 record, 930326\n"
                         "\n"
                         "Last price and 1-to-3-week target, week by week:\n"
                         "    35.00 +    ^\n"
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
                         "  # last price   ^ v = its 1-to-3-week target (above, below, at the "
                         "price)\n");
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
  EXPECT_NE(help.out.find("usage: forecast-data history DATAFILE TICKER [--ascii]"),
            std::string::npos);
}

// 34 weeks are all shown; of 35 or more, the newest 34.
TEST(HistoryChart, ShowsTheNewest34OfMoreWeeks) {
  struct Case {
    int weeks;
    const char* heading;
  };
  const Case kCases[] = {
      {34, "Last price and 1-to-3-week target, week by week:\n"},
      {35, "Last price and 1-to-3-week target, the newest 34 of 35 weeks:\n"},
      {40, "Last price and 1-to-3-week target, the newest 34 of 40 weeks:\n"},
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
    const ToolRun run = Tool({"history", folder / "issue.OPT", "ABC", "--ascii"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.out.find("\n" + std::to_string(c.weeks) + " records, " +
                           WeeksBefore(kSampleNewestDate, c.weeks - 1) + " to 930326\n"),
              std::string::npos);
    EXPECT_NE(run.out.find(c.heading), std::string::npos);
    // 34 slots of two columns: the axis runs 68 columns, the dates are the 34th newest and the
    // newest, and no line is wider than 80.
    EXPECT_NE(run.out.find("\n          +" + std::string(68, '-') + "\n           " +
                           WeeksBefore(kSampleNewestDate, 33) + std::string(56, ' ') + "930326\n"),
              std::string::npos);
    const std::string chart = run.out.substr(run.out.find("Last price"));
    size_t start = 0;
    while (start < chart.size()) {
      const size_t end = chart.find('\n', start);
      EXPECT_LE(end - start, 80u) << chart.substr(start, end - start);
      start = end + 1;
    }
  }
}

// Two weeks: 10 with a target of 10 (a diamond), 12 with a target of 11 (a down arrow). The
// scale runs from 10 to 12: 10 is the bottom row, 12 all rows, 11 is 8 + 40 eighths (row 6).
// Two dates of six need one blank between them, a column past the two slots.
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
      "    11.00 ┤      ████▼",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "          │      ████",
      "    10.00 ┤████◆ ████",
      "          └────────────",
      "           930305 930312",
      "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace velt::tool
