// Tests of a record's CSV values: the worked example both ways, dollars written exactly,
// every field's range ends, each rejected value with its column, and the records that an
// export refuses because they would not come back byte for byte.
#include "tools/formats/forecast_csv.h"

#include <gtest/gtest.h>

#include "tests/support/sample_records.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

// One valid row in the order of kCsvColumns, the base for the tests that spoil a single value. It
// holds negative percents and changes as well as fractions of a dollar, so bias and 32nds both
// matter: "-15" is stored as 4985 and "49.5" as 1584.
const std::vector<std::string> kWorkedValues = {"ABC", "930326", "12345", "12",   "-15",  "60", "0",
                                                "0",   "0",      "6",     "-6",   "10",   "0",  "0",
                                                "0",   "50",     "51",    "49.5", "49.75"};

// Each direction is compared with the fixed sample record, so an error that encoding and decoding
// shared would still show, which a plain round trip could miss.
TEST(ForecastCsv, WorkedExampleBothWays) {
  std::vector<std::string> values, problems;
  ASSERT_TRUE(CsvValuesFromRecord(kSampleAbcRecord, &values, &problems));
  EXPECT_EQ(values, kWorkedValues);
  std::string record;
  std::vector<CsvValueProblem> value_problems;
  ASSERT_TRUE(RecordFromCsvValues(kWorkedValues, &record, &value_problems));
  EXPECT_EQ(record, kSampleAbcRecord);
}

TEST(ForecastCsv, DollarsAreWrittenExactlyInTheFewestDigits) {
  // Covers zero, the smallest step on either side of it, both ends of a change (-50000 and 49999)
  // and the top of a price (999999). For 1592 the sum is 49 * 32 + 24, and 24 * 3125 = 75000 gives
  // ".75".
  const std::vector<std::pair<int64_t, std::string>> kCases = {
      {0, "0"},
      {1, "0.03125"},
      {-1, "-0.03125"},
      {16, "0.5"},
      {1600, "50"},
      {1592, "49.75"},
      {-50000, "-1562.5"},
      {49999, "1562.46875"},
      {999999, "31249.96875"},
      {-8, "-0.25"},
  };
  for (const auto& [n, text] : kCases) EXPECT_EQ(DollarsText(n), text) << n;
}

TEST(ForecastCsv, ExactTextIsTheShortestThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.0, "0"},
      {50.0, "50"},
      {-0.25, "-0.25"},
      {0.03125, "0.03125"},
      {31249.96875, "31249.96875"},
      // A float's change damped in double precision: every digit it takes to read back.
      {static_cast<double>(1.2f), "1.2000000476837158"},
      {-6.0 / static_cast<double>(1.2f), "-4.999999801317859"},
      {1e21, "1e+21"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ExactText(c.value), c.text) << c.text;
    // Reading the text back proves that no digit is missing; the comparison above proves that none
    // is superfluous.
    EXPECT_EQ(std::stod(ExactText(c.value)), c.value) << c.text;
  }
}

// The worked example's values with one replaced.
std::vector<std::string> With(size_t column, std::string value) {
  // `column` counts from 1 as in CsvValueProblem, so a case's column can be compared with the
  // reported one directly.
  std::vector<std::string> values = kWorkedValues;
  values[column - 1] = std::move(value);
  return values;
}

TEST(ForecastCsv, RangeEndsEncodeToTheFieldLimits) {
  struct Case {
    size_t column;
    std::string value;
    size_t offset;
    std::string stored;
  };
  // The offset is the field's first byte in the record, counted from 0. "+0.5" is 16 32nds plus
  // the bias of 50000, hence "50016". "0.031250" and "1.0000000" have more than five decimals and
  // pass because trailing zeros are dropped before the decimals are counted.
  const std::vector<Case> kCases = {
      {3, "0", 12, "000000"},
      {3, "999999", 12, "999999"},
      {4, "-5000", 18, "0000"},
      {9, "4999", 38, "9999"},
      {10, "-1562.5", 42, "00000"},
      {15, "1562.46875", 67, "99999"},
      {10, "+0.5", 42, "50016"},
      {16, "0", 72, "000000"},
      {19, "31249.96875", 90, "999999"},
      {16, "50.000", 72, "001600"},
      {1, "A", 0, "A     "},
      {1, "ZZ.B-1", 0, "ZZ.B-1"},
      {2, "050326", 6, "050326"},
      {1, "ABCDEF", 0, "ABCDEF"},
      {1, "A!", 0, "A!    "},
      {1, "A~", 0, "A~    "},
      {16, "0.031250", 72, "000001"},
      {16, "1.0000000", 72, "000032"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    std::string record;
    std::vector<CsvValueProblem> problems;
    // The message is printed from problems[0], which exists whenever the call fails, since each
    // failure adds a problem.
    ASSERT_TRUE(RecordFromCsvValues(With(c.column, c.value), &record, &problems))
        << problems[0].message;
    EXPECT_EQ(record.substr(c.offset, c.stored.size()), c.stored);
  }
}

TEST(ForecastCsv, EachBadValueIsNamedByItsColumn) {
  struct Case {
    size_t column;
    std::string value;
    std::string words;
  };
  // Where a range is tested, the value is the first one past the end: 5000 for a percent, 1562.5
  // for a change, 31250 for a price. "99999999999999" covers the number that parsing itself gives
  // up on.
  const std::vector<Case> kCases = {
      {1, "ABCDEFG", "longer than 6"},
      {1, "abc def", "blank between"},
      {1, "", "ticker is empty"},
      {1, "   ", "ticker is empty"},
      {1, "A\tB", "printable ASCII"},
      {2, "93032", "not six digits"},
      {2, "9303261", "not six digits"},
      {2, "93-326", "not six digits"},
      {3, "-1", "out of range (0 to 999999)"},
      {3, "1000000", "out of range"},
      {3, "12.5", "not a whole number"},
      {4, "5000", "out of range (-5000 to 4999)"},
      {5, "-5001", "out of range"},
      {6, "", "not a whole number"},
      {10, "1562.5", "out of range (-1562.5 to 1562.46875)"},
      {11, "-1562.53125", "out of range"},
      {12, "0.01", "not a whole number of 32nds"},
      {13, "1.000001", "not a whole number of 32nds"},
      {16, "31250", "out of range (0 to 31249.96875)"},
      {17, "-0.03125", "out of range"},
      {18, "1e3", "not a dollar amount"},
      {19, "", "not a dollar amount"},
      {19, "99999999999999", "out of range"},
      {16, "$50", "not a dollar amount"},
      {1, "A\x7F", "printable ASCII"},
      {4, "\t12", "has blanks around it"},
      {4, "12\t", "has blanks around it"},
      {16, "\t50", "has blanks around it"},
      {2, "93a26", "is not six digits (YYMMDD)"},
      {12, "0.015625", "not a whole number of 32nds"},  // a 64th: six decimals
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.value);
    std::string record;
    std::vector<CsvValueProblem> problems;
    ASSERT_FALSE(RecordFromCsvValues(With(c.column, c.value), &record, &problems));
    // The other 18 values are valid, so exactly one problem shows that a bad value neither hides
    // nor spoils its neighbours.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].column, static_cast<int>(c.column));
    EXPECT_NE(problems[0].message.find(c.words), std::string::npos) << problems[0].message;
    // Only five digits are a date that lost its leading zero.
    if (c.column == 2) {
      // "93a26" has five characters too but is not all digits, so it must not get the advice about
      // a dropped zero.
      EXPECT_EQ(problems[0].message.find("but five") != std::string::npos, c.value == "93032");
    }
  }
}

