// Tests of the forecast scorer's parts: the windows' edges, what is released when (the scorer
// holds at most nine weeks of one ticker), a price at, a 32nd short of and a 32nd past its
// target, and the median counter's rounding and bounded steps either side of each edge. The
// calendar's reading of dates is tested beside it (calendar_test.cpp).
#include "tools/compute/forecast_scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hand_issue.h"

namespace velt::tool {
namespace {

// A record of `ticker` dated `date` at a last price of 50 dollars (001600 in 32nds), whose
// three horizons forecast +12 percent and +6 dollars (damped: 10 percent, 5 dollars).
ForecastRecord Record(const std::string& ticker, const std::string& date,
                      const std::string& last = "001600") {
  std::string text = ticker + std::string(6 - ticker.size(), ' ') + date + "000100" +
                     "501250125012500050005000" + "501925019250192500005000050000" + last + last +
                     last + last;
  ForecastRecord record{};
  EXPECT_TRUE(RecordFromText(text, &record)) << text;
  return record;
}

struct Collected {
  std::vector<ForecastOutcome> outcomes;
  ForecastScorer::Visit Visit() {
    return [this](const ForecastOutcome& o) { outcomes.push_back(o); };
  }
};

// The first horizon's window is 7 to 21 days, the second's 14 to 42, the third's 21 to 63.
TEST(ForecastScorer, TheWindowsIncludeBothEnds) {
  struct Case {
    const char* later_date;  // a second record; the first is dated 930301
    std::array<bool, 3> judged;
  };
  const Case kCases[] = {
      {"930307", {false, false, false}},  // 6 days
      {"930308", {true, false, false}},   // 7 days
      {"930314", {true, false, false}},   // 13 days
      {"930315", {true, true, false}},    // 14 days
      {"930321", {true, true, false}},    // 20 days
      {"930322", {true, true, true}},     // 21 days
      {"930323", {false, true, true}},    // 22 days
      {"930412", {false, true, true}},    // 42 days
      {"930413", {false, false, true}},   // 43 days
      {"930503", {false, false, true}},   // 63 days
      {"930504", {false, false, false}},  // 64 days
  };
  for (const Case& c : kCases) {
    Collected got;
    ForecastScorer scorer(got.Visit());
    scorer.Add(Record("ABC", "930301"));
    scorer.Add(Record("ABC", c.later_date));
    scorer.Finish();
    ASSERT_EQ(got.outcomes.size(), 6u) << c.later_date;
    for (size_t h = 0; h < 3; ++h) {
      EXPECT_EQ(got.outcomes[h].horizon, h);
      EXPECT_EQ(got.outcomes[h].judged, c.judged[h]) << c.later_date << " horizon " << h;
      EXPECT_FALSE(got.outcomes[3 + h].judged) << c.later_date;  // nothing after the second
    }
  }
}

// A record of ABC dated `date` at `last` dollars whose three horizons all hold `slot`.
ForecastRecord HandRecordOf(const char* date, double last, testing::HandSlot slot) {
  ForecastRecord record{};
  const std::string text = testing::HandRecordText({"ABC", date, last, {slot, slot, slot}});
  EXPECT_TRUE(RecordFromText(text, &record)) << text;
  return record;
}

// The first horizon of a forecast at 50 dollars judged by one record a week later.
TEST(ForecastScorer, ATargetIsReachedAtItOrBeyondItOnItsSide) {
  const testing::HandSlot rise = testing::kUp[0];      // +10 %, +$5: target 55
  const testing::HandSlot fall = testing::kDown[0];    // -10 %, -$5: target 45
  const testing::HandSlot level = testing::kMixed[1];  // 0 %, $0: target 50
  constexpr double k32nd = 1.0 / 32;
  struct Case {
    const char* name;
    testing::HandSlot slot;
    double later_last;
    bool reached;
    bool direction_right;
    double error_dollars;
  };
  const Case kCases[] = {
      {"rising, at the target", rise, 55, true, true, 0},
      {"rising, a 32nd short", rise, 55 - k32nd, false, true, k32nd},
      {"rising, a 32nd past", rise, 55 + k32nd, true, true, k32nd},
      {"rising, no change", rise, 50, false, false, 5},
      {"rising, a 32nd down", rise, 50 - k32nd, false, false, 5 + k32nd},
      {"falling, at the target", fall, 45, true, true, 0},
      {"falling, a 32nd short", fall, 45 + k32nd, false, true, k32nd},
      {"falling, a 32nd past", fall, 45 - k32nd, true, true, k32nd},
      {"falling, no change", fall, 50, false, false, 5},
      {"falling, a 32nd up", fall, 50 + k32nd, false, false, 5 + k32nd},
      {"level, at the target", level, 50, true, true, 0},
      {"level, a 32nd up", level, 50 + k32nd, false, false, k32nd},
      {"level, a 32nd down", level, 50 - k32nd, false, false, k32nd},
      // The direction is the percent's where the dollar change says otherwise.
      {"percent up, change down: up", {12, -6}, 51, false, true, 6},
      {"percent up, change down: down", {12, -6}, 45, true, false, 0},
      {"percent down, change up: down", {-12, 6}, 49, false, true, 6},
      {"percent down, change up: up", {-12, 6}, 55, true, false, 0},
      {"percent zero, change up: level", {0, 6}, 50, false, true, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Collected got;
    ForecastScorer scorer(got.Visit());
    scorer.Add(HandRecordOf("930301", 50, c.slot));
    scorer.Add(HandRecordOf("930308", c.later_last, c.slot));
    scorer.Finish();
    ASSERT_EQ(got.outcomes.size(), 6u);
    const ForecastOutcome& o = got.outcomes[0];
    ASSERT_TRUE(o.judged);
    EXPECT_EQ(o.target, 50 + static_cast<double>(o.change));
    EXPECT_EQ(o.target_reached, c.reached);
    EXPECT_EQ(o.direction_right, c.direction_right);
    EXPECT_EQ(o.realised_change, c.later_last - 50);
    EXPECT_EQ(o.error_dollars, c.error_dollars);
  }
}

// A price in the window that reached the target counts though a newer one in it falls back;
// the newest one still gives the direction and the errors.
TEST(ForecastScorer, ATargetOnceReachedInTheWindowStaysReached) {
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(HandRecordOf("930301", 50, testing::kUp[0]));
  scorer.Add(HandRecordOf("930308", 56, testing::kUp[0]));  // past 55
  scorer.Add(HandRecordOf("930315", 50, testing::kUp[0]));  // back where it began
  scorer.Finish();
  ASSERT_EQ(got.outcomes.size(), 9u);
  const ForecastOutcome& first = got.outcomes[0];
  EXPECT_TRUE(first.target_reached);
  EXPECT_EQ(std::string(first.realised_date.data(), 6), "930315");
  EXPECT_EQ(first.realised_last, 50.0f);
  EXPECT_FALSE(first.direction_right);
  EXPECT_EQ(first.error_dollars, 5.0);
  ScoreTally tally;
  for (const ForecastOutcome& o : got.outcomes) tally.Add(o);
  // The first horizon: 930301 (reached, direction wrong) and 930308 (falling back from 56 to
  // 50 a week later: not reached, direction wrong).
  EXPECT_EQ(tally.horizons[0].judged, 2);
  EXPECT_EQ(tally.horizons[0].not_judged, 1);
  EXPECT_EQ(tally.horizons[0].target_reached, 1);
  EXPECT_EQ(tally.horizons[0].direction_right, 0);
  EXPECT_EQ(tally.horizons[0].error_dollars.Count(), 2);
  EXPECT_EQ(tally.horizons[1].judged, 1);  // 930301 by 930315, 14 days
  EXPECT_EQ(tally.horizons[1].target_reached, 0);
}

TEST(ForecastScorer, AnotherTickersRecordsJudgeNothing) {
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(Record("ABC", "930301"));
  scorer.Add(Record("ABD", "930308"));
  scorer.Finish();
  ASSERT_EQ(got.outcomes.size(), 6u);
  for (const ForecastOutcome& outcome : got.outcomes) EXPECT_FALSE(outcome.judged);
}

TEST(ForecastScorer, ARecordIsReleasedOnceNothingLaterCanJudgeIt) {
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(Record("ABC", "930301"));
  scorer.Add(Record("ABC", "930503"));  // 63 days: still inside the third window
  EXPECT_TRUE(got.outcomes.empty());
  scorer.Add(Record("ABC", "930504", "001760"));  // 64 days after the first: it is done
  ASSERT_EQ(got.outcomes.size(), 3u);
  EXPECT_EQ(std::string(got.outcomes[2].realised_date.data(), 6), "930503");
  scorer.Add(Record("ABD", "930101"));  // a new ticker: ABC's last two are done
  EXPECT_EQ(got.outcomes.size(), 9u);
  scorer.Finish();
  EXPECT_EQ(got.outcomes.size(), 12u);
}

TEST(ForecastScorer, ADateThatIsNoCalendarDateJudgesAndIsJudgedByNothing) {
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(Record("ABC", "930228"));
  scorer.Add(Record("ABC", "930230"));  // no 30th of February: 7 days before 930308 if it were
  scorer.Add(Record("ABC", "930301"));
  scorer.Add(Record("ABC", "930308"));
  scorer.Finish();
  ASSERT_EQ(got.outcomes.size(), 12u);
  // The undated record's outcomes come at once, before those still held.
  EXPECT_EQ(std::string(got.outcomes[0].date.data(), 6), "930230");
  for (size_t h = 0; h < 3; ++h) EXPECT_FALSE(got.outcomes[h].judged);
  // 930228 is judged by 930308 (8 days), not by the undated record.
  EXPECT_EQ(std::string(got.outcomes[3].date.data(), 6), "930228");
  EXPECT_TRUE(got.outcomes[3].judged);
  EXPECT_EQ(std::string(got.outcomes[3].realised_date.data(), 6), "930308");
  EXPECT_EQ(std::string(got.outcomes[6].date.data(), 6), "930301");
  EXPECT_TRUE(got.outcomes[6].judged);
}

TEST(ForecastScorer, TheFiguresOfOneJudgedForecast) {
  // 50 dollars, forecast +10 percent and +5 dollars (target 55) in every horizon; 21 days
  // later 56 dollars (001792): realised +6, the target reached in all three windows, errors
  // of 1 dollar and 2 percent (12 against 10). The third horizon's change is 6 / 1.2f as a
  // float, exactly 5 here; its percent 12 / 1.2f is 10.
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(Record("ABC", "930301"));
  scorer.Add(Record("ABC", "930322", "001792"));
  scorer.Finish();
  ASSERT_EQ(got.outcomes.size(), 6u);
  for (size_t h = 0; h < 3; ++h) {
    const ForecastOutcome& o = got.outcomes[h];
    EXPECT_TRUE(o.judged);
    EXPECT_EQ(o.last, 50.0f);
    EXPECT_EQ(o.percent, 10);
    EXPECT_EQ(o.change, 5.0f);
    EXPECT_EQ(o.target, 55.0);
    EXPECT_EQ(o.realised_last, 56.0f);
    EXPECT_EQ(o.realised_change, 6.0);
    EXPECT_TRUE(o.direction_right);
    EXPECT_TRUE(o.target_reached);
    EXPECT_EQ(o.error_dollars, 1.0);
    ASSERT_TRUE(o.error_percent.has_value());
    EXPECT_EQ(*o.error_percent, 2.0);
  }
}

TEST(ForecastScorer, NoPercentErrorFromALastPriceOfZero) {
  Collected got;
  ForecastScorer scorer(got.Visit());
  scorer.Add(Record("ABC", "930301", "000000"));
  scorer.Add(Record("ABC", "930308", "000032"));
  scorer.Finish();
  ASSERT_TRUE(got.outcomes[0].judged);
  EXPECT_FALSE(got.outcomes[0].error_percent.has_value());
  ScoreTally tally;
  for (const ForecastOutcome& o : got.outcomes) tally.Add(o);
  EXPECT_EQ(tally.horizons[0].judged, 1);
  EXPECT_EQ(tally.horizons[0].error_dollars.Count(), 1);
  EXPECT_EQ(tally.horizons[0].error_percent.Count(), 0);
}

TEST(MedianCounter, MediansInHundredths) {
  struct Case {
    std::vector<double> values;
    std::optional<int64_t> median;
  };
  const Case kCases[] = {
      {{}, std::nullopt},
      {{3.0}, 300},
      {{7.0, 1.0, 3.0}, 300},          // the middle one, in any order
      {{2.0, 2.0, 0.0, 20.0}, 200},    // an even count: the mean of the middle two
      {{2.22, 8.0, 0.0, 37.86}, 511},  // (2.22 + 8.00) / 2 = 5.11
      {{0.01, 0.02}, 2},               // 0.015 rounds half up
      {{0.004, 0.006}, 1},             // 0.00 and 0.01: each value to the hundredth first
      {{1234.5, 1234.6}, 123500},      // above 1,000: four significant digits, 1,235
      {{999.99, 1000.0}, 100000},      // 999.995 rounded half up
      {{123456.0}, 12350000},          // 123,456 held as 123,500
      {{0.10}, 10},
      {{0.005}, 1},  // half a hundredth rounds up
      {{0.0049}, 0},
      {{0.125}, 13},  // an exact half (a 32nd is exact in binary)
      {{0.115}, 12},
      {{1.0, 2.0}, 150},
      {{1.0, 2.01}, 151},           // 1.505 rounded half up
      {{1.0, 2.0, 3.0, 4.0}, 250},  // the mean of the second and the third
      {{4.0, 1.0, 3.0, 2.0, 9.0}, 300},
      {{5.0, 5.0, 1.0, 9.0}, 500},
      {{999.99}, 99999},  // below 1,000: to the hundredth
      {{1000.0}, 100000},
      {{1000.01}, 100000},  // from 1,000 on: four significant digits
      {{1000.05}, 100000},
      {{1000.49}, 100000},
      {{1000.5}, 100100},  // half a step rounds up
      {{9999.49}, 999900},
      {{9999.5}, 1000000},
      {{10004.9}, 1000000},  // from 10,000 on: steps of 10
      {{10005.0}, 1001000},
      {{999.99, 1000.01}, 100000},  // (999.99 + 1,000) / 2 rounded half up
  };
  for (const Case& c : kCases) {
    MedianCounter counter;
    for (double value : c.values) counter.Add(value);
    EXPECT_EQ(counter.MedianHundredths(), c.median) << c.values.size();
    EXPECT_EQ(counter.Count(), static_cast<int64_t>(c.values.size()));
  }
}

}  // namespace
}  // namespace velt::tool
