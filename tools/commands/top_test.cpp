// Tests of the top command: a small hand-made issue as a table and as CSV, its order checked
// against the report screens of the sample issue for every horizon and both directions, a
// damaged newest record made with the sqlite3 shell, usage errors and unreadable files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hand_issue.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

using testing::HandRecord;

// Damped by 1.2, capped at the price's limit (at 20: 54; at 30: 48; at 40: 42; at 42: 40;
// at 52: 34; at 100: 5). ONE and RISE: 10 % $5, a tie on both (by ticker); TIE 10 % $2.50;
// CAPD 30 % capped to 5 %, $5 (5 % of 100); FLAT 5 % $1.25; FALL -10 % -$5. OLD is a week
// behind. The other horizons: 20 % and 30 % for kUp (CAPD's capped to 5 %), -20 % and -40 %
// (capped) for FALL, 0 % and -5 % for FLAT, 0 % and 0 % for TIE.
const std::vector<HandRecord> kIssue = {
    {"CAPD", "930326", 100, {{36, 30}, {36, 30}, {36, 30}}},
    {"FALL", "930326", 42, {testing::kDown[0], testing::kDown[1], testing::kDown[2]}},
    {"FLAT", "930326", 20, {testing::kMixed[0], testing::kMixed[1], testing::kMixed[2]}},
    {"OLD", "930319", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"ONE", "930326", 30, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"RISE", "930319", 48, {testing::kDown[0], testing::kDown[1], testing::kDown[2]}},
    {"RISE", "930326", 52, {testing::kUp[0], testing::kUp[1], testing::kUp[2]}},
    {"TIE", "930326", 40, {{12, 3}, {0, 0}, {0, 0}}},
};

// Each test gets its own folder holding kIssue twice: as text and as the data file that the load
// command makes from it. The ranking is therefore tested on what the tool itself writes, and a
// change in load can fail these tests too.
class TopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (const HandRecord& record : kIssue) text += testing::HandRecordText(record) + "\n";
    std::string error;
    // Fatal checks, because a test body does not run after a fatal failure in SetUp; a broken load
    // is then reported once here and not as a wrong ranking.
    ASSERT_TRUE(WriteWholeFile(text_, text, &error)) << error;
    ASSERT_EQ(Tool({"load", text_, data_}).code, kExitOk);
  }
  // Must stay declared before the two paths, since members are initialised in order of declaration
  // and both paths are built from the folder.
  velt::testing::TempFolder folder_{"velt-top-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
};

// The two heading lines when the first horizon is ranked. The ranked horizon owns the wide group
// and the other two move to the right, so a test on another horizon spells out its own headings.
constexpr char kHeadings[] =
    "                                         <=== 1 to 3 Weeks ===>  2 to 6  3 to 9\n"
    "RANK  TICKER  DATE       LAST    VOLUME    PCT $CHANGE  $TARGET     PCT     PCT\n";

