// Tests of the accuracy command on the hand-made issue: every judged forecast as its CSV row,
// worked out by hand below, and the figures per horizon that follow from those rows, for the
// whole file and for tickers named; then the command's refusals.

#include <gtest/gtest.h>

#include "tests/support/hand_issue.h"
#include "tests/support/temp_folder.h"

namespace velt::tool {
namespace {

class AccuracyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::WriteHandIssue(text_, data_)); }
  velt::testing::TempFolder folder_{"velt-accuracy-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
};

// Each judged forecast, by hand. The realised change is the window's newest last price less
// the forecast's; errors are |realised - change| and |100 x realised / last - percent|.
//
// FALL, last 60 54 48 42; limits 29 (35 / 1.2), 33 (39.5 / 1.2), 37 (44 / 1.2): the third
// slot's -50 is capped, its change -29 x 60 / 100 = -17.4 (target 42.6) at 60.
//   930305 1-3: newest of 930312..930326 is 42: -18, right; 54 <= 55 reached; $13.00, 20.00 %
//   930305 2-6: 930326, -18, right; 48 <= 50 reached; $8.00, |-30 + 20| = 10.00 %
//   930305 3-9: 930326, -18, right; 42 <= 42.6 reached; $0.60, |-30 + 29| = 1.00 %
//   930312 1-3: 930326, -12, right; 48 <= 49 reached; $7.00, |-22.22 + 10| = 12.22 %
//   930312 2-6: 930326, -12, right; 42 <= 44 reached; $2.00, |-22.22 + 20| = 2.22 %
//   930319 1-3: 930326, -6, right; 42 <= 43 reached; $1.00, |-12.5 + 10| = 2.50 %
// FLAT, 20 every week, forecasts +5 % ($1.25, target 21.25), 0, -5 % (-$1.25, 18.75):
//   1-3 (three of them): realised 0 against +5: wrong, not reached; $1.25, 5.00 %
//   2-6 (two): 0 against 0: right; 20 equals the target 20: reached; $0.00, 0.00 %
//   3-9 (930305 only): 0 against -5: wrong, not reached; $1.25, 5.00 %
// GAP, 50 on 930305, 56 on 930402, 46 on 930430:
//   930305 1-3: nothing from 930312 to 930326: not judgeable
//   930305 2-6: 930402 (28 days): +6, right; 56 < 60 not reached; $4.00, |12 - 20| = 8.00 %
//   930305 3-9: 930402 and 930430 (56 days), newest 46: -4, wrong; $19.00, |-8 - 30| = 38.00 %
//   930402 2-6 and 3-9: 930430 (28 days): -10, wrong, not reached; $20.00 and $25.00;
//     |-17.857 - 20| = 37.86 % and |-17.857 - 30| = 47.86 %
// ONE: a single week, nothing judgeable.
// RISE, last 40 44 48 52:
//   930305 1-3: 930326, +12, right; 48 >= 45 reached; $7.00, |30 - 10| = 20.00 %
//   930305 2-6: +12, right; 52 >= 50 reached; $2.00, 10.00 %
//   930305 3-9: +12, right; 52 < 55 not reached; $3.00, 0.00 %
//   930312 1-3: +8, right; 52 >= 49 reached; $3.00, |18.18 - 10| = 8.18 %
//   930312 2-6: +8, right; 52 < 54 not reached; $2.00, 1.82 %
//   930319 1-3: +4, right; 52 < 53 not reached; $1.00, 1.67 %
constexpr char kJudgedRows[] =
    "ticker,date,horizon,last,percent,change,target,realised_date,realised_last,"
    "realised_change,direction_right,target_reached\r\n"
    "FALL,930305,1-3,60,-10,-5.0000,55.0000,930326,42,-18,yes,yes\r\n"
    "FALL,930305,2-6,60,-20,-10.0000,50.0000,930326,42,-18,yes,yes\r\n"
    "FALL,930305,3-9,60,-29,-17.4000,42.6000,930326,42,-18,yes,yes\r\n"
    "FALL,930312,1-3,54,-10,-5.0000,49.0000,930326,42,-12,yes,yes\r\n"
    "FALL,930312,2-6,54,-20,-10.0000,44.0000,930326,42,-12,yes,yes\r\n"
    "FALL,930319,1-3,48,-10,-5.0000,43.0000,930326,42,-6,yes,yes\r\n"
    "FLAT,930305,1-3,20,5,1.2500,21.2500,930326,20,0,no,no\r\n"
    "FLAT,930305,2-6,20,0,0.0000,20.0000,930326,20,0,yes,yes\r\n"
    "FLAT,930305,3-9,20,-5,-1.2500,18.7500,930326,20,0,no,no\r\n"
    "FLAT,930312,1-3,20,5,1.2500,21.2500,930326,20,0,no,no\r\n"
    "FLAT,930312,2-6,20,0,0.0000,20.0000,930326,20,0,yes,yes\r\n"
    "FLAT,930319,1-3,20,5,1.2500,21.2500,930326,20,0,no,no\r\n"
    "GAP,930305,2-6,50,20,10.0000,60.0000,930402,56,6,yes,no\r\n"
    "GAP,930305,3-9,50,30,15.0000,65.0000,930430,46,-4,no,no\r\n"
    "GAP,930402,2-6,56,20,10.0000,66.0000,930430,46,-10,no,no\r\n"
    "GAP,930402,3-9,56,30,15.0000,71.0000,930430,46,-10,no,no\r\n"
    "RISE,930305,1-3,40,10,5.0000,45.0000,930326,52,12,yes,yes\r\n"
    "RISE,930305,2-6,40,20,10.0000,50.0000,930326,52,12,yes,yes\r\n"
    "RISE,930305,3-9,40,30,15.0000,55.0000,930326,52,12,yes,no\r\n"
    "RISE,930312,1-3,44,10,5.0000,49.0000,930326,52,8,yes,yes\r\n"
    "RISE,930312,2-6,44,20,10.0000,54.0000,930326,52,8,yes,no\r\n"
    "RISE,930319,1-3,48,10,5.0000,53.0000,930326,52,4,yes,no\r\n";

