// Tests of the record's rules: the percent limit, the damping and the cap of the figures, the
// targets, the horizons' names, the look-up key of a typed ticker and a record's date.
#include "store/forecast_figures.h"

#include <gtest/gtest.h>

#include <string>

namespace velt {
namespace {

// Ticker ABC, date 930326, volume 12345, percents 12, -15, 60, changes 6.0, -6.0, 10.0,
// last 50.0, high 51.0, low 49.5, previous close 49.75; slots 4 to 6 at zero.
constexpr char kWorkedExample[] =
    "ABC   "
    "930326012345501249855060500050005000501924980850320500005000050000001600001632001584001592";

ForecastRecord Record(const std::string& text) {
  ForecastRecord record{};
  EXPECT_TRUE(RecordFromText(text, &record)) << text;
  return record;
}

// The worked example with some fields replaced: {offset, text} pairs.
std::string Edited(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string text = kWorkedExample;
  for (const auto& [offset, value] : fields) text.replace(offset, value.size(), value);
  return text;
}

TEST(PercentLimit, FallsWithThePriceAndIsFiveFromOneHundredOn) {
  const struct {
    float last;
    int32_t limit;
  } kCases[] = {
      {0.0f, 67},  {50.0f, 35}, {90.0f, 10},       {99.96875f, 4},
      {100.0f, 5}, {120.0f, 5}, {31249.96875f, 5},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(PercentLimit(c.last, kStartDampingDivisor), c.limit) << c.last;

  // Over every price from 0 to just under 100 in 32nds the limit never rises and stays
  // within 4 to 67.
  int32_t previous = 67;
  for (int n = 0; n < 3200; ++n) {
    int32_t limit = PercentLimit(static_cast<float>(n) / 32.0f, kStartDampingDivisor);
    EXPECT_LE(limit, previous) << n;
    EXPECT_GE(limit, 4) << n;
    previous = limit;
  }
}

TEST(ReportFigures, OnlyTheThreeHorizonsAreDampedAndCapped) {
  // Slots 4 to 6 hold 60 percent and changes of 10 dollars, above the limit of 35.
  std::string text = Edited({{30, "506050605060"}, {57, "503205032050320"}});
  ReportFigures figures = ComputeReportFigures(Record(text), kStartDampingDivisor);
  EXPECT_EQ(figures.percent_limit, 35);
  for (size_t k = 3; k < 6; ++k) {
    EXPECT_EQ(figures.values.percent[k], 60) << k;
    EXPECT_EQ(figures.values.change[k], 10.0f) << k;
  }
  EXPECT_EQ(figures.values.change[1], static_cast<float>(-6.0 / static_cast<double>(1.2f)));
  EXPECT_EQ(figures.values.last, 50.0f);
}

TEST(ReportFigures, NetChangeAndTargetsAreTheNumbersTheReportWrites) {
  // The worked example: last 50.0, previous close 49.75; changes 6.0 / 1.2f, -6.0 / 1.2f and
  // the capped 17.5. The targets are last plus the stored float change, as written.
  const ReportFigures figures = ComputeReportFigures(Record(kWorkedExample), kStartDampingDivisor);
  EXPECT_EQ(figures.net_change, 0.25);
  EXPECT_EQ(figures.target[0], 50.0 + static_cast<double>(figures.values.change[0]));
  EXPECT_EQ(figures.target[0], 55.0);
  EXPECT_EQ(figures.target[1], 45.0);
  EXPECT_EQ(figures.target[2], 67.5);
}

TEST(LookUpKey, IsTheFirstSixCharactersBlankFilledThenNines) {
  const struct {
    const char* typed;
    const char* key;
  } kCases[] = {
      // Shorter than 6: blanks up to 6.
      {"", "      999999"},
      {"A", "A     999999"},
      {"ABCDE", "ABCDE 999999"},
      // 6 and more: the first 6 only.
      {"ABCDEF", "ABCDEF999999"},
      {"ABCDEFG", "ABCDEF999999"},
      // Taken as given: no case or blanks changed.
      {"ab c", "ab c  999999"},
  };
  for (const auto& c : kCases) {
    const TickerKey key = LookUpKey(c.typed);
    EXPECT_EQ(std::string(key.begin(), key.end()), c.key) << c.typed;
  }
}

TEST(ForecastDateText, IsTheSixBytesAfterTheTicker) {
  EXPECT_EQ(ForecastDateText(Record(kWorkedExample)), "930326");
  EXPECT_EQ(ForecastDateText(std::string_view(kWorkedExample)), "930326");
  EXPECT_EQ(ForecastDateText(std::string_view("XYZ   991231")), "991231");  // a key alone
  EXPECT_EQ(ForecastDateText(Record(Edited({{5, "X0503"}}))), "050326");
}

TEST(Horizons, EachNameSaysItsWindow) {
  for (const Horizon& h : kHorizons) {
    const std::string first = std::to_string(h.first_week), last = std::to_string(h.last_week);
    EXPECT_EQ(h.weeks, first + " to " + last);
    EXPECT_EQ(h.name, first + "-" + last);
    EXPECT_LT(h.first_week, h.last_week) << h.name;
  }
  EXPECT_EQ(kHorizons[0].weeks, "1 to 3");
  EXPECT_EQ(kHorizons[2].weeks, "3 to 9");
}

}  // namespace
}  // namespace velt
