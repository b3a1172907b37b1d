// Tests of the comparison of two issues: hand-made pairs in one table (added and dropped
// tickers, stale ones, each turn and move at the edge of zero, capped percents, ties at the
// cut of the biggest moves, a damaged newest record in either issue, a ticker no typed ticker
// finds, a newest date that moves on), each issue read from its stored records in key order.

#include "tools/compute/forecast_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/hand_issue.h"

namespace velt::tool {
namespace {

// A stored record: its key and bytes, or a damaged one (a byte short).
struct Stored {
  std::string key, record;
};

// A record of `ticker` and `date` at the last price `last` (20 unless given: a limit of 54,
// so no percent here is capped), whose three percents show as `shown` once damped by 1.2.
Stored Record(const char* ticker, const char* date, std::array<int, 3> shown, double last = 20) {
  testing::HandRecord hand{ticker, date, last, {}};
  for (size_t k = 0; k < 3; ++k) hand.slots[k] = {static_cast<int>(std::lround(shown[k] * 1.2)), 0};
  const std::string text = testing::HandRecordText(hand);
  return {text.substr(0, 12), text};
}
Stored Damaged(const char* ticker, const char* date) {
  Stored stored = Record(ticker, date, {1, 1, 1});
  stored.record.pop_back();
  return stored;
}

IssueForecasts Read(std::vector<Stored> records) {
  std::sort(records.begin(), records.end(),
            [](const Stored& a, const Stored& b) { return a.key < b.key; });
  ShownForecastReader reader;
  for (const Stored& r : records) reader.Add({r.key, r.record, true});
  return reader.Finish();
}

// "turned A 1>2 7>-7 0>-9 14": the change, the ticker, each horizon's old and new percent (-
// where an issue has none) and the points.
std::string Describe(const ChangedTicker& row) {
  std::string text = std::string(ForecastChangeName(row.change)) + ' ';
  const std::string_view ticker = row.Ticker();
  text += ticker.substr(0, ticker.find_last_not_of(' ') + 1);
  for (size_t k = 0; k < 3; ++k) {
    text += ' ' + (row.in_old ? std::to_string(row.old_percent[k]) : "-") + '>' +
            (row.in_new ? std::to_string(row.new_percent[k]) : "-");
  }
  return text + ' ' + std::to_string(row.points);
}

struct Case {
  const char* name;
  std::vector<Stored> old_records, new_records;
  size_t most = 10;
  std::vector<std::string> rows;
  // added, dropped, turned, moved, unchanged, neither, old_unshowable, new_unshowable,
  // old_damaged_records, new_damaged_records
  ChangeCounts counts;
  const char* old_date = "930319";
  const char* new_date = "930326";
};

const Case kCases[] = {
    {"AddedAndDroppedWhateverTheOtherIssueHolds",
     // GONE and LATE have only an older record in NEW, NEWT and BACK in OLD; ONLY and FRESH
     // are in one issue only; OLDS is stale in both.
     {Record("BACK", "930312", {1, 1, 1}), Record("GONE", "930319", {1, 2, 3}),
      Record("KEEP", "930319", {4, 4, 4}), Record("LATE", "930319", {5, 5, 5}),
      Record("NEWT", "930312", {1, 1, 1}), Record("OLDS", "930312", {1, 1, 1}),
      Record("ONLY", "930319", {-1, -2, -3})},
     {Record("BACK", "930326", {2, 2, 2}), Record("FRESH", "930326", {3, 2, 1}),
      Record("GONE", "930319", {1, 2, 3}), Record("KEEP", "930326", {4, 4, 4}),
      Record("LATE", "930312", {5, 5, 5}), Record("NEWT", "930326", {6, 6, 6}),
      Record("OLDS", "930319", {1, 1, 1})},
     10,
     {"added BACK ->2 ->2 ->2 0", "added FRESH ->3 ->2 ->1 0", "added NEWT ->6 ->6 ->6 0",
      "dropped GONE 1>- 2>- 3>- 0", "dropped LATE 5>- 5>- 5>- 0", "dropped ONLY -1>- -2>- -3>- 0"},
     {3, 3, 0, 0, 1, 1, 0, 0, 0, 0}},
    {"TurnsAreSignChangesAcrossZeroNotToIt",
     {Record("DOWN", "930319", {1, 0, 0}), Record("FROM0", "930319", {0, 0, 5}),
      Record("TO0", "930319", {1, -1, 0}), Record("UP", "930319", {0, -1, 0}),
      Record("WIDE", "930319", {2, 3, 4})},
     {Record("DOWN", "930326", {-1, 0, 0}), Record("FROM0", "930326", {-1, 1, 5}),
      Record("TO0", "930326", {0, 0, 0}), Record("UP", "930326", {0, 1, 0}),
      Record("WIDE", "930326", {2, 3, -4})},
     10,
     {"turned DOWN 1>-1 0>0 0>0 2", "turned UP 0>0 -1>1 0>0 2", "turned WIDE 2>2 3>3 4>-4 8",
      "moved FROM0 0>-1 0>1 5>5 1", "moved TO0 1>0 -1>0 0>0 1"},
     {0, 0, 3, 2, 0, 0, 0, 0, 0, 0}},
    {"CappedPercentsCompareAsTheReportShowsThem",
     // At 100 dollars every percent is capped to 5 in magnitude: 30 and 40 both show as 5.
     {Record("CAP", "930319", {30, 30, -30}, 100), Record("SAME", "930319", {1, 2, 3})},
     {Record("CAP", "930326", {40, 5, -40}, 100), Record("SAME", "930326", {1, 2, 3})},
     10,
     {},
     {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}},
    {"TheBiggestMovesWithTiesToTheTicker",
     // Points 5, 4, 4, 4 (on a different horizon each), 3: the cut at 3 falls inside the tie.
     {Record("B4", "930319", {0, 0, 1}), Record("C3", "930319", {1, 1, 1}),
      Record("D4", "930319", {4, 0, 1}), Record("E5", "930319", {1, 1, 1}),
      Record("F4", "930319", {1, 9, 1})},
     {Record("B4", "930326", {0, 0, 5}), Record("C3", "930326", {4, 2, 1}),
      Record("D4", "930326", {8, 0, 1}), Record("E5", "930326", {6, 1, 1}),
      Record("F4", "930326", {1, 5, 1})},
     3,
     {"moved E5 1>6 1>1 1>1 5", "moved B4 0>0 0>0 1>5 4", "moved D4 4>8 0>0 1>1 4"},
     {0, 0, 0, 5, 0, 0, 0, 0, 0, 0}},
    {"EveryMoveWhenNoneIsLeftOut",
     {Record("B4", "930319", {0, 0, 1}), Record("C3", "930319", {1, 1, 1}),
      Record("D4", "930319", {4, 0, 1})},
     {Record("B4", "930326", {0, 0, 5}), Record("C3", "930326", {4, 2, 1}),
      Record("D4", "930326", {8, 0, 1})},
     0,
     {"moved B4 0>0 0>0 1>5 4", "moved D4 4>8 0>0 1>1 4", "moved C3 1>4 1>2 1>1 3"},
     {0, 0, 0, 3, 0, 0, 0, 0, 0, 0}},
    {"ADamagedNewestRecordIsNoForecast",
     // DNEW's newest record in NEW is damaged, DOLD's in OLD: the viewer shows neither; an
     // older damaged record (OK's in NEW) only counts.
     {Record("DNEW", "930319", {1, 1, 1}), Record("DOLD", "930312", {1, 1, 1}),
      Damaged("DOLD", "930319"), Record("OK", "930319", {1, 1, 1})},
     {Record("DNEW", "930319", {1, 1, 1}), Damaged("DNEW", "930326"),
      Record("DOLD", "930326", {2, 2, 2}), Damaged("OK", "930312"),
      Record("OK", "930326", {1, 1, 2})},
     10,
     {"added DOLD ->2 ->2 ->2 0", "dropped DNEW 1>- 1>- 1>- 0", "moved OK 1>1 1>1 1>2 1"},
     {1, 1, 0, 1, 0, 0, 1, 1, 1, 2}},
    {"ARecordOfNoCalendarDateIsDamaged",
     // CAL's newest record in NEW is of 931345, no day: the look-up finds it, and it is
     // damaged as top takes it; nor does it become NEW's date.
     {Record("CAL", "930319", {1, 1, 1}), Record("OK", "930319", {1, 1, 1})},
     {Record("CAL", "930326", {1, 1, 1}), Record("CAL", "931345", {1, 1, 1}),
      Record("OK", "930326", {1, 1, 1})},
     10,
     {"dropped CAL 1>- 1>- 1>- 0"},
     {0, 1, 0, 0, 1, 0, 0, 1, 0, 1}},
    {"ATickerNoTypedTickerFindsIsNoForecast",
     {Record("low", "930319", {1, 1, 1}), Record("UP", "930319", {1, 1, 1})},
     {Record("low", "930326", {1, 1, 1}), Record("UP", "930326", {1, 1, 1})},
     10,
     {},
     {0, 0, 0, 0, 1, 1, 1, 1, 0, 0}},
    {"TheNewestDateMovesOnWithALaterTicker",
     // NEW's newest date is 930402, set by ZED after AAA's 930326 was read: AAA is dropped.
     {Record("AAA", "930319", {1, 1, 1}), Record("ZED", "930319", {1, 1, 1})},
     {Record("AAA", "930326", {1, 1, 1}), Record("ZED", "930402", {1, 1, 1})},
     10,
     {"dropped AAA 1>- 1>- 1>- 0"},
     {0, 1, 0, 0, 1, 0, 0, 0, 0, 0},
     "930319",
     "930402"},
    {"TwoIssuesOfOneDate",
     {Record("AAA", "930326", {1, 1, 1}), Record("BBB", "930326", {1, 1, 1})},
     {Record("AAA", "930326", {1, 1, 1}), Record("BBB", "930326", {1, 2, 1})},
     10,
     {"moved BBB 1>1 1>2 1>1 1"},
     {0, 0, 0, 1, 1, 0, 0, 0, 0, 0},
     "930326",
     "930326"},
    {"TickersMergeInKeyOrderWithBytesAbove127",
     // In key order a byte above 127 comes after "Z": the same high ticker in both issues is
     // one ticker, unchanged, and a tie of moves goes to "Z" first.
     {Record("A", "930319", {1, 1, 1}), Record("Z", "930319", {1, 1, 1}),
      Record("\xc3", "930319", {1, 1, 1}), Record("\xc4", "930319", {1, 1, 1})},
     {Record("Z", "930326", {2, 1, 1}), Record("\xc3", "930326", {1, 1, 1}),
      Record("\xc4", "930326", {2, 1, 1})},
     10,
     {"dropped A 1>- 1>- 1>- 0", "moved Z 1>2 1>1 1>1 1", "moved \xc4 1>2 1>1 1>1 1"},
     {0, 1, 0, 2, 1, 0, 0, 0, 0, 0}},
    {"AnEmptyOldIssueAddsEveryTicker",
     {},
     {Record("AAA", "930326", {1, 1, 1})},
     10,
     {"added AAA ->1 ->1 ->1 0"},
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "",
     "930326"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CompareIssuesTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareIssuesTest, ListsAndCounts) {
  const Case& c = GetParam();
  const IssueChanges changes = CompareIssues(Read(c.old_records), Read(c.new_records), c.most);
  EXPECT_EQ(changes.old_date, c.old_date);
  EXPECT_EQ(changes.new_date, c.new_date);
  std::vector<std::string> rows;
  for (const ChangedTicker& row : changes.rows) rows.push_back(Describe(row));
  EXPECT_EQ(rows, c.rows);
  const ChangeCounts& got = changes.counts;
  const ChangeCounts& want = c.counts;
  EXPECT_EQ(got.added, want.added);
  EXPECT_EQ(got.dropped, want.dropped);
  EXPECT_EQ(got.turned, want.turned);
  EXPECT_EQ(got.moved, want.moved);
  EXPECT_EQ(got.unchanged, want.unchanged);
  EXPECT_EQ(got.neither, want.neither);
  EXPECT_EQ(got.old_unshowable, want.old_unshowable);
  EXPECT_EQ(got.new_unshowable, want.new_unshowable);
  EXPECT_EQ(got.old_damaged_records, want.old_damaged_records);
  EXPECT_EQ(got.new_damaged_records, want.new_damaged_records);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CompareIssuesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           return param_info.param.name;
                         });

// What the reader makes of each ticker: whether the viewer shows it and from which record,
// and whether the issue holds a whole record of it, one ticker after another.
TEST(ShownForecastReader, EachTickerFromItsOwnRecordsOnly) {
  struct Want {
    const char* ticker;
    bool shown, whole;
    const char* date;  // blanks when not shown
  };
  const IssueForecasts issue = Read({
      Record("AAA", "930319", {1, 1, 1}),
      Damaged("BBB", "930319"),  // after a whole ticker: a damaged one alone is not whole
      Record("CCC", "930312", {2, 2, 2}),
      Damaged("CCC", "999999"),  // at the look-up's key: the record the viewer finds
      Record("DDD", "930312", {3, 3, 3}), Damaged("DDD", "A00000"),  // beyond it: passed over
  });
  const Want kWants[] = {
      {"AAA   ", true, true, "930319"},
      {"BBB   ", false, false, "      "},
      {"CCC   ", false, true, "      "},
      {"DDD   ", true, true, "930312"},
  };
  ASSERT_EQ(issue.tickers.size(), std::size(kWants));
  for (size_t i = 0; i < std::size(kWants); ++i) {
    const ShownForecast& got = issue.tickers[i];
    const Want& want = kWants[i];
    EXPECT_EQ(got.Ticker(), want.ticker);
    EXPECT_EQ(got.shown, want.shown) << want.ticker;
    EXPECT_EQ(got.whole, want.whole) << want.ticker;
    EXPECT_EQ(got.Date(), want.date) << want.ticker;
  }
}

TEST(FindShownForecast, TheTickerItselfOrNone) {
  const IssueForecasts issue =
      Read({Record("BBB", "930319", {1, 1, 1}), Record("DDD", "930319", {1, 1, 1})});
  const std::pair<const char*, const char*> kLookUps[] = {
      {"AAA   ", nullptr},                        // before the first
      {"BBB   ", "BBB   "}, {"CCC   ", nullptr},  // between two: not the next one
      {"DDD   ", "DDD   "}, {"EEE   ", nullptr},  // past the last
  };
  for (const auto& [wanted, found] : kLookUps) {
    const ShownForecast* got = FindShownForecast(issue, wanted);
    if (found == nullptr) {
      EXPECT_EQ(got, nullptr) << wanted;
    } else {
      ASSERT_NE(got, nullptr) << wanted;
      EXPECT_EQ(got->Ticker(), found);
    }
  }
}

}  // namespace
}  // namespace velt::tool