// The rows fix the order of the sort keys: percent, then dollar change, then ticker. TIE with 10 %
// and $2.50 stands above CAPD with 5 % and $5.00, so percent comes first; CAPD stands above FLAT,
// both 5 %, by its larger change. FLAT's $1.25 and target of 21.25 are printed as 1.3 and 21.3.
// RISE has two records but gets one row, and OLD appears only in the last count.
TEST_F(TopTest, RanksTheNewestRecordsAsTheReportShowsThem) {
  const ToolRun run = Tool({"top", data_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, std::string("Top 20 of 930326, 1 to 3 weeks, highest first\n\n") + kHeadings +
                         "   1  ONE     930326   30.000     25000     10     5.0     35.0      20"
                         "      30\n"
                         "   2  RISE    930326   52.000     25000     10     5.0     57.0      20"
                         "      30\n"
                         "   3  TIE     930326   40.000     25000     10     2.5     42.5       0"
                         "       0\n"
                         "   4  CAPD    930326  100.000     25000      5     5.0    105.0       5"
                         "       5\n"
                         "   5  FLAT    930326   20.000     25000      5     1.3     21.3       0"
                         "      -5\n"
                         "   6  FALL    930326   42.000     25000    -10    -5.0     37.0     -20"
                         "     -40\n"
                         "\n"
                         "6 tickers have a forecast of 930326, 6 shown\n"
                         "1 ticker has no forecast of 930326\n");
}

// The price bound lies just above FLAT's 20, so FLAT is the one ticker filtered out. With -5 % it
// would have been second; TIE in its place shows that the filters work before the count cuts the
// list. Each record's volume is 25000, so the volume bound must include its own value. FALL's
// change is the capped 40 % of 42, which is 16.8, leaving a target of 25.2.
TEST_F(TopTest, FallingWithFiltersAndACountOnAnotherHorizon) {
  // The 3-to-9-week percents: FALL -40, FLAT -5, TIE 0, CAPD 5 (last 100), ONE and RISE 30.
  const ToolRun run = Tool({"top", data_, "--falling", "--horizon=3", "--count", "2", "--min-price",
                            "20.03125", "--min-volume", "25000"});
  // The count line still says 6 tickers, because it is taken before the filters; the one below
  // them is told separately.
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "Top 2 of 930326, 3 to 9 weeks, lowest first; last price >= 20.03125, volume >= "
            "25000\n\n"
            "                                         <=== 3 to 9 Weeks ===>  1 to 3  2 to 6\n"
            "RANK  TICKER  DATE       LAST    VOLUME    PCT $CHANGE  $TARGET     PCT     PCT\n"
            "   1  FALL    930326   42.000     25000    -40   -16.8     25.2     -10     -20\n"
            "   2  TIE     930326   40.000     25000      0     0.0     40.0      10       0\n"
            "\n"
            "6 tickers have a forecast of 930326, 2 shown, 1 below the filters\n"
            "1 ticker has no forecast of 930326\n");
}

