// Tests of the web chart's coordinates: the plot's frame, each week's place across it and each
// price's height on the scale, worked out by hand for two weeks and for one.

#include "tools/web/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The newest week's marks, one a line, where its figures fall (the scale as above).
TEST(SvgChart, TheNewestWeekIsMarkedOnEachLine) {
  const std::string chart = Chart({Week("930319", 10, 11, 10, 12), Week("930326", 12, 13, 11, 10)});
  const char* kExpected[] = {
      "<circle class=\"last\" cx=\"543.0\" cy=\"82.7\" r=\"4\"/>",
      "<circle class=\"t1\" cx=\"543.0\" cy=\"16.0\" r=\"4\"/>",
      "<circle class=\"t2\" cx=\"543.0\" cy=\"149.3\" r=\"4\"/>",
      "<circle class=\"t3\" cx=\"543.0\" cy=\"216.0\" r=\"4\"/>",
  };
  for (const char* expected : kExpected) {
    EXPECT_NE(chart.find(expected), std::string::npos) << expected << "\n" << chart;
  }
}

// A figure that is not a number is left out of its line and of the scale; the week stays in
// the others.
TEST(SvgChart, AWeekWithoutAFigureIsLeftOutOfItsLine) {
  const std::string chart =
      Chart({Week("930319", 10, 11, 10, NAN), Week("930326", 12, 13, 11, 10)});
  EXPECT_NE(chart.find("<polyline class=\"t3\" points=\"543.0,216.0\"/>"), std::string::npos)
      << chart;
  EXPECT_NE(chart.find("<polyline class=\"last\" points=\"229.0,216.0 543.0,82.7\"/>"),
            std::string::npos)
      << chart;
}

// The text alternative says "All" when the chart shows every week, and how many of how many
// when one more week is left out.
TEST(SvgChart, TheTextSaysHowManyOfTheWeeksItShows) {
  const std::vector<WebChartWeek> weeks = {Week("930305", 12, 1, 1, 1), Week("930312", 8, 1, 1, 1),
                                           Week("930319", 15, 1, 1, 1)};
  const std::pair<size_t, std::string> kCases[] = {
      {3, "All 3 weeks, 930305 to 930319"},
      {4, "The newest 3 of 4 weeks, 930305 to 930319"},
  };
  for (const auto& [total, start] : kCases) {
    std::string chart;
    HtmlWriter out(chart);
    AppendChartFigure(out, weeks, total);
    EXPECT_NE(chart.find(start + ": the last price went from " + weeks[0].last_text + " to " +
                         weeks[2].last_text + ", lowest " + weeks[1].last_text + " (930312), " +
                         "highest " + weeks[2].last_text + " (930319)."),
              std::string::npos)
        << total << "\n"
        << chart;
  }
}

}  // namespace
}  // namespace velt::tool
