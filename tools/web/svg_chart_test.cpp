// Tests of the web chart's coordinates: the plot's frame, each week's place across it and each
// price's height on the scale, worked out by hand for two weeks and for one.

#include "tools/web/svg_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velt::tool {
namespace {

WebChartWeek Week(const char* date, double last, double t1, double t2, double t3) {
  WebChartWeek week;
  week.date = date;
  week.last = last;
  week.target = {t1, t2, t3};
  week.last_text = std::to_string(last);
  for (size_t k = 0; k < 3; ++k) week.target_text[k] = std::to_string(week.target[k]);
  return week;
}

std::string Chart(const std::vector<WebChartWeek>& weeks) {
  std::string page;
  HtmlWriter out(page);
  AppendChartFigure(out, weeks, weeks.size());
  return page;
}

// The plot runs from x 72 to 700 and from y 216 (the lowest price) up to 16 (the highest).
// Two weeks on a scale of 10 to 13: each week in the middle of its half, 72 + 157 = 229 and
// 72 + 471 = 543; 12 stands two thirds up (216 - 133.3 = 82.7), 11 one third (149.3).
TEST(SvgChart, EachWeekAndPriceHasItsPlace) {
  const std::string chart = Chart({Week("930319", 10, 11, 10, 12), Week("930326", 12, 13, 11, 10)});
  const char* kExpected[] = {
      "<polyline class=\"last\" points=\"229.0,216.0 543.0,82.7\"/>",
      "<polyline class=\"t1\" points=\"229.0,149.3 543.0,16.0\"/>",
      "<polyline class=\"t2\" points=\"229.0,216.0 543.0,149.3\"/>",
      "<polyline class=\"t3\" points=\"229.0,82.7 543.0,216.0\"/>",
      // The rules of the top, the middle and the bottom of the scale, and their prices.
      "<line x1=\"72.0\" y1=\"16.0\" x2=\"700.0\" y2=\"16.0\"/>",
      "<line x1=\"72.0\" y1=\"116.0\" x2=\"700.0\" y2=\"116.0\"/>",
      "<line x1=\"72.0\" y1=\"216.0\" x2=\"700.0\" y2=\"216.0\"/>",
      "<text x=\"64.0\" y=\"20.0\" text-anchor=\"end\">13.00</text>",
      "<text x=\"64.0\" y=\"120.0\" text-anchor=\"end\">11.50</text>",
      "<text x=\"64.0\" y=\"220.0\" text-anchor=\"end\">10.00</text>",
      // The first and the last date under their weeks.
      "<text x=\"229.0\" y=\"236.0\" text-anchor=\"start\">930319</text>",
      "<text x=\"543.0\" y=\"236.0\" text-anchor=\"end\">930326</text>",
  };
  for (const char* expected : kExpected) {
    EXPECT_NE(chart.find(expected), std::string::npos) << expected << "\n" << chart;
  }
}

// One week at one price: the scale a dollar either side, the week in the middle of the plot.
TEST(SvgChart, OneWeekStandsInTheMiddle) {
  const std::string chart = Chart({Week("930326", 20, 20, 20, 20)});
  const char* kExpected[] = {
      "<polyline class=\"last\" points=\"386.0,116.0\"/>",
      "<text x=\"64.0\" y=\"20.0\" text-anchor=\"end\">21.00</text>",
      "<text x=\"64.0\" y=\"220.0\" text-anchor=\"end\">19.00</text>",
      "<text x=\"386.0\" y=\"236.0\" text-anchor=\"middle\">930326</text>",
  };
  for (const char* expected : kExpected) {
    EXPECT_NE(chart.find(expected), std::string::npos) << expected << "\n" << chart;
  }
}

}  // namespace
}  // namespace velt::tool