// A count of 0 means no limit, so all six rows come out. FLAT and TIE tie on 0 % and $0 and fall
// back to ticker order. The change is not simply the percent of the last price: ONE has 20 %
// beside $10 at a price of 30, and the target is the sum, 40. The last two columns are named after
// the horizons that are not ranked, here the first and the third.
TEST_F(TopTest, TheSameRowsAsCsvWithTheCountsOnStandardError) {
  const ToolRun run = Tool({"top", data_, "--csv", "--count", "0", "--horizon", "2"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "rank,ticker,date,last,volume,horizon,percent,change,target,percent_1_3,percent_3_9\r\n"
            "1,ONE,930326,30,25000,2-6,20,10.0000,40.0000,10,30\r\n"
            "2,RISE,930326,52,25000,2-6,20,10.0000,62.0000,10,30\r\n"
            "3,CAPD,930326,100,25000,2-6,5,5.0000,105.0000,5,5\r\n"
            "4,FLAT,930326,20,25000,2-6,0,0.0000,20.0000,5,-5\r\n"
            "5,TIE,930326,40,25000,2-6,0,0.0000,40.0000,10,0\r\n"
            "6,FALL,930326,42,25000,2-6,-20,-10.0000,32.0000,-10,-40\r\n");
  // The note on OLD goes to standard error, which keeps standard output pure CSV for a program
  // that reads it.
  EXPECT_EQ(run.err, "forecast-data top: " + data_ + ": 1 ticker has no forecast of 930326\n");
}

// Line 24 of a report screen, and its ticker (line 12), from the report command's text.
std::map<std::string, std::vector<std::string>> ReportFigureLines(const std::string& text) {
  // Maps each ticker to ten texts: the last price, then percent, change and target for each of the
  // three horizons. They stay text so that the comparison covers the printed rounding as well.
  std::map<std::string, std::vector<std::string>> figures;
  size_t start = 0;
  // Screens are separated by a form feed and a newline. Without a further separator the rest of
  // the text is the last screen, and the step of two characters then carries start past the end
  // and stops the loop.
  while (start < text.size()) {
    size_t end = text.find("\f\n", start);
    if (end == std::string::npos) end = text.size();
    std::istringstream screen(text.substr(start, end - start));
    std::vector<std::string> lines;
    for (std::string line; std::getline(screen, line);) lines.push_back(line);
    if (lines.size() >= 24) {
      std::istringstream ticker_line(lines[11]), figure_line(lines[23]), last_line(lines[13]);
      std::string word, ticker, last;
      for (int i = 0; i < 4; ++i) ticker_line >> word;  // STOCK TICKER SYMBOL: XYZ
      ticker = word;
      last_line >> word >> last;  // LAST: 50.000
      std::vector<std::string> numbers = {last};
      while (figure_line >> word) numbers.push_back(word);
      // A second screen for the same ticker would overwrite the first, so the caller's check of
      // the map's size also catches duplicates.
      figures[ticker] = numbers;
    }
    start = end + 2;
  }
  return figures;
}

// Every ticker of the sample issue ranked (each horizon, both directions): each row's last
// price, percents, dollar change and target are the report screen's own, and the report's
// percents and changes run in the ranking's order.
TEST(TopOrder, FollowsTheReportsOfTheSampleIssue) {
  velt::testing::TempFolder folder("velt-top-");
  std::string text;
  for (const std::string& record : MakeSampleIssue(SampleOptions{})) text += record + "\n";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(folder / "issue.txt", text, &error)) << error;
  const std::string data = folder / "issue.OPT";
  ASSERT_EQ(Tool({"load", folder / "issue.txt", data}).code, kExitOk);

  std::vector<std::string> report_args = {"report", data};
  // This first run only supplies the list of tickers; its order does not matter for the report.
  const ToolRun all = Tool({"top", data, "--count", "0", "--csv"});
  ASSERT_EQ(all.code, kExitOk) << all.err;
  std::istringstream csv(all.out);
  std::string line;
  std::getline(csv, line);  // the header
  while (std::getline(csv, line)) {
    const size_t comma = line.find(',');
    // Takes the second field. In "1,ONE,930326" the commas are at 1 and 5, so three characters
    // from position 2 give ONE.
    report_args.push_back(line.substr(comma + 1, line.find(',', comma + 1) - comma - 1));
  }
  // The two are the command's name and the data file; the rest are the tickers. A short list would
  // weaken every check that follows, so the test stops here.
  ASSERT_EQ(report_args.size(), 2u + 800u);
  const ToolRun reports = Tool(report_args);
  ASSERT_EQ(reports.code, kExitOk) << reports.err;
  const auto figures = ReportFigureLines(reports.out);
  ASSERT_EQ(figures.size(), 800u);

  for (const char* horizon : {"1", "2", "3"}) {
    for (bool falling : {false, true}) {
      SCOPED_TRACE(std::string("horizon ") + horizon + (falling ? " falling" : " rising"));
      std::vector<std::string> args = {"top", data, "--count", "0", "--horizon", horizon};
      if (falling) args.push_back("--falling");
      const ToolRun run = Tool(args);
      ASSERT_EQ(run.code, kExitOk) << run.err;
      // The leading newline ties the match to the start of a line, so a longer number that ends in
      // 800 does not pass.
      EXPECT_NE(run.out.find("\n800 tickers have a forecast of 930326, 800 shown\n"),
                std::string::npos);
      // The report's numbers: last, then per horizon percent, change, target.
      const size_t k = static_cast<size_t>(horizon[0] - '1');
      // Horizon "2" gives k = 1, so its percent, change and target are report[4], report[5] and
      // report[6].
      std::istringstream table(run.out);
      for (int i = 0; i < 4; ++i) std::getline(table, line);  // heading, blank, two headings
      int rank = 0;
      double previous_percent = 0, previous_change = 0;
      // The blank line after the last row ends the table; the count lines below it are not parsed.
      while (std::getline(table, line) && !line.empty()) {
        std::istringstream row(line);
        std::string number, ticker, date, last, volume, percent, change, target, other1, other2;
        row >> number >> ticker >> date >> last >> volume >> percent >> change >> target >>
            other1 >> other2;
        ASSERT_EQ(number, std::to_string(++rank));
        // Must come before figures.at, which throws for a ticker that is not there.
        ASSERT_TRUE(figures.contains(ticker)) << ticker;
        const std::vector<std::string>& report = figures.at(ticker);
        // The highest index used below is 9, so fewer than ten texts must stop the test first.
        ASSERT_EQ(report.size(), 10u) << ticker;
        EXPECT_EQ(last, report[0]) << ticker;
        EXPECT_EQ(percent, report[1 + 3 * k]) << ticker;
        EXPECT_EQ(change, report[2 + 3 * k]) << ticker;
        EXPECT_EQ(target, report[3 + 3 * k]) << ticker;
        std::vector<std::string> others;
        for (size_t h = 0; h < 3; ++h) {
          // The two other horizons keep their own order: for k = 1 they are the first and the
          // third, as in the table's last two columns.
          if (h != k) others.push_back(report[1 + 3 * h]);
        }
        EXPECT_EQ(other1, others[0]) << ticker;
        EXPECT_EQ(other2, others[1]) << ticker;
        const double p = std::stod(percent), c = std::stod(change);
        if (rank > 1) {
          // Turning the sign lets one comparison serve both directions. Falling from -40 to -5
          // becomes 40 >= 5.
          const double sign = falling ? -1 : 1;
          EXPECT_GE(sign * previous_percent, sign * p) << ticker;
          // The change decides only between equal percents. Equal changes pass as well, because
          // they are compared as printed, after rounding; the order by ticker is left to the small
          // issue's tests.
          if (previous_percent == p) {
            EXPECT_GE(sign * previous_change, sign * c) << ticker;
          }
        }
        previous_percent = p;
        previous_change = c;
      }
      // Without this a table cut short, or one with no rows at all, would pass the loop unnoticed.
      EXPECT_EQ(rank, 800);
    }
  }
}

