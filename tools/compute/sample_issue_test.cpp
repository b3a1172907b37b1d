// Tests of the synthetic issue: the same options give the same text, ABC's newest record is
// the worked example, every ticker's newest date is 930326, every record is well formed, and
// the text is the one the generator made before it gave the records one at a time.
#include "tools/compute/sample_issue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tests/support/file_bytes.h"
#include "tests/support/record_texts.h"
#include "tests/support/sample_records.h"
#include "tests/support/temp_folder.h"
#include "tools/base/exit_codes.h"
#include "tools/commands/commands.h"
#include "tools/formats/text_records.h"
#include "tools/frame/command_line.h"
#include "tools/frame/data_tool.h"

namespace velt::tool {
namespace {

// Checks the synthetic issue both as records in memory and as the file the sample command writes
// into a temporary folder. Some tests check properties (key order, field forms, price bounds,
// dates); another pins whole texts by length and hash, so a changed order of random draws shows
// there even when the records still look plausible. Braced options are tickers, weeks and seed in
// that order, and those left out keep the defaults 800, 4 and 19930326. The date arithmetic and
// the command's option limits are tested apart from the records.
TEST(SampleIssue, SameOptionsSameRecordsOtherSeedOtherRecords) {
  const SampleOptions options{120, 5, 42};
  EXPECT_EQ(MakeSampleIssue(options), MakeSampleIssue(options));
  EXPECT_NE(MakeSampleIssue(options), MakeSampleIssue({120, 5, 43}));
}

TEST(SampleIssue, RecordsAreWellFormedAndEveryTickerEndsAtTheIssueDate) {
  const std::vector<std::string> records = MakeSampleIssue({});
  std::map<std::string, std::string> newest;  // ticker -> newest date
  std::set<std::string> keys;
  std::string previous_key;
  for (const std::string& record : records) {
    ASSERT_EQ(record.size(), 96u);
    const std::string key = record.substr(0, 12);
    // The empty starting key sorts before any real one, so the first record passes too.
    EXPECT_LT(previous_key, key);  // key order, no key twice
    previous_key = key;
    const std::string ticker = record.substr(0, 6);
    // The blank is allowed because tickers are padded to six characters.
    EXPECT_EQ(ticker.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ "), std::string::npos);
    // A ticker's first lookup creates an empty string, which is less than any date, so the maximum
    // needs no special first case.
    newest[ticker] = std::max(newest[ticker], record.substr(6, 6));
    for (const ForecastField& field : kForecastNumericFields) {
      int32_t value = 0;
      EXPECT_TRUE(ParseLong(ShortString(record.substr(static_cast<size_t>(field.offset),
                                                      static_cast<size_t>(field.width))),
                            &value))
          << key << " " << field.name;
    }
    ForecastRecord decoded{};
    ASSERT_TRUE(RecordFromText(record, &decoded));
    const ForecastValues v = DecodeForecastRecord(decoded);
    EXPECT_GT(v.last, 0.0f);
    // Equality is allowed: the generator spreads high and low outward from the last price and
    // previous close by a step that can be zero, and low stops at 1/8 dollar, which is also the
    // least price.
    EXPECT_LE(v.low, v.last);
    EXPECT_LE(v.last, v.high);
    EXPECT_LE(v.low, v.prev_close);
    EXPECT_LE(v.prev_close, v.high);
    // Bell stays within 2 * 1.7321, about 3.46, so the third slot's generated percent reaches at
    // most 17 + 6 * 3.46, which rounds to 38.
    for (int k = 0; k < 3; ++k) EXPECT_LT(std::abs(v.percent[static_cast<size_t>(k)]), 100);
  }
  EXPECT_EQ(newest.size(), 800u);
  for (const auto& [ticker, date] : newest) EXPECT_EQ(date, "930326") << ticker;
  // About one ticker in ten draws a shorter history of 1 to 4 weeks, so the count falls a little
  // under 3200. The default issue has 3086 records, which is 299342 bytes at 97 a record.
  EXPECT_GT(records.size(), 3u * 800u);  // several dates for most tickers
  EXPECT_LE(records.size(), 4u * 800u);
}

TEST(SampleIssue, AbcNewestIsTheWorkedExampleWithOlderDatesBeforeIt) {
  const std::vector<std::string> records = MakeSampleIssue({});
  std::vector<std::string> abc;
  for (const std::string& record : records) {
    // The three blanks are part of the match, so a longer ticker such as ABCD is not collected.
    if (record.compare(0, 6, "ABC   ") == 0) abc.push_back(record);
  }
  // ABC skips the draw that shortens a new listing's history, so it has all four weeks whatever
  // the seed.
  ASSERT_EQ(abc.size(), 4u);
  EXPECT_EQ(abc.back(), kSampleAbcRecord);
  EXPECT_EQ(abc[0].substr(6, 6), "930305");
  EXPECT_EQ(abc[1].substr(6, 6), "930312");
  EXPECT_EQ(abc[2].substr(6, 6), "930319");
}

TEST(SampleIssue, TheFewestTickersAndWeeks) {
  // ABC is placed before any ticker is invented, and its newest week is replaced by the fixed
  // record, so this result does not depend on the seed.
  EXPECT_EQ(MakeSampleIssue({1, 1}), std::vector<std::string>{kSampleAbcRecord});
  const std::vector<std::string> two = MakeSampleIssue({2, 1});
  ASSERT_EQ(two.size(), 2u);
  // The invented ticker may sort before or after ABC, so the example is searched for instead of
  // expected at an index.
  EXPECT_NE(std::find(two.begin(), two.end(), kSampleAbcRecord), two.end());
  for (const std::string& record : two) EXPECT_EQ(record.substr(6, 6), "930326");
  EXPECT_EQ(MakeSampleIssue({1, 3}).size(), 3u);  // ABC always has every week
}

TEST(SampleCommand, ItsCountsOneBelowAtAndOneAboveEachEnd) {
  struct Case {
    const char* option;
    const char* value;
    bool taken;
  };
  // The upper ends are kSampleMaxTickers and kSampleMaxWeeks; the largest seed tried is 2^63 - 1.
  const Case kCases[] = {
      {"--tickers", "0", false},
      {"--tickers", "1", true},
      {"--tickers", "200000", true},
      {"--tickers", "200001", false},
      {"--weeks", "0", false},
      {"--weeks", "1", true},
      {"--weeks", "520", true},
      {"--weeks", "521", false},
      {"--seed", "0", true},
      {"--seed", "-1", false},
      {"--seed", "9223372036854775807", true},
  };
  for (const Case& c : kCases) {
    ParsedCommandLine parsed;
    std::string error;
    // The command's own name is absent here because its specification is passed directly;
    // RunDataTool takes the name as its first argument.
    const std::vector<std::string> args = {"issue.txt", c.option, c.value};
    EXPECT_EQ(ParseCommandLine(kSampleCommand, args, &parsed, &error), c.taken)
        << c.option << " " << c.value << ": " << error;
  }
}

// FNV-1a, 64 bits: enough to tell one text from another.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char byte : bytes) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed, and
    // would change the hash's upper bits. The product wraps modulo 2^64, as unsigned arithmetic
    // does.
    hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
  }
  return hash;
}

// The text of these options as the generator made it when it held the whole issue and sorted
// it (its length and FNV-1a), from MakeSampleIssue and from the sample command's file: making
// the records a ticker at a time in key order changed none of them.
TEST(SampleIssue, TheTextIsTheSameAsWhenTheWholeIssueWasSorted) {
  struct Case {
    SampleOptions options;
    size_t bytes;
    uint64_t hash;
  };
  // Each size is a multiple of 97, a 96-byte record and its line end. For two tickers and three
  // weeks, 388 bytes are 4 records: ABC's three and one from a newly listed ticker.
  const Case kCases[] = {
      {{800, 4, 19930326}, 299342, 0x69045F7C1A995D31ULL},
      {{120, 5, 42}, 53544, 0xFA894941FB33E3DFULL},
      {{1, 1, 0}, 97, 0x3C71EF355570197AULL},
      {{2, 3, 5}, 388, 0xECB044A1F2E4E0B5ULL},
      {{40, 520, 1}, 1968712, 0x5C693EBC7D0799BDULL},
      {{3000, 30, 7}, 8338799, 0x7887BB7FBF4924B5ULL},
      {{20000, 2, 99}, 3782903, 0x26481AEE63A7D222ULL},
  };
  testing::TempFolder folder("velt-sample-");
  // The cases share one path, so a run must also replace what the previous one wrote, or the
  // length and hash would differ.
  const std::string path = folder / "issue.txt";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.options.tickers) + " tickers, " +
                 std::to_string(c.options.weeks) + " weeks, seed " +
                 std::to_string(c.options.seed));
    const std::string text = RecordsText(MakeSampleIssue(c.options));
    EXPECT_EQ(text.size(), c.bytes);
    EXPECT_EQ(Fnv1a(text), c.hash);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"sample",    path,
                                           "--tickers", std::to_string(c.options.tickers),
                                           "--weeks",   std::to_string(c.options.weeks),
                                           "--seed",    std::to_string(c.options.seed),
                                           "--quiet"};
    ASSERT_EQ(RunDataTool(args, out, err), kExitOk) << err.str();
    std::string bytes, error;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(Fnv1a(bytes), c.hash);
  }
}

