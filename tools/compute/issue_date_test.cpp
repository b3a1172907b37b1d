// Tests of the intact record and the issue's newest date: each way a record is damaged, and
// the newest date in byte order whatever order the records come in.

#include "tools/compute/issue_date.h"
#include "store/forecast_figures.h"
#include "tools/input/data_file_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

std::string Dated(const char* key) { return std::string(key) + (kSampleAbcRecord + 12); }

TEST(IssueDate, AnIntactRecordIs96BytesUnderItsOwnKey) {
  const std::string record = kSampleAbcRecord;
  struct Case {
    const char* name;
    std::string key, record;
    bool intact;
  };
  const Case kCases[] = {
      {"its own key", record.substr(0, 12), record, true},
      {"95 bytes", record.substr(0, 12), record.substr(0, 95), false},
      {"97 bytes", record.substr(0, 12), record + " ", false},
      {"another key", "ABC   930319", record, false},
      {"its key cut short", record.substr(0, 11), record, false},
      {"its key too long", record.substr(0, 13), record, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsWholeRecord({c.key, c.record, true}), c.intact) << c.name;
  }
  EXPECT_EQ(ForecastDateText(record), "930326");
}

// A whole record is sound when its date is a calendar date; each edge of the calendar on
// both sides, and dates that are not six digits.
TEST(IssueDate, ASoundRecordIsWholeAndDatedByTheCalendar) {
  struct Case {
    const char* key;
    bool sound;
  };
  const Case kCases[] = {
      {"ABC   930326", true},  {"ABC   930100", false}, {"ABC   930101", true},
      {"ABC   930131", true},  {"ABC   930132", false}, {"ABC   931231", true},
      {"ABC   931232", false}, {"ABC   931301", false}, {"ABC   931345", false},
      {"ABC   930001", false}, {"ABC   930228", true},  {"ABC   930229", false},
      {"ABC   920229", true},  {"ABC   000229", false}, {"ABC   000105", true},
      {"ABC   991231", true},  {"ABC   <scri>", false}, {"ABC    30326", false},
      {"ABC   93032A", false}, {"ABC   A00000", false},
  };
  for (const Case& c : kCases) {
    const std::string record = Dated(c.key);
    EXPECT_EQ(IsSoundRecord({c.key, record, true}), c.sound) << c.key;
  }
  const std::string record = kSampleAbcRecord;
  EXPECT_FALSE(IsSoundRecord({record.substr(0, 12), record.substr(0, 95), true}));
}

TEST(IssueDate, ADateOfNoCalendarDayIsNeverTheNewest) {
  IssueNewestDate newest;
  const std::string r930326 = Dated("ABC   930326"), r931345 = Dated("DEF   931345"),
                    scri = Dated("GHI   <scri>"), r930401 = Dated("JKL   930401");
  EXPECT_FALSE(newest.Add({"DEF   931345", r931345, true}));
  EXPECT_EQ(newest.Date(), "");
  EXPECT_TRUE(newest.Add({"ABC   930326", r930326, true}));
  EXPECT_FALSE(newest.Add({"DEF   931345", r931345, true}));
  EXPECT_FALSE(newest.Add({"GHI   <scri>", scri, true}));
  EXPECT_EQ(newest.Date(), "930326");
  EXPECT_TRUE(newest.Add({"JKL   930401", r930401, true}));
  EXPECT_EQ(newest.Date(), "930401");
}

TEST(IssueDate, TheNewestDateIsTheLargestOfTheIntactRecords) {
  IssueNewestDate newest;
  EXPECT_EQ(newest.Date(), "");
  const std::string r930319 = Dated("XYZ   930319"), r930326 = Dated("ABC   930326"),
                    r000105 = Dated("ABC   000105"), r991231 = Dated("DEF   991231");
  EXPECT_TRUE(newest.Add({"XYZ   930319", r930319, true}));
  EXPECT_EQ(newest.Date(), "930319");
  EXPECT_FALSE(newest.Add({"ABC   000105", r000105, true}));  // 000105 sorts before 930319
  EXPECT_FALSE(newest.Add({"XYZ   930319", r930319, true}));  // the same date again
  EXPECT_FALSE(newest.Add({"DEF   991230", r991231, true}));  // damaged: not counted
  EXPECT_EQ(newest.Date(), "930319");
  EXPECT_TRUE(newest.Add({"ABC   930326", r930326, true}));
  EXPECT_EQ(newest.Date(), "930326");
}

}  // namespace
}  // namespace velt::tool
