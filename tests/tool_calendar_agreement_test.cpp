// Tests that the commands share one calendar: import-csv, export-csv, check, history and
// accuracy all refuse 29 February 1900 (YYMMDD 000229; 1900 is not a leap year) and all take
// 29 February 1996, each in its own words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

constexpr char kHeader[] =
    "ticker,date,volume_hundreds,percent1,percent2,percent3,percent4,percent5,percent6,"
    "change1,change2,change3,change4,change5,change6,last,high,low,prev_close\r\n";

// The worked example's record (ABC, last 50) dated `date`.
std::string AbcOn(const std::string& date) {
  std::string record = kSampleAbcRecord;
  record.replace(6, 6, date);
  return record;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CalendarAgreement, TheCommandsAgreeOnTheLeapDaysOf1900And1996) {
  struct Case {
    const char* leap_day;
    const char* week_later;  // a record that judges the leap day's 1-to-3-week forecast
    bool is_date;
  };
  const Case kCases[] = {
      {"000229", "000307", false},  // 1900: divisible by 100, not by 400
      {"960229", "960307", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.leap_day);
    testing::TempFolder folder("velt-calendar-");
    const std::string csv = folder / "issue.csv";
    const std::string text = folder / "issue.txt";
    const std::string data = folder / "issue.OPT";
    const std::string imported = folder / "imported.OPT";
    std::string error;

    // import-csv: the date column.
    ASSERT_TRUE(WriteWholeFile(csv,
                               std::string(kHeader) + "ABC," + c.leap_day +
                                   ",12345,12,-15,60,0,0,0,6,-6,10,0,0,0,50,51,49.5,49.75\r\n",
                               &error))
        << error;
    const ToolRun import = Tool({"import-csv", csv, imported});
    EXPECT_EQ(import.code, c.is_date ? kExitOk : kExitFailure) << import.err;
    EXPECT_EQ(std::filesystem::exists(imported), c.is_date);
    EXPECT_EQ(Holds(import.err,
                    "row 2, column 2 (date): date \"000229\" is not a calendar date "
                    "(YYMMDD: day 29 of month 2 (1900 is not a leap year))"),
              !c.is_date)
        << import.err;

    // load takes any six bytes as a date; the reading commands judge them.
    ASSERT_TRUE(WriteWholeFile(text, AbcOn(c.leap_day) + "\n" + AbcOn(c.week_later) + "\n", &error))
        << error;
    ASSERT_EQ(Tool({"load", text, data}).code, kExitOk);

    const ToolRun check = Tool({"check", data});
    EXPECT_EQ(check.code, c.is_date ? kExitOk : kExitFailure) << check.err;
    EXPECT_EQ(Holds(check.err,
                    "field date: error: 000229 is not a calendar date (YYMMDD: day "
                    "29 of month 2 (1900 is not a leap year))"),
              !c.is_date)
        << check.err;

    const ToolRun exported = Tool({"export-csv", data});
    EXPECT_EQ(exported.code, c.is_date ? kExitOk : kExitFailure) << exported.err;
    EXPECT_EQ(Holds(exported.out, std::string("\r\nABC,") + c.leap_day + ","), c.is_date);

    const ToolRun history = Tool({"history", data, "ABC"});
    EXPECT_EQ(history.code, kExitOk) << history.err;
    EXPECT_EQ(Holds(history.out,
                    "\n1 record dated with no calendar date (YYMMDD, 1900 to 1999): 000229\n"),
              !c.is_date)
        << history.out;

    // accuracy: the leap day's forecasts are judged by the record a week later, or the leap
    // day is counted as no calendar date and judges and is judged by nothing.
    const ToolRun accuracy = Tool({"accuracy", data});
    EXPECT_EQ(accuracy.code, kExitOk) << accuracy.err;
    EXPECT_EQ(Holds(accuracy.out, "records whose date is not a calendar date (not judged): 1\n"),
              !c.is_date)
        << accuracy.out;
    const ToolRun judged = Tool({"accuracy", "--csv", data});
    EXPECT_EQ(Holds(judged.out, std::string("\r\nABC,") + c.leap_day + ",1-3,50,"), c.is_date)
        << judged.out;
  }
}

}  // namespace
}  // namespace velt::tool