TEST(SampleIssue, AfterTheLastRecordThereIsNoMore) {
  SampleIssue issue({3, 2, 11});
  size_t count = 0;
  for (std::string record; issue.Next(&record);) ++count;
  // Each of the three tickers has one or two weeks, which gives the bounds 3 and 6.
  EXPECT_GE(count, 3u);
  EXPECT_LE(count, 6u);
  // At the end Next returns before it touches its output, and its position stays at the end, so a
  // repeated call gives the same answer.
  for (int again = 0; again < 2; ++again) {
    std::string after = "untouched";
    EXPECT_FALSE(issue.Next(&after));
    EXPECT_EQ(after, "untouched");
  }
}

TEST(SampleIssue, WeeksBeforeFollowsTheCalendar) {
  const std::pair<int, const char*> kCases[] = {
      {0, "930326"},  {1, "930319"},  {4, "930226"},
      {12, "930101"}, {13, "921225"},  // into the year before
      {52, "920327"}, {56, "920228"},  // 1992 is a leap year: 29 February lies between
  };
  // For example, 52 weeks are 364 days, so 930326 goes back to 920327 and not to 920326.
  for (const auto& [weeks, date] : kCases) EXPECT_EQ(WeeksBefore("930326", weeks), date) << weeks;
  // The calendar of the 1900s: 1900 has no 29 February, and nothing stands before it.
  EXPECT_EQ(WeeksBefore("000307", 1), "000228");
  EXPECT_EQ(WeeksBefore("960307", 1), "960229");
  EXPECT_EQ(WeeksBefore("000108", 1), "000101");
  // One week before 7 January 1900 is 31 December 1899, which a two-digit year of the 1900s cannot
  // express, so the result is empty.
  EXPECT_EQ(WeeksBefore("000107", 1), "");
  // Even zero weeks go through the date check, so a day that does not exist gives an empty result
  // instead of coming back unchanged.
  EXPECT_EQ(WeeksBefore("000229", 0), "");
  // From dates in January and February, which the day count takes as the year before's.
  const std::pair<const char*, const char*> kFrom[] = {{"930228", "930221"},
                                                       {"930201", "930125"},
                                                       {"930105", "921229"},
                                                       {"920301", "920223"},
                                                       {"920306", "920228"}};
  for (const auto& [from, date] : kFrom) EXPECT_EQ(WeeksBefore(from, 1), date) << from;
}

