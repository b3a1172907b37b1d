// The history command's chart: one ticker's last price week by week as bars, each week's
// 1-to-3-week target marked in its own bar's column, in at most 80 columns of UTF-8 block
// characters (or of plain ASCII), with a note that the price scale does not start at zero.
// Pure: weeks in, lines of text out.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velt::tool {

struct ChartWeek {
  std::string date;  // as it is to be printed (six characters for a well-formed date)
  double last = 0;
  double target = 0;  // the 1-to-3-week target
};

inline constexpr int kChartRows = 11;          // rows of bars
inline constexpr int kChartLabelColumns = 11;  // the price labels and the axis
inline constexpr int kChartWidth = 80;
// The most weeks the chart shows (the newest ones): two columns each at least, a bar of one
// and a blank.
inline constexpr size_t kChartMostWeeks = (kChartWidth - kChartLabelColumns) / 2;

// The chart's lines (without line ends, trailing blanks removed) for `weeks`, oldest first
// (none: no lines), of `total_weeks` in all; of more than kChartMostWeeks, the newest that
// many are drawn. For prices and targets that a record can give (their labels at most 9
// characters) no line is wider than kChartWidth columns.
//
// Each week has a slot of two to six columns: a bar of the last price one to four columns
// wide, then one or two blanks. The scale runs from the lowest to the highest of the prices
// and targets shown (a dollar either side when they are all one), the lowest a bar of one
// row, the highest of all rows, in eighths of a row; a line under the dates says where it
// starts. The target's marker stands in its week's bar's middle column (the right one of
// two), in the row of the target's height, above the bar or drawn over it: an up arrow for
// a target above the week's price, a down arrow below, a diamond at it; in ASCII "#" bars
// rounded to whole rows and "^", "v", "=".
std::vector<std::string> DrawPriceChart(const std::vector<ChartWeek>& weeks, size_t total_weeks,
                                        bool ascii);

}  // namespace velt::tool
