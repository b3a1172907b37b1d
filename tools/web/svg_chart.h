// The web edition's chart of one ticker: its last price week by week as a line, and each
// week's targets of the three horizons as three dashed lines, drawn as inline SVG (no image
// file, no script, styled by the page's own style sheet through classes), in a figure whose
// caption is the chart's text alternative: what the chart shows, in words and figures.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/forecast_figures.h"
#include "tools/web/html_writer.h"

namespace velt::tool {

struct WebChartWeek {
  std::string date;  // the record's date as shown (UTF-8), escaped here
  double last = 0;
  std::array<double, kReportHorizons> target{};
  // The figures as the table shows them, for the text alternative.
  std::string last_text;
  std::array<std::string, kReportHorizons> target_text;
};

// Appends <figure> with the chart of `weeks` (oldest first, at least one) of `total_weeks`
// weeks in all. The scale runs from the lowest to the highest of the prices and targets shown
// (a dollar either side when they are all one). The SVG is named by its title and described
// by the caption (ids "chart-title" and "chart-text", one chart a page).
void AppendChartFigure(HtmlWriter& out, const std::vector<WebChartWeek>& weeks, size_t total_weeks);

}  // namespace velt::tool
