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