// One line of a figures table: the label in 24 columns, each horizon's cell in 15.
std::string Line(const std::string& label, const char* a, const char* b, const char* c) {
  std::string line = label + std::string(24 - label.size(), ' ');
  for (std::string cell : {a, b, c}) line += std::string(15 - cell.size(), ' ') + cell;
  return line + "\n";
}

struct Figures {
  const char* judged[3];
  const char* not_judged[3];
  const char* right[3];
  const char* reached[3];
  const char* dollars[3];
  const char* percent[3];
};

std::string Table(const std::string& title, const Figures& f) {
  return Line(title, "1 to 3 weeks", "2 to 6 weeks", "3 to 9 weeks") +
         Line("  forecasts judged", f.judged[0], f.judged[1], f.judged[2]) +
         Line("  not judgeable", f.not_judged[0], f.not_judged[1], f.not_judged[2]) +
         Line("  direction right", f.right[0], f.right[1], f.right[2]) +
         Line("  target reached", f.reached[0], f.reached[1], f.reached[2]) +
         Line("  median error, dollars", f.dollars[0], f.dollars[1], f.dollars[2]) +
         Line("  median error, percent", f.percent[0], f.percent[1], f.percent[2]);
}

// From the rows above. 16 records, so judged + not judgeable = 16 in each horizon.
// 1-3: 9 judged; right: FALL 3, RISE 3 = 6; reached: FALL 3, RISE 2 = 5. Dollars sorted:
//   1 1 1.25 1.25 1.25 3 7 7 13, the 5th is 1.25; percent: 1.67 2.5 5 5 5 8.18 12.22 20 20.
// 2-6: 8 judged; right: all but GAP 930402 = 7; reached: FALL 2, FLAT 2, RISE 1 = 5.
//   Dollars 0 0 2 2 2 4 8 20: (2 + 2) / 2; percent 0 0 1.82 2.22 8 10 10 37.86:
//   (2.22 + 8) / 2 = 5.11.
// 3-9: 5 judged; right: FALL, RISE = 2; reached: FALL = 1. Dollars 0.6 1.25 3 19 25;
//   percent 0 1 5 38 47.86.
constexpr Figures kAllTickers = {
    {"9", "8", "5"},
    {"7", "8", "11"},
    {"6 (66.7%)", "7 (87.5%)", "2 (40.0%)"},
    {"5 (55.6%)", "5 (62.5%)", "1 (20.0%)"},
    {"1.25", "2.00", "3.00"},
    {"5.00", "5.11", "5.00"},
};
// RISE: percent 1-3 of 1.67 8.18 20; 2-6 (1.82 + 10) / 2 = 5.91.
constexpr Figures kRise = {
    {"3", "2", "1"},
    {"1", "2", "3"},
    {"3 (100.0%)", "2 (100.0%)", "1 (100.0%)"},
    {"2 (66.7%)", "1 (50.0%)", "0 (0.0%)"},
    {"3.00", "2.00", "3.00"},
    {"8.18", "5.91", "0.00"},
};
// GAP: nothing judged in 1-3; 2-6 (4 + 20) / 2 and (8 + 37.86) / 2 = 22.93; 3-9 (19 + 25) / 2
// and (38 + 47.86) / 2 = 42.93.
constexpr Figures kGap = {
    {"0", "2", "2"},
    {"3", "1", "1"},
    {"-", "1 (50.0%)", "0 (0.0%)"},
    {"-", "0 (0.0%)", "0 (0.0%)"},
    {"-", "12.00", "22.00"},
    {"-", "22.93", "42.93"},
};