TEST(ForecastCsv, TickerBlanksLeadingOrBetweenButNotTrailing) {
  // Each field is given as its full six bytes, since trailing blanks are fill and must not be
  // taken for a fault.
  const std::pair<const char*, const char*> kCases[] = {
      {"ABC   ", ""},
      {"ABCDEF", ""},
      {"ABCDE ", ""},
      {"      ", ""},  // empty: named as empty elsewhere
      {" ABC  ", "begins with a blank"},
      {"     A", "begins with a blank"},
      {"A BC  ", "holds a blank between its characters"},
      {"ABCD F", "holds a blank between its characters"},
      {"A    F", "holds a blank between its characters"},
  };
  for (const auto& [field, problem] : kCases)
    EXPECT_EQ(TickerBlankProblem(field), problem) << field;
}

// Spoils the first column, the last and one between, to show that the loop goes on after a failure
// and reports in column order. Index 3 is column 4 and index 18 is column 19; "0.1" fails because
// 32 is not a multiple of 10.
TEST(ForecastCsv, EveryBadValueOfARowIsNamed) {
  std::vector<std::string> values = With(1, "A B");
  values[3] = "x";
  values[18] = "0.1";
  std::string record;
  std::vector<CsvValueProblem> problems;
  ASSERT_FALSE(RecordFromCsvValues(values, &record, &problems));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].column, 1);
  EXPECT_EQ(problems[1].column, 4);
  EXPECT_EQ(problems[2].column, 19);
}

TEST(ForecastCsv, ExportRefusesRecordsThatWouldNotComeBack) {
  struct Case {
    size_t offset;
    std::string text;
    std::string words;
  };
  // Each text overwrites its own length, so the record stays at 96 bytes and the field alone is at
  // fault. Several of these would convert as numbers; they are refused because an import would
  // write them differently, "  1600" as "001600".
  const std::vector<Case> kCases = {
      {72, "  1600", "LastField \"  1600\" converts to 1600 but is not written as 6 digits"},
      {72, "1600  ", "LastField \"1600  \" converts to 1600"},
      {18, "    ", "PercentField1 \"    \" does not convert (fails at position 1)"},
      {6, "93 326", "DateField \"93 326\" does not convert"},
      {12, "+12345", "VolumeField \"+12345\" converts to 12345"},
      {0, "abc   ", "TickerField \"abc   \": ticker \"abc\" is not upper case"},
      {0, "      ", "TickerField \"      \": ticker is empty"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string record = kSampleAbcRecord;
    record.replace(c.offset, c.text.size(), c.text);
    std::vector<std::string> values, problems;
    EXPECT_FALSE(CsvValuesFromRecord(record, &values, &problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.words), std::string::npos) << problems[0];
  }
  std::vector<std::string> values, problems;
  // All digits but one byte short, so the length alone is the reason for refusal.
  EXPECT_FALSE(CsvValuesFromRecord(std::string(95, '0'), &values, &problems));
}

// Goes from stored record to values and back, over many generated records, and demands the same
// bytes; the hand-picked cases above cannot reach as many combinations of values.
TEST(ForecastCsv, EverySampleRecordRoundTrips) {
  for (const std::string& stored : MakeSampleIssue(SampleOptions{.tickers = 60, .weeks = 6})) {
    std::vector<std::string> values, problems;
    ASSERT_TRUE(CsvValuesFromRecord(stored, &values, &problems)) << stored;
    std::string record;
    std::vector<CsvValueProblem> value_problems;
    ASSERT_TRUE(RecordFromCsvValues(values, &record, &value_problems)) << stored;
    EXPECT_EQ(record, stored);
  }
}

}  // namespace
}  // namespace velt::tool