TEST_F(TopTest, ADamagedNewestRecordIsCountedAndLeftOut) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no sqlite3 shell to damage the file";
  }
  // RISE's newest record cut to 95 bytes: the viewer's look-up finds a damaged record.
  const std::string command = "sqlite3 '" + data_ +
                              "' \"UPDATE records SET record = substr(record, 1, 95) WHERE key = "
                              "CAST('RISE  930326' AS BLOB)\"";
  // The shell also returns 0 when the update matches no row; the counts checked below would then
  // show the mistake.
  ASSERT_EQ(std::system(command.c_str()), 0);
  // RISE does not fall back to its older, whole record of 930319. It leaves the 6 tickers, which
  // become 5, and is not added to those without a forecast of the date, where OLD remains the only
  // one.
  const ToolRun run = Tool({"top", data_, "--count", "1"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_NE(run.out.find("\n   1  ONE     930326"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n5 tickers have a forecast of 930326, 1 shown\n"
                         "1 ticker has no forecast of 930326\n"
                         "1 ticker is not shown: the viewer finds a damaged record or none for "
                         "it\n"
                         "1 damaged record left out\n"),
            std::string::npos)
      << run.out;
  const ToolRun csv = Tool({"top", data_, "--csv"});
  EXPECT_EQ(csv.code, kExitOk);
  // No row at all may name RISE, so neither the damaged record nor the older one has slipped in.
  EXPECT_EQ(csv.out.find("RISE"), std::string::npos);
  EXPECT_NE(csv.err.find(": 1 damaged record left out\n"), std::string::npos) << csv.err;
}

// The file is made directly, with an empty list of records, and not through the load command.
// Having nothing to rank is a success: the headings, or the CSV header, still appear, and the
// reason follows in the table or on standard error.
TEST(TopEmpty, AFileWithoutRecords) {
  velt::testing::TempFolder folder("velt-top-");
  const std::string data = folder / "empty.OPT";
  std::string detail;
  ASSERT_EQ(CreateRecordFile(data, {96, 0, 12}, {}, &detail), RecordFileResult::kOk) << detail;
  const ToolRun run = Tool({"top", data});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, std::string("Top 20 of no date, 1 to 3 weeks, highest first\n\n") + kHeadings +
                         "\nno record in the file can be shown\n");
  const ToolRun csv = Tool({"top", data, "--csv"});
  EXPECT_EQ(csv.code, kExitOk);
  EXPECT_EQ(
      csv.out,
      "rank,ticker,date,last,volume,horizon,percent,change,target,percent_2_6,percent_3_9\r\n");
  EXPECT_EQ(csv.err, "forecast-data top: " + data + ": no record in the file can be shown\n");
}

