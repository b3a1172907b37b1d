// Tests of the price chart's columns: for 1 to 200 weeks, in UTF-8 and in ASCII, no line is
// wider than 80 columns, each week's target marker stands in its own bar's column (never in
// the blanks between bars), and the note under the dates says where the scale starts; a flat
// series; the note on either side of zero.
#include "tools/compute/price_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace velt::tool {
namespace {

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