TEST_F(AccuracyTest, EveryJudgedForecastAsACsvRow) {
  const ToolRun run = Tool({"accuracy", data_, "--csv"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kJudgedRows);
}

TEST_F(AccuracyTest, TheFiguresOfTheWholeFile) {
  const ToolRun run = Tool({"accuracy", data_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, data_ + ": 16 records, 5 tickers\n\n" + Table("All tickers", kAllTickers));
}

TEST_F(AccuracyTest, TickersNamedInAnyCaseGetTheirOwnFigures) {
  const ToolRun run = Tool({"accuracy", data_, "rise", "Gap", "RISE"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, data_ + ": 16 records, 5 tickers\n\n" + Table("All tickers", kAllTickers) +
                         "\n" + Table("RISE (4 records)", kRise) + "\n" +
                         Table("GAP (3 records)", kGap));
}

TEST_F(AccuracyTest, CsvRowsOfTheTickersNamedOnly) {
  const ToolRun run = Tool({"accuracy", "--csv", data_, "gap"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  const std::string rows = kJudgedRows;
  const std::string header = rows.substr(0, rows.find('\n') + 1);
  const size_t first = rows.find("GAP,");
  const size_t end = rows.find("RISE,");
  EXPECT_EQ(run.out, header + rows.substr(first, end - first));
}

TEST_F(AccuracyTest, ATickerNotInTheFileFailsAfterTheOthersAreWritten) {
  const ToolRun run = Tool({"accuracy", data_, "XYZ", "one"});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_EQ(run.err, "forecast-data accuracy: " + data_ + ": XYZ not found\n");
  constexpr Figures kOne = {{"0", "0", "0"}, {"1", "1", "1"}, {"-", "-", "-"},
                            {"-", "-", "-"}, {"-", "-", "-"}, {"-", "-", "-"}};
  EXPECT_EQ(run.out, data_ + ": 16 records, 5 tickers\n\n" + Table("All tickers", kAllTickers) +
                         "\n" + Table("ONE (1 record)", kOne));
}

// Medians shown to the hundredth whatever their last digit: NINE at 50 forecasts +$5 and 10 %
// and comes to 55.09375: errors of $0.09375 (0.09) and 0.1875 % (0.19); TEN at 62.5 comes
// to 68.8125: $1.3125 (1.31) and |10.1 - 10| = 0.10 %. Both: (9 + 131 + 1) / 2 = 70 and
// (19 + 10 + 1) / 2 = 15 hundredths.
TEST(AccuracyFigures, MediansEndingInNineAndInTenHundredths) {
  velt::testing::TempFolder folder("velt-accuracy-");
  const std::vector<testing::HandRecord> records = {
      {"NINE", "930301", 50, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
      {"NINE", "930308", 55.09375, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
      {"TEN", "930301", 62.5, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
      {"TEN", "930308", 68.8125, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
  };
  std::string text, error;
  for (const testing::HandRecord& record : records) text += testing::HandRecordText(record) + "\n";
  ASSERT_TRUE(WriteWholeFile(folder / "issue.txt", text, &error)) << error;
  ASSERT_EQ(Tool({"load", folder / "issue.txt", folder / "issue.OPT"}).code, kExitOk);
  const ToolRun run = Tool({"accuracy", folder / "issue.OPT", "NINE", "TEN"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const size_t nine = run.out.find("NINE (2 records)");
  const size_t ten = run.out.find("TEN (2 records)");
  ASSERT_LT(nine, ten);
  const std::string all = run.out.substr(0, nine);
  const std::string of_nine = run.out.substr(nine, ten - nine);
  const std::string of_ten = run.out.substr(ten);
  EXPECT_NE(all.find(Line("  median error, dollars", "0.70", "-", "-")), std::string::npos) << all;
  EXPECT_NE(all.find(Line("  median error, percent", "0.15", "-", "-")), std::string::npos) << all;
  EXPECT_NE(of_nine.find(Line("  median error, dollars", "0.09", "-", "-")), std::string::npos)
      << of_nine;
  EXPECT_NE(of_nine.find(Line("  median error, percent", "0.19", "-", "-")), std::string::npos)
      << of_nine;
  EXPECT_NE(of_ten.find(Line("  median error, dollars", "1.31", "-", "-")), std::string::npos)
      << of_ten;
  EXPECT_NE(of_ten.find(Line("  median error, percent", "0.10", "-", "-")), std::string::npos)
      << of_ten;
}

TEST_F(AccuracyTest, UsageErrorsAndUnreadableFiles) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case kCases[] = {
      {{"accuracy"}, kExitUsage},
      {{"accuracy", "--ascii", data_}, kExitUsage},
      {{"accuracy", data_, ""}, kExitUsage},
      {{"accuracy", data_, std::string(127, 'A')}, kExitUsage},
      {{"accuracy", folder_ / "missing.OPT"}, kExitFailure},
      {{"accuracy", text_}, kExitFailure},  // not a data file
      {{"accuracy", "--help"}, kExitOk},
  };
  for (const Case& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.back();
    if (c.code == kExitOk) {
      EXPECT_NE(run.out.find("usage: forecast-data accuracy DATAFILE"), std::string::npos);
    } else {
      EXPECT_NE(run.err.find("forecast-data accuracy: "), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace velt::tool
