// Tests of the stats command on a small known file: records, tickers, the date range, the
// tickers behind the issue's newest date, the fields that do not convert, damaged records.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// The worked example under another key, with some fields replaced: {offset, text} pairs.
std::string Record(const std::string& key,
                   std::initializer_list<std::pair<size_t, std::string>> fields = {}) {
  // The key must be exactly 12 characters, the ticker padded with blanks to six and then the date:
  // a shorter or longer one would shift every field behind it.
  std::string record = kSampleAbcRecord;
  record.replace(0, 12, key);
  // A text overwrites as many characters as it has, so the record keeps its length: {72, "  x   "}
  // changes the six characters from offset 72 on.
  for (const auto& [offset, text] : fields) record.replace(offset, text.size(), text);
  return record + "\n";
}

// The two paths are built from folder_, so folder_ has to stay declared before them. No file
// exists until a test calls Load.
class StatsTest : public ::testing::Test {
 protected:
  // An ASSERT that fails here leaves only Load; the calling test goes on. One test calls it
  // several times, so load must also succeed where the data file already stands.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(WriteWholeFile(text_, text, &error)) << error;
    const ToolRun load = Tool({"load", text_, data_});
    ASSERT_EQ(load.code, kExitOk) << load.err;
  }
  testing::TempFolder folder_{"velt-stats-"};
  const std::string text_ = folder_ / "issue.txt";
  const std::string data_ = folder_ / "issue.OPT";
};

TEST_F(StatsTest, SummarisesASmallKnownFile) {
  // ABC has three dates but counts once, by its newest, 930326, along with GHI and MNO: 3 of 6
  // tickers. The dates 930305, 930312, 930319 and 930326 make four. The field at offset 18 fails
  // for GHI (blank) and JKL ("5 12"), the one at 72 for DEF and JKL, so a blank field counts as
  // one that does not convert.
  Load(Record("ABC   930312") + Record("ABC   930319") + Record("ABC   930326") +
       Record("DEF   930319", {{72, "  x   "}}) + Record("GHI   930326", {{18, "    "}}) +
       Record("JKL   930305", {{18, "5 12"}, {72, "abcdef"}}) + Record("MNO   930326") +
       Record("PQR   930319"));
  const ToolRun run = Tool({"stats", data_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, data_ +
                         "\n"
                         "  records: 8\n"
                         "  tickers: 6\n"
                         "  forecast dates: 930305 to 930326 (4 dates)\n"
                         "  tickers with a record of the newest date 930326: 3 of 6\n"
                         "  tickers whose newest date is 930319: 2 (DEF PQR)\n"
                         "  tickers whose newest date is 930305: 1 (JKL)\n"
                         "  fields that do not convert:\n"
                         "    PercentField1: 2 records\n"
                         "    LastField: 2 records\n");
}

TEST_F(StatsTest, AnIssueWhereEveryTickerIsCurrent) {
  // The newer record comes first in the text, so the result cannot rest on the order of the input
  // lines. With ABC current, no line of older tickers follows.
  Load(Record("ABC   930326") + Record("ABC   000105"));  // text order: 930326 is newer
  EXPECT_EQ(Tool({"stats", data_}).out, data_ +
                                            "\n"
                                            "  records: 2\n"
                                            "  tickers: 1\n"
                                            "  forecast dates: 000105 to 930326 (2 dates)\n"
                                            "  tickers with a record of the newest date 930326: "
                                            "1 of 1\n"
                                            "  fields that do not convert: none\n");
}

// A record dated by no calendar day is damaged: counted, left out, never the newest date,
// and its date is not among the forecast dates.
TEST_F(StatsTest, ARecordOfNoCalendarDateIsDamaged) {
  // Month 13, 29 February of a year that is not a leap year, and a date that is no number: three
  // damaged records. 931345 sorts after 930326 and would be the newest date if it were let in. DEF
  // and GHI have no other record, so just ABC and JKL count as tickers.
  Load(Record("ABC   930319") + Record("ABC   930326") + Record("DEF   931345") +
       Record("GHI   930229") + Record("GHI   <scri>") + Record("JKL   930101"));
  const ToolRun run = Tool({"stats", data_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, data_ +
                         "\n"
                         "  records: 3\n"
                         "  damaged records (left out): 3\n"
                         "  tickers: 2\n"
                         "  forecast dates: 930101 to 930326 (3 dates)\n"
                         "  tickers with a record of the newest date 930326: 1 of 2\n"
                         "  tickers whose newest date is 930101: 1 (JKL)\n"
                         "  fields that do not convert: none\n");
}

TEST_F(StatsTest, ALongListOfOlderTickersIsCut) {
  struct Case {
    int older;
    const char* line;
  };
  // The cases stand on both sides of the limit of ten names: 9 and 10 are listed whole, while 11
  // shows ten and "and 1 more".
  const Case kCases[] = {
      {9, "  tickers whose newest date is 930319: 9 (A B C D E F G H I)\n"},
      {10, "  tickers whose newest date is 930319: 10 (A B C D E F G H I J)\n"},
      {11, "  tickers whose newest date is 930319: 11 (A B C D E F G H I J and 1 more)\n"},
      {12, "  tickers whose newest date is 930319: 12 (A B C D E F G H I J and 2 more)\n"},
  };
  for (const Case& c : kCases) {
    std::string text = Record("ZZZ   930326");
    // One letter, five blanks and the date make the 12 characters Record needs. ZZZ alone holds
    // 930326, which makes all the lettered tickers older ones.
    for (char t = 'A'; t < 'A' + c.older; ++t) text += Record(std::string(1, t) + "     930319");
    Load(text);
    const std::string out = Tool({"stats", data_}).out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

TEST_F(StatsTest, BadFilesAndArguments) {
  EXPECT_EQ(Tool({"stats"}).code, kExitUsage);
  EXPECT_EQ(Tool({"stats", data_, data_}).code, kExitUsage);
  EXPECT_EQ(Tool({"stats", "--all", data_}).code, kExitUsage);
  // Load has not been called in this test, so data_ names a file that does not exist.
  const ToolRun missing = Tool({"stats", data_});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_NE(missing.err.find(data_), std::string::npos);
}

}  // namespace
}  // namespace velt::tool