TEST_F(TopTest, UsageErrorsAndUnreadableFiles) {
  // The data file is good in these cases, so each refusal comes from the arguments alone. The
  // numbers lie just outside the ranges, such as 1000001 for the count, and the prices break the
  // plain form of digits with at most one point: no sign, exponent, comma or blank.
  const std::vector<std::vector<std::string>> kUsage = {
      {"top"},
      {"top", data_, data_},
      {"top", data_, "--bogus"},
      {"top", data_, "--falling=yes"},
      {"top", data_, "--horizon", "0"},
      {"top", data_, "--horizon", "4"},
      {"top", data_, "--horizon", "1-3"},
      {"top", data_, "--count", "-1"},
      {"top", data_, "--count", "1000001"},
      {"top", data_, "--count", "ten"},
      {"top", data_, "--count"},
      {"top", data_, "--min-price", ""},
      {"top", data_, "--min-price", "."},
      {"top", data_, "--min-price", "-1"},
      {"top", data_, "--min-price", "+1"},
      {"top", data_, "--min-price", "1e3"},
      {"top", data_, "--min-price", "12,5"},
      {"top", data_, "--min-price", "1.2.3"},
      {"top", data_, "--min-price", " 12"},
      {"top", data_, "--min-price", "inf"},
      {"top", data_, "--min-volume", "-1"},
      {"top", data_, "--min-volume", "99999901"},
      {"top", data_, "--min-volume", "1.5"},
  };
  for (const auto& args : kUsage) {
    SCOPED_TRACE(args.back());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    // The newline before "usage:" requires a message line ahead of it, so the usage text alone is
    // not enough.
    EXPECT_NE(run.err.find("\nusage: forecast-data top DATAFILE [--horizon 1|2|3] [--count N] "
                           "[--falling] [--min-price P] [--min-volume V] [--csv]\n"),
              std::string::npos)
        << run.err;
  }
  EXPECT_NE(Tool({"top", data_, "--min-price", "x"})
                .err.find("forecast-data top: --min-price takes a price in dollars"),
            std::string::npos);
  // The edges that are taken.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"top", data_, "--count", "1000000"},
           {"top", data_, "--count", "0"},
           {"top", data_, "--min-volume", "99999900"},
           {"top", data_, "--min-volume", "0"},
           {"top", data_, "--min-price", "0"},
           {"top", data_, "--min-price", ".5"},
           {"top", data_, "--min-price", "12."},
       }) {
    EXPECT_EQ(Tool(args).code, kExitOk) << args.back();
  }
  // A file that cannot be read gives kExitFailure, not kExitUsage: the arguments were right.
  const ToolRun missing = Tool({"top", folder_ / "none.OPT"});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_EQ(missing.out, "");
  // The slash binds tighter than the plus, so the path is joined first and the message must name
  // it whole.
  EXPECT_NE(missing.err.find("forecast-data top: " + folder_ / "none.OPT"), std::string::npos)
      << missing.err;
  const ToolRun text = Tool({"top", text_});  // the issue's text, not a data file
  EXPECT_EQ(text.code, kExitFailure);

  const ToolRun help = Tool({"top", "--help"});
  EXPECT_EQ(help.code, kExitOk);
  // Searching backwards from position 0 can match only at the start, so this checks that the help
  // begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: forecast-data top DATAFILE [--horizon 1|2|3]", 0), 0u);
  EXPECT_NE(Tool({"--help"}).out.find("\n  forecast-data top DATAFILE"), std::string::npos);
}

}  // namespace
}  // namespace velt::tool