TEST(SampleCommand, WritesTheTextAndTakesItsOptions) {
  testing::TempFolder folder("velt-sample-");
  const std::string text = folder / "issue.txt";
  std::ostringstream out, err;
  // The options are given both ways, with the value as the next argument and joined by an equals
  // sign.
  const std::vector<std::string> args = {"sample",    text,     "--tickers", "50",
                                         "--weeks=3", "--seed", "7"};
  ASSERT_EQ(RunDataTool(args, out, err), kExitOk) << err.str();
  std::string bytes, error;
  ASSERT_TRUE(ReadWholeFile(text, &bytes, &error));
  std::string expected;
  // The expected text is built here record by record, so a missing final line end in the file
  // would show.
  for (const std::string& record : MakeSampleIssue({50, 3, 7})) expected += record + "\n";
  EXPECT_EQ(bytes, expected);

  struct Case {
    std::vector<std::string> args;
  };
  // These cover a missing file name, counts out of range, a number with trailing letters, an
  // option without its value and an unknown option.
  const Case kUsage[] = {
      {{"sample"}},
      {{"sample", text, "--tickers", "0"}},
      {{"sample", text, "--tickers", "12x"}},
      {{"sample", text, "--weeks", "521"}},
      {{"sample", text, "--seed", "-1"}},
      {{"sample", text, "--weeks"}},
      {{"sample", text, "--colour", "red"}},
  };
  for (const Case& c : kUsage) {
    std::ostringstream o, e;
    EXPECT_EQ(RunDataTool(c.args, o, e), kExitUsage) << c.args.back();
    // The usage line is looked for in the error stream, not in the normal output.
    EXPECT_NE(e.str().find("usage: forecast-data sample"), std::string::npos);
  }
}

}  // namespace
}  // namespace velt::tool
