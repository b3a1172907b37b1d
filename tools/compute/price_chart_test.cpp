// Tests of the price chart at its edges: a single week, a flat series (a dollar either side),
// the slot width at each count of weeks where it narrows up to the most weeks shown, the
// marker's row and glyph for a target above, below and at the price, bars filled by each
// eighth of a row, in UTF-8 and in ASCII, and the heading for the newest weeks of more.
#include "tools/compute/price_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velt::tool {
namespace {

// The line of chart row `row` (1 at the bottom).
const std::string& Row(const std::vector<std::string>& lines, int row) {
  return lines[static_cast<size_t>(kChartRows + 1 - row)];
}

// Columns of a UTF-8 line: its bytes that begin a character.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

std::string Repeat(const std::string& text, size_t count) {
  std::string repeated;
  for (size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// One week at 50 with a target of 55: the scale from 50 to 55, the bar one row, the up arrow
// in the top row.
TEST(PriceChart, ASingleWeek) {
  const std::vector<std::string> expected = {
      "Last price and 1-to-3-week target, week by week:",
      "    55.00 ┤    ▲",
      "          │",
      "          │",
      "          │",
      "          │",
      "    52.50 ┤",
      "          │",
      "          │",
      "          │",
      "          │",
      "    50.00 ┤████",
      "          └──────",
      "           930326",
      "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(DrawPriceChart({{"930326", 50, 55}}, 1, false), expected);
}

// Every price and target 20: the scale from 19 to 21, each bar half the rows, each marker
// level with its price.
TEST(PriceChart, AFlatSeriesIsDrawnADollarEitherSide) {
  const std::vector<std::string> expected = {
      "Last price and 1-to-3-week target, week by week:",
      "    21.00 +",
      "          |",
      "          |",
      "          |",
      "          |",
      "    20.00 +####= ####= ####=",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "    19.00 +####  ####  ####",
      "          +------------------",
      "           930312      930326",
      "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(DrawPriceChart({{"930312", 20, 20}, {"930319", 20, 20}, {"930326", 20, 20}}, 3, true),
            expected);
}

// 69 columns after the labels, six to a week at most: each count where the slot narrows.
TEST(PriceChart, SlotsNarrowAsWeeksGrowAndTheMostWeeksFitInEightyColumns) {
  struct Case {
    size_t weeks;
    size_t slot;
    const char* week;  // one week's part of the row of its (flat) price
  };
  const Case kCases[] = {
      {1, 6, "####= "}, {11, 6, "####= "},
      {12, 5, "###= "}, {13, 5, "###= "},
      {14, 4, "##= "},  {17, 4, "##= "},
      {18, 3, "#= "},   {23, 3, "#= "},
      {24, 2, "#="},    {kChartMostWeeks, 2, "#="},
  };
  ASSERT_EQ(kChartMostWeeks, 34u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.weeks);
    std::vector<ChartWeek> weeks(c.weeks, {"930326", 10, 10});
    weeks.front().date = "930101";
    const std::vector<std::string> ascii = DrawPriceChart(weeks, c.weeks, true);
    std::string row = "    10.00 +" + Repeat(c.week, c.weeks);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(Row(ascii, 6), row);
    const size_t end = 11 + c.weeks * c.slot;  // the column after the chart's last
    EXPECT_EQ(ascii[kChartRows + 1], "          +" + std::string(end - 11, '-'));
    EXPECT_EQ(ascii[kChartRows + 2],
              c.weeks == 1 ? "           930101"
                           : "           930101" +
                                 std::string(std::max<size_t>(end, 24) - 23, ' ') + "930326");
    for (bool plain : {true, false}) {
      for (const std::string& line : DrawPriceChart(weeks, c.weeks, plain)) {
        EXPECT_LE(Columns(line), 80u) << line;
      }
    }
  }
}

// Prices from 10 to 20 (weeks of 10 and 20 at their targets), eight eighths to a dollar;
// a third week at 15, the top of row 6, with its target at or about a row's edge.
TEST(PriceChart, TheMarkerStandsInTheRowOfItsTarget) {
  struct Case {
    double target;
    int row;
    char marker;
  };
  const Case kCases[] = {
      {15, 6, '='},     {15.125, 7, '^'}, {14.875, 6, 'v'}, {16, 7, '^'},  {16.125, 8, '^'},
      {14.125, 6, 'v'}, {14, 5, 'v'},     {10, 1, 'v'},     {20, 11, '^'}, {19.875, 11, '^'},
  };
  constexpr size_t kMarkerColumn = 11 + 6 + 6 + 4;  // after two slots of six and a bar of four
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    const std::vector<std::string> lines =
        DrawPriceChart({{"930312", 10, 10}, {"930319", 20, 20}, {"930326", 15, c.target}}, 3, true);
    for (int row = 1; row <= kChartRows; ++row) {
      const std::string& line = Row(lines, row);
      const char shown = line.size() > kMarkerColumn ? line[kMarkerColumn] : ' ';
      EXPECT_EQ(shown, row == c.row ? c.marker : ' ') << "row " << row << ": " << line;
    }
  }
  // The same in UTF-8: an up arrow, a down arrow, a diamond, each the last in its row.
  const std::pair<double, const char*> kGlyphs[] = {{16, "▲"}, {14, "▼"}, {15, "◆"}};
  for (const auto& [target, glyph] : kGlyphs) {
    const std::vector<std::string> lines =
        DrawPriceChart({{"930312", 10, 10}, {"930319", 20, 20}, {"930326", 15, target}}, 3, false);
    const int row = target > 15 ? 7 : target < 15 ? 5 : 6;
    EXPECT_TRUE(Row(lines, row).ends_with(glyph)) << Row(lines, row);
  }
}

// Weeks at 10 and 20, then nine at 15 and 0 to 8 eighths of a dollar: row 7 holds each
// week's top, filled by that many eighths; in ASCII a row is drawn from half filled on.
TEST(PriceChart, BarsAreDrawnInEighthsOfARow) {
  std::vector<ChartWeek> weeks = {{"930101", 10, 10}, {"930108", 20, 20}};
  for (int eighths = 0; eighths <= 8; ++eighths) {
    const double price = 15 + eighths / 8.0;
    weeks.push_back({"930326", price, price});
  }
  EXPECT_EQ(Row(DrawPriceChart(weeks, weeks.size(), false), 7),
            "          │      ████        ▁▁▁▁◆ ▂▂▂▂◆ ▃▃▃▃◆ ▄▄▄▄◆ ▅▅▅▅◆ ▆▆▆▆◆ ▇▇▇▇◆ ████◆");
  EXPECT_EQ(Row(DrawPriceChart(weeks, weeks.size(), true), 7),
            "          |      ####            =     =     = ####= ####= ####= ####= ####=");
}

TEST(PriceChart, TheHeadingSaysWhenOnlyTheNewestWeeksAreShown) {
  const std::vector<ChartWeek> three(3, {"930326", 10, 11});
  EXPECT_EQ(DrawPriceChart(three, 3, true)[0], "Last price and 1-to-3-week target, week by week:");
  EXPECT_EQ(DrawPriceChart(three, 4, true)[0],
            "Last price and 1-to-3-week target, the newest 3 of 4 weeks:");
  const std::vector<ChartWeek> most(kChartMostWeeks, {"930326", 10, 11});
  EXPECT_EQ(DrawPriceChart(most, kChartMostWeeks + 1, false)[0],
            "Last price and 1-to-3-week target, the newest 34 of 35 weeks:");
}

}  // namespace
}  // namespace velt::tool
