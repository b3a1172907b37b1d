// Tests of the price chart at its edges: a single week, a flat series (a dollar either side),
// the slot width at each count of weeks where it narrows up to the most weeks shown, the
// marker's row and glyph for a target above, below and at the price, bars filled by each
// eighth of a row, in UTF-8 and in ASCII, and the heading for the newest weeks of more. Then
// its columns: for 1 to 200 weeks no line wider than 80 columns, each week's target marker in
// its own bar's column (never in the blanks between bars), and the note under the dates of
// where the scale starts, on either side of zero.
#include "tools/compute/price_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// in the top row above the bar's third column.
TEST(PriceChart, ASingleWeek) {
  const std::vector<std::string> expected = {
      "Last price and 1-to-3-week target, week by week:",
      "    55.00 ┤  ▲",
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
      "  The price scale starts at 50.00, not at zero.",
      "  █ last price   ▲ ▼ ◆ its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(DrawPriceChart({{"930326", 50, 55}}, 1, false), expected);
}

// Every price and target 20: the scale from 19 to 21, each bar half the rows, each marker
// level with its price, over the bar's top row.
TEST(PriceChart, AFlatSeriesIsDrawnADollarEitherSide) {
  const std::vector<std::string> expected = {
      "Last price and 1-to-3-week target, week by week:",
      "    21.00 +",
      "          |",
      "          |",
      "          |",
      "          |",
      "    20.00 +##=#  ##=#  ##=#",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "          |####  ####  ####",
      "    19.00 +####  ####  ####",
      "          +------------------",
      "           930312      930326",
      "  The price scale starts at 19.00, not at zero.",
      "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)",
  };
  EXPECT_EQ(DrawPriceChart({{"930312", 20, 20}, {"930319", 20, 20}, {"930326", 20, 20}}, 3, true),
            expected);
}

// 69 columns after the labels, six to a week at most: each count where the slot narrows, its
// bar and blanks, and the marker over the bar's middle column (the right one of two).
TEST(PriceChart, SlotsNarrowAsWeeksGrowAndTheMostWeeksFitInEightyColumns) {
  struct Case {
    size_t weeks;
    size_t slot;
    const char* week;  // one week's part of the row of its (flat) price
  };
  const Case kCases[] = {
      {1, 6, "##=#  "}, {11, 6, "##=#  "},
      {12, 5, "#=#  "}, {13, 5, "#=#  "},
      {14, 4, "#=# "},  {17, 4, "#=# "},
      {18, 3, "#= "},   {23, 3, "#= "},
      {24, 2, "= "},    {kChartMostWeeks, 2, "= "},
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
// a third week at 15, the top of row 6, with its target at or about a row's edge: the
// marker over its bar's third column in the target's row, the bar below it whole.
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
  constexpr size_t kMarkerColumn = 11 + 6 + 6 + 2;  // after two slots of six, in a bar of four
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    const std::vector<std::string> lines =
        DrawPriceChart({{"930312", 10, 10}, {"930319", 20, 20}, {"930326", 15, c.target}}, 3, true);
    for (int row = 1; row <= kChartRows; ++row) {
      const std::string& line = Row(lines, row);
      const char shown = line.size() > kMarkerColumn ? line[kMarkerColumn] : ' ';
      EXPECT_EQ(shown, row == c.row ? c.marker
                       : row <= 6   ? '#'
                                    : ' ')
          << "row " << row << ": " << line;
    }
  }
  // The same in UTF-8: an up arrow above the bar, a down arrow and a diamond over it.
  const std::pair<double, const char*> kGlyphs[] = {{16, "  ▲"}, {14, "██▼█"}, {15, "██◆█"}};
  for (const auto& [target, glyph] : kGlyphs) {
    const std::vector<std::string> lines =
        DrawPriceChart({{"930312", 10, 10}, {"930319", 20, 20}, {"930326", 15, target}}, 3, false);
    const int row = target > 15 ? 7 : target < 15 ? 5 : 6;
    EXPECT_TRUE(Row(lines, row).ends_with(glyph)) << Row(lines, row);
  }
}

// Weeks at 10 and 20, then nine at 15 and 0 to 8 eighths of a dollar: row 7 holds each
// week's top, filled by that many eighths, its diamond over it (the first's, at 15, is in
// row 6); in ASCII a row is drawn from half filled on.
TEST(PriceChart, BarsAreDrawnInEighthsOfARow) {
  std::vector<ChartWeek> weeks = {{"930101", 10, 10}, {"930108", 20, 20}};
  for (int eighths = 0; eighths <= 8; ++eighths) {
    const double price = 15 + eighths / 8.0;
    weeks.push_back({"930326", price, price});
  }
  EXPECT_EQ(Row(DrawPriceChart(weeks, weeks.size(), false), 7),
            "          │      ████        ▁▁◆▁  ▂▂◆▂  ▃▃◆▃  ▄▄◆▄  ▅▅◆▅  ▆▆◆▆  ▇▇◆▇  ██◆█");
  EXPECT_EQ(Row(DrawPriceChart(weeks, weeks.size(), true), 7),
            "          |      ####          =     =     =   ##=#  ##=#  ##=#  ##=#  ##=#");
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

// The chart's columns: where every marker stands for any number of weeks, and the scale note.

// A line's cells, one a character: every glyph of the chart is one column wide.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

// The cell at `column` of a row's line; a blank past its (trimmed) end.
std::string CellAt(const std::vector<std::string>& cells, size_t column) {
  return column < cells.size() ? cells[column] : " ";
}

// Week `i` of a made-up series: prices that wander between 31 and 52, the target above the
// price, below it and at it in turn, by sizes that put it now in the bar's own top row, now
// rows away.
ChartWeek MadeWeek(size_t i) {
  const double last = 31 + static_cast<double>((i * 7) % 22) + static_cast<double>(i % 4) / 8;
  const double moves[] = {0.3, -0.3, 0, 6, -6, 0};
  return {std::to_string(100000 + i), last, last + moves[i % 6]};
}

constexpr size_t kRows = kChartRows;

enum class Mark { kUp, kDown, kLevel };

Mark MarkOf(const ChartWeek& week) {
  return week.target > week.last ? Mark::kUp : week.target < week.last ? Mark::kDown : Mark::kLevel;
}

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(PriceChartColumns, EveryMarkInItsOwnBarsColumnForAnyNumberOfWeeks) {
  struct Glyphs {
    bool ascii;
    std::string up, down, level, full;
  };
  const Glyphs kForms[] = {{false, "\u25b2", "\u25bc", "\u25c6", "\u2588"},
                           {true, "^", "v", "=", "#"}};
  const size_t kCounts[] = {1, 2, 11, 12, 13, 23, 24, kChartMostWeeks, kChartMostWeeks + 1, 200};
  for (const Glyphs& form : kForms) {
    for (size_t count : kCounts) {
      SCOPED_TRACE(std::to_string(count) + (form.ascii ? " weeks, ASCII" : " weeks, UTF-8"));
      std::vector<ChartWeek> weeks;
      for (size_t i = 0; i < count; ++i) weeks.push_back(MadeWeek(i));
      const std::vector<std::string> lines = DrawPriceChart(weeks, count, form.ascii);
      const size_t shown = std::min(count, kChartMostWeeks);
      const std::vector<ChartWeek> drawn(weeks.end() - static_cast<std::ptrdiff_t>(shown),
                                         weeks.end());
      // The title, 11 rows, the axis, the dates, the note and the legend.
      ASSERT_EQ(lines.size(), 1u + kRows + 4);
      for (const std::string& line : lines) {
        EXPECT_LE(Cells(line).size(), static_cast<size_t>(kChartWidth)) << line;
      }
      EXPECT_EQ(lines[0], count > kChartMostWeeks
                              ? "Last price and 1-to-3-week target, the newest " +
                                    std::to_string(kChartMostWeeks) + " of " +
                                    std::to_string(count) + " weeks:"
                              : std::string("Last price and 1-to-3-week target, week by week:"));

      // Row 1 (the bottom) holds every bar: one run of cells a week, blanks between.
      std::vector<std::vector<std::string>> rows;  // rows[0] is row 1, on line 11
      for (size_t row = 0; row < kRows; ++row) rows.push_back(Cells(lines[kRows - row]));
      struct Run {
        size_t first, last;
      };
      std::vector<Run> runs;
      for (size_t column = kChartLabelColumns; column < rows[0].size(); ++column) {
        if (rows[0][column] == " ") continue;
        if (!runs.empty() && runs.back().last + 1 == column) {
          runs.back().last = column;
        } else {
          runs.push_back({column, column});
        }
      }
      ASSERT_EQ(runs.size(), shown);

      // Every marker in some bar's columns, one a bar, of its own week's kind.
      std::vector<int> marks(shown, 0);
      for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = kChartLabelColumns; column < rows[row].size(); ++column) {
          const std::string& cell = rows[row][column];
          if (cell != form.up && cell != form.down && cell != form.level) continue;
          const auto run = std::find_if(runs.begin(), runs.end(), [&](const Run& r) {
            return r.first <= column && column <= r.last;
          });
          ASSERT_NE(run, runs.end())
              << "a marker in a gap: row " << row + 1 << ", column " << column << "\n"
              << lines[kRows - row];
          const size_t week = static_cast<size_t>(run - runs.begin());
          ++marks[week];
          const Mark mark = MarkOf(drawn[week]);
          EXPECT_EQ(cell, mark == Mark::kUp     ? form.up
                          : mark == Mark::kDown ? form.down
                                                : form.level)
              << "week " << week;
          // Up and at the price: nothing of the bar above it; down and at: the bar whole
          // below it.
          if (mark != Mark::kDown) {
            for (size_t above = row + 1; above < rows.size(); ++above) {
              EXPECT_EQ(CellAt(rows[above], column), " ") << "week " << week;
            }
          }
          if (mark != Mark::kUp && row > 0) {
            EXPECT_EQ(CellAt(rows[row - 1], column), form.full) << "week " << week;
          }
        }
      }
      EXPECT_EQ(marks, std::vector<int>(shown, 1));

      // The dates of the first and last week drawn, and where the scale starts.
      EXPECT_EQ(lines[kRows + 2].substr(0, kChartLabelColumns + 6),
                std::string(kChartLabelColumns, ' ') + drawn.front().date);
      EXPECT_TRUE(lines[kRows + 2].ends_with(drawn.back().date));
      double low = drawn.front().last;
      for (const ChartWeek& week : drawn) low = std::min({low, week.last, week.target});
      EXPECT_EQ(lines[kRows].substr(0, 9),
                std::string(9 - TwoDecimals(low).size(), ' ') + TwoDecimals(low));
      EXPECT_EQ(lines[kRows + 3],
                "  The price scale starts at " + TwoDecimals(low) + ", not at zero.");
    }
  }
}

