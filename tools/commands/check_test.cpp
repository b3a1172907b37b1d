// Tests of check: a good file, numeric fields that do not convert (named with the record and
// the failing position), a record under another key, and a file of another layout.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/records/record_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// Each test writes a small record file into a temporary folder, runs the check command on it
// through Tool, and compares the exit code, standard output and standard error. Records start from
// one good sample and have bytes replaced at fixed offsets, so a finding can be traced to the
// bytes changed. The last two tests go another way: one edits the stored rows with SQL, the other
// runs with no file at all. Members initialise in declaration order, so the folder has to stay
// declared before the path built from it.
class CheckTest : public ::testing::Test {
 protected:
  // The layout's numbers are record length, key offset and key length. A failed ASSERT here leaves
  // only this helper, and the calling test carries on.
  void Make(const std::vector<std::string>& records, RecordFileLayout layout = {96, 0, 12}) {
    const std::vector<std::string_view> views(records.begin(), records.end());
    std::string detail;
    ASSERT_EQ(CreateRecordFile(data_, layout, views, &detail), RecordFileResult::kOk) << detail;
  }
  testing::TempFolder folder_{"velt-check-"};
  const std::string data_ = folder_ / "#_930329.OPT";
};

TEST_F(CheckTest, AGoodFilePasses) {
  Make({kSampleAbcRecord});
  const ToolRun run = Tool({"check", data_});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.out, data_ + ": 1 record, 0 with errors, 0 with warnings\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckTest, ReportsEachFieldThatDoesNotConvert) {
  std::string bad = kSampleAbcRecord;
  // All three replacements keep their field's width, so the record stays 96 bytes and the length
  // finding, which would end the checks early, does not arise.
  bad.replace(12, 6, "12 45 ");  // VolumeField: a blank between digits
  bad.replace(18, 4, "    ");    // PercentField1: all blank
  bad.replace(72, 6, "0016x0");  // LastField
  std::string good = kSampleAbcRecord;
  good.replace(0, 6, "IBM   ");
  Make({bad, good});
  const ToolRun run = Tool({"check", data_});
  EXPECT_EQ(run.code, kExitFailure);
  const std::string lead = data_ + ": record 1 (key \"ABC   930326\"): ";
  // Positions count from 1: the blank in "12 45 " is the third character, the x in "0016x0" the
  // fifth, and an all-blank field fails at 1.
  for (const std::string problem : {"VolumeField \"12 45 \" is not a number (fails at position 3)",
                                    "PercentField1 \"    \" is not a number (fails at position 1)",
                                    "LastField \"0016x0\" is not a number (fails at position 5)"}) {
    EXPECT_NE(run.err.find(lead + problem), std::string::npos) << run.err;
  }
  EXPECT_EQ(run.err.find("record 2"), std::string::npos);  // the good record has no problem
  // The summary counts records, not findings, so three bad fields in one record make 1. The
  // unreadable last price also ends the price comparison before it can warn.
  EXPECT_EQ(run.out, data_ + ": 2 records, 1 with errors, 0 with warnings\n");
}

