// The chart's scale, bars, markers in their bars' columns, price labels, date line and the
// note of where the scale starts.
#include "tools/compute/price_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>

#include "support/real_format.h"
#include "tools/base/columns.h"

namespace velt::tool {

namespace {

constexpr int kEighths = 8;
constexpr int kLongestSlot = 6;
constexpr int kLabelWidth = kChartLabelColumns - 2;  // the price, a blank, the axis

// The glyphs of one drawing: U+2581 to U+2588 and arrows, or plain characters.
struct Glyphs {
  std::array<std::string_view, kEighths + 1> bar;  // by eighths filled, 0 to 8
  std::string_view up, down, level;
  std::string_view axis, tick, corner, rule;
  std::string_view legend;
};

constexpr Glyphs kBlockGlyphs = {
    {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"},
    "\u25b2",
    "\u25bc",
    "\u25c6",
    "\u2502",
    "\u2524",
    "\u2514",
    "\u2500",
    "\u2588 last price   \u25b2 \u25bc \u25c6 its 1-to-3-week target (above, below, at the "
    "price)"};
constexpr Glyphs kAsciiGlyphs = {{" ", " ", " ", " ", "#", "#", "#", "#", "#"},
                                 "^",
                                 "v",
                                 "=",
                                 "|",
                                 "+",
                                 "+",
                                 "-",
                                 "# last price   ^ v = its 1-to-3-week target (above, below, "
                                 "at the price)"};

std::string Repeat(std::string_view text, size_t count) {
  std::string repeated;
  for (size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

void TrimTrailingBlanks(std::string* line) {
  const size_t end = line->find_last_not_of(' ');
  line->erase(end == std::string::npos ? 0 : end + 1);
}

// The line under the dates that says where the scale starts: at the lowest label's price.
std::string ScaleNote(double low) {
  const std::string foot = FormatReal(low, 2);
  if (foot == "0.00" || foot == "-0.00") return "  The price scale starts at zero.";
  return "  The price scale starts at " + foot + (low < 0 ? ", below zero." : ", not at zero.");
}

}  // namespace

std::vector<std::string> DrawPriceChart(const std::vector<ChartWeek>& given, size_t total_weeks,
                                        bool ascii) {
  if (given.empty()) return {};
  const Glyphs& glyphs = ascii ? kAsciiGlyphs : kBlockGlyphs;
  const size_t count = std::min(given.size(), kChartMostWeeks);
  const std::span<const ChartWeek> weeks(given.end() - static_cast<std::ptrdiff_t>(count),
                                         given.end());
  total_weeks = std::max(total_weeks, given.size());
  const int slot =
      std::min(kLongestSlot, (kChartWidth - kChartLabelColumns) / static_cast<int>(count));
  const int gap = slot >= 5 ? 2 : 1;
  const int bar_columns = slot - gap;
  const int mark_column = bar_columns / 2;

  double low = weeks.front().last, high = weeks.front().last;
  for (const ChartWeek& week : weeks) {
    low = std::min({low, week.last, week.target});
    high = std::max({high, week.last, week.target});
  }
  if (high == low) {
    low -= 1;
    high += 1;
  }
  // A value's height in eighths of a row: one row at the lowest, every row at the highest.
  const auto height = [&](double value) {
    return kEighths + static_cast<int>(
                          std::lround((value - low) / (high - low) * kEighths * (kChartRows - 1)));
  };
  // The price at the top of row `row` (1 at the bottom).
  const auto label = [&](int row) {
    return low + (high - low) * static_cast<double>(row - 1) / (kChartRows - 1);
  };

  std::vector<std::string> lines;
  lines.push_back(count < total_weeks
                      ? "Last price and 1-to-3-week target, the newest " + std::to_string(count) +
                            " of " + std::to_string(total_weeks) + " weeks:"
                      : "Last price and 1-to-3-week target, week by week:");
  for (int row = kChartRows; row >= 1; --row) {
    const bool labelled = row == kChartRows || row == 1 || row == (kChartRows + 1) / 2;
    std::string line = labelled ? RightAligned(FormatReal(label(row), 2), kLabelWidth) + " " +
                                      std::string(glyphs.tick)
                                : std::string(kLabelWidth + 1, ' ') + std::string(glyphs.axis);
    for (const ChartWeek& week : weeks) {
      const int filled = std::clamp(height(week.last) - kEighths * (row - 1), 0, kEighths);
      const bool marked = (height(week.target) + kEighths - 1) / kEighths == row;
      for (int column = 0; column < bar_columns; ++column) {
        if (marked && column == mark_column) {
          line += week.target > week.last   ? glyphs.up
                  : week.target < week.last ? glyphs.down
                                            : glyphs.level;
        } else {
          line += glyphs.bar[static_cast<size_t>(filled)];
        }
      }
      line += std::string(static_cast<size_t>(gap), ' ');
    }
    TrimTrailingBlanks(&line);
    lines.push_back(line);
  }
  const size_t plot_columns = count * static_cast<size_t>(slot);
  lines.push_back(std::string(kLabelWidth + 1, ' ') + std::string(glyphs.corner) +
                  Repeat(glyphs.rule, plot_columns));
  // The first week's date under its bar, the last week's ending under the chart's end.
  std::string dates = std::string(kChartLabelColumns, ' ') + weeks.front().date;
  if (count > 1) {
    const size_t end =
        std::max(kChartLabelColumns + plot_columns, dates.size() + 1 + weeks.back().date.size());
    dates += RightAligned(weeks.back().date, end - dates.size());
  }
  lines.push_back(dates);
  lines.push_back(ScaleNote(low));
  lines.push_back("  " + std::string(glyphs.legend));
  return lines;
}

}  // namespace velt::tool