// All prices and targets one: the scale a dollar either side, every bar half way up (row 6
// of 11) with its diamond on its top row, in the middle column of bars of 4, 3 and 1.
TEST(PriceChartColumns, AFlatSeries) {
  struct Case {
    size_t count;
    std::string slot_top, slot;  // a week's slot in row 6 and in rows 5 to 1
  };
  const Case kCases[] = {
      {1, "##=#  ", "####  "}, {12, "#=#  ", "###  "}, {kChartMostWeeks, "= ", "# "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    const std::vector<std::string> lines =
        DrawPriceChart(std::vector<ChartWeek>(c.count, ChartWeek{"930326", 25, 25}), c.count, true);
    std::string top, bars;
    for (size_t i = 0; i < c.count; ++i) {
      top += c.slot_top;
      bars += c.slot;
    }
    top.erase(top.find_last_not_of(' ') + 1);
    bars.erase(bars.find_last_not_of(' ') + 1);
    std::vector<std::string> expected = {"Last price and 1-to-3-week target, week by week:",
                                         "    26.00 +"};
    for (int row = 10; row >= 7; --row) expected.push_back("          |");
    expected.push_back("    25.00 +" + top);
    for (int row = 5; row >= 2; --row) expected.push_back("          |" + bars);
    expected.push_back("    24.00 +" + bars);
    // The axis under every slot; the last date ends at its end (12 and 34 slots are wider
    // than two dates).
    expected.push_back("          +" + std::string(c.slot.size() * c.count, '-'));
    expected.push_back(
        "           930326" +
        (c.count == 1 ? std::string() : std::string(c.slot.size() * c.count - 12, ' ') + "930326"));
    expected.push_back("  The price scale starts at 24.00, not at zero.");
    expected.push_back(
        "  # last price   ^ v = its 1-to-3-week target (above, below, at the price)");
    EXPECT_EQ(lines, expected);
  }
}

// The note says where the scale starts on either side of zero; "0.00" is zero.
TEST(PriceChartColumns, TheScaleNoteAroundZero) {
  struct Case {
    double last, target;
    const char* note;
  };
  const Case kCases[] = {
      {0.01, 2, "  The price scale starts at 0.01, not at zero."},
      {0.004, 2, "  The price scale starts at zero."},  // shown as 0.00
      {0, 2, "  The price scale starts at zero."},
      {1, -0.004, "  The price scale starts at zero."},  // shown as -0.00
      {1, -0.01, "  The price scale starts at -0.01, below zero."},
      {0, 0, "  The price scale starts at -1.00, below zero."},  // a dollar below the one price
  };
  for (const Case& c : kCases) {
    const std::vector<std::string> lines = DrawPriceChart({{"930326", c.last, c.target}}, 1, false);
    ASSERT_EQ(lines.size(), 1u + kRows + 4);
    EXPECT_EQ(lines[kRows + 3], c.note) << c.last << " " << c.target;
  }
}

TEST(PriceChartColumns, NoWeeksNoLines) { EXPECT_TRUE(DrawPriceChart({}, 0, false).empty()); }

}  // namespace
}  // namespace velt::tool