TEST_F(CheckTest, NamesWhatAPublisherGetsWrongByTickerDateAndField) {
  // The worked example: last 50 (offset 72), high 51 (78), low 49.5 (84).
  auto with = [](size_t offset, std::string_view bytes) {
    std::string record = kSampleAbcRecord;
    // Replaces as many bytes as it is given, so the record keeps its length. Offsets 0 and 6 lie
    // within the 12-byte key, so those cases change the key too.
    record.replace(offset, bytes.size(), bytes);
    return record;
  };
  struct Case {
    const char* name;
    std::string record;
    int code;
    std::vector<std::string> findings;  // each after "record 1 (key \"KEY\"): "
  };
  // Prices are stored in 32nds of a dollar: 001640 / 32 = 51.25, 001602 / 32 = 50.0625 and 001633
  // / 32 = 51.03125. Findings are listed in the order check writes them, low against high before
  // low against last.
  const Case kCases[] = {
      {"day 30 of February",
       with(6, "930230"),
       kExitFailure,
       {"ticker \"ABC\", date 930230, field date: error: 930230 is not a calendar date (YYMMDD: "
        "day 30 of month 2)"}},
      {"month 0",
       with(6, "930026"),
       kExitFailure,
       {"ticker \"ABC\", date 930026, field date: error: 930026 is not a calendar date (YYMMDD: "
        "month 0)"}},
      {"a date of five digits after a blank, which converts",
       with(6, " 30326"),
       kExitFailure,
       {"ticker \"ABC\", date  30326, field date: error:  30326 is not a calendar date (YYMMDD: "
        "not six digits (YYMMDD))"}},
      {"a leading blank",
       with(0, " ABC  "),
       kExitFailure,
       {"ticker \" ABC\", date 930326, field ticker: error: the ticker begins with a blank"}},
      {"an inner blank",
       with(0, "AB C  "),
       kExitFailure,
       {"ticker \"AB C\", date 930326, field ticker: error: the ticker holds a blank between its "
        "characters"}},
      // A low above the high is above the last too, or the last is above the high.
      {"a low above the high",
       with(84, "001640"),
       kExitOk,
       {"ticker \"ABC\", date 930326, field low: warning: low 51.25 is above high 51",
        "ticker \"ABC\", date 930326, field low: warning: low 51.25 is above last 50"}},
      {"a low above the last only",
       with(84, "001602"),
       kExitOk,
       {"ticker \"ABC\", date 930326, field low: warning: low 50.0625 is above last 50"}},
      {"a last above the high",
       with(72, "001633"),
       kExitOk,
       {"ticker \"ABC\", date 930326, field last: warning: last 51.03125 is above high 51"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same path, so the previous case's file goes first. On the first pass
    // there is none, which remove accepts without throwing.
    std::filesystem::remove(data_);
    Make({c.record});
    const ToolRun run = Tool({"check", data_});
    EXPECT_EQ(run.code, c.code) << run.err;
    std::string expected;
    for (const std::string& finding : c.findings) {
      expected += "forecast-data check: " + data_ + ": record 1 (key \"" + c.record.substr(0, 12) +
                  "\"): " + finding + "\n";
    }
    // Compared whole, so an extra, missing or reordered finding fails the case.
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out,
              data_ + (c.code == kExitOk ? ": 1 record, 0 with errors, 1 with warnings\n"
                                         : ": 1 record, 1 with errors, 0 with warnings\n"));
  }
  // 29 February of a year divisible by four is a date; a leap day's low at its last is fine.
  std::filesystem::remove(data_);
  // The changed date gives the first record a different key from the second. 001600 is exactly the
  // last price of 50, and only a low strictly above it warns.
  Make({with(6, "920229"), with(84, "001600")});
  const ToolRun good = Tool({"check", data_});
  EXPECT_EQ(good.code, kExitOk) << good.err;
  // Warnings leave the exit code at 0, so only the empty error text shows that there were none.
  EXPECT_EQ(good.err, "");
}

TEST_F(CheckTest, AFileOfAnotherLayoutIsNotAForecastFile) {
  // Each of the three numbers of the layout off by some.
  const RecordFileLayout kLayouts[] = {{100, 0, 12}, {95, 0, 12}, {96, 0, 6}, {96, 6, 12}};
  for (const RecordFileLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.record_length);
    std::filesystem::remove(data_);
    Make({std::string(static_cast<size_t>(layout.record_length), 'x')}, layout);
    const ToolRun run = Tool({"check", data_});
    EXPECT_EQ(run.code, kExitFailure);
    // The message gives the key length before the offset, unlike the initialisers: {96, 6, 12}
    // reads as 96 bytes keyed by 12 bytes at 6.
    EXPECT_NE(
        run.err.find(": not a forecast file (file_spec gives records of " +
                     std::to_string(layout.record_length) + " bytes keyed by " +
                     std::to_string(layout.key_length) + " bytes at " +
                     std::to_string(layout.key_offset) + "; a forecast file has 96, 12 and 0)"),
        std::string::npos)
        << run.err;
  }
}

TEST_F(CheckTest, ARecordUnderAnotherKeyOrOfAnotherLengthIsReported) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  Make({kSampleAbcRecord});
  // Make takes no separate key, so mismatched rows are inserted with SQL. Padding with 84 blanks
  // brings a 12-byte start to 96 bytes, while the QQQ row stays at 12. The casts store bytes, as
  // check also reports a key that is not a BLOB.
  const std::string command =
      "sqlite3 '" + data_ +
      "' \"INSERT INTO records VALUES(CAST('ZZZ   930326' AS BLOB), "
      "CAST('YYY   930326' || printf('%84s', '') AS BLOB));"
      "INSERT INTO records VALUES(CAST('QQQ   930326' AS BLOB), CAST('QQQ   930326' AS BLOB));"
      // Its key's last byte alone differs.
      "INSERT INTO records VALUES(CAST('ZZZ   930327' AS BLOB), "
      "CAST('ZZZ   930326' || printf('%84s', '') AS BLOB));\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const ToolRun run = Tool({"check", data_});
  EXPECT_EQ(run.code, kExitFailure);
  // Records are numbered in key order, not insertion order: ABC, QQQ, then the two ZZZ rows.
  EXPECT_NE(run.err.find("record 2 (key \"QQQ   930326\"): 12 bytes; a record has 96"),
            std::string::npos)
      << run.err;
  // The blank padding also makes numeric fields fail, so the tests search for this message instead
  // of comparing the whole text.
  EXPECT_NE(run.err.find("record 3 (key \"ZZZ   930326\"): stored under another key than its "
                         "first 12 bytes \"YYY   930326\""),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("record 4 (key \"ZZZ   930327\"): stored under another key than its "
                         "first 12 bytes \"ZZZ   930326\""),
            std::string::npos)
      << run.err;
}

TEST_F(CheckTest, MissingFileAndUsage) {
  const ToolRun run = Tool({"check", data_});
  EXPECT_EQ(run.code, kExitFailure);
  EXPECT_NE(run.err.find("file not found"), std::string::npos) << run.err;
  EXPECT_EQ(Tool({"check"}).code, kExitUsage);
  // The file is still missing here, yet the result is a usage error, so arguments are judged
  // before the file is opened.
  EXPECT_EQ(Tool({"check", data_, "--deep"}).code, kExitUsage);
}

}  // namespace
}  // namespace velt::tool
