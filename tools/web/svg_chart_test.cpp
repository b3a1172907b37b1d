// Tests of the web chart: where each line's points, the newest week's marks and the scale's
// rules fall in the drawing, a week without a figure left out of its line, a single week on a
// scale a dollar either side, and the text alternative's count of weeks at its edge.
#include "tools/web/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/console_writer.h"

namespace velt::tool {
namespace {

WebChartWeek Week(const char* date, double last, std::array<double, 3> target) {
  WebChartWeek week;
  week.date = date;
  week.last = last;
  week.target = target;
  week.last_text = ConsoleWriter::FormatReal(last, 2);
  for (size_t k = 0; k < 3; ++k) week.target_text[k] = ConsoleWriter::FormatReal(target[k], 2);
  return week;
}

std::string Chart(const std::vector<WebChartWeek>& weeks, size_t total_weeks) {
  std::string page;
  HtmlWriter out(page);
  AppendChartFigure(out, weeks, total_weeks);
  return page;
}

// Two weeks on a scale of 0 to 20: the plot runs from x 72 to 700 (a week's slot 314 wide,
// each point in its middle) and from y 216 (0) up to 16 (20), 10 a dollar.
TEST(WebChart, EachLineAndMarkWhereItsFiguresFall) {
  const std::string chart =
      Chart({Week("930305", 0, {2, 4, 6}), Week("930312", 10, {12, 14, 20})}, 2);
  const char* const kParts[] = {
      "<polyline class=\"last\" points=\"229.0,216.0 543.0,116.0\"/>",
      "<polyline class=\"t1\" points=\"229.0,196.0 543.0,96.0\"/>",
      "<polyline class=\"t2\" points=\"229.0,176.0 543.0,76.0\"/>",
      "<polyline class=\"t3\" points=\"229.0,156.0 543.0,16.0\"/>",
      "<circle class=\"last\" cx=\"543.0\" cy=\"116.0\" r=\"4\"/>",
      "<circle class=\"t1\" cx=\"543.0\" cy=\"96.0\" r=\"4\"/>",
      "<circle class=\"t2\" cx=\"543.0\" cy=\"76.0\" r=\"4\"/>",
      "<circle class=\"t3\" cx=\"543.0\" cy=\"16.0\" r=\"4\"/>",
      "<line x1=\"72.0\" y1=\"16.0\" x2=\"700.0\" y2=\"16.0\"/>\n"
      "<text x=\"64.0\" y=\"20.0\" text-anchor=\"end\">20.00</text>",
      "<line x1=\"72.0\" y1=\"116.0\" x2=\"700.0\" y2=\"116.0\"/>\n"
      "<text x=\"64.0\" y=\"120.0\" text-anchor=\"end\">10.00</text>",
      "<line x1=\"72.0\" y1=\"216.0\" x2=\"700.0\" y2=\"216.0\"/>\n"
      "<text x=\"64.0\" y=\"220.0\" text-anchor=\"end\">0.00</text>",
      "<text x=\"229.0\" y=\"236.0\" text-anchor=\"start\">930305</text>",
      "<text x=\"543.0\" y=\"236.0\" text-anchor=\"end\">930312</text>",
  };
  for (const char* part : kParts) EXPECT_NE(chart.find(part), std::string::npos) << part;
}

TEST(WebChart, AWeekWithoutAFigureIsLeftOutOfItsLine) {
  const std::string chart =
      Chart({Week("930305", 0, {2, 4, NAN}), Week("930312", 10, {12, 14, 20})}, 2);
  EXPECT_NE(chart.find("<polyline class=\"t3\" points=\"543.0,16.0\"/>"), std::string::npos);
  EXPECT_NE(chart.find("<polyline class=\"last\" points=\"229.0,216.0 543.0,116.0\"/>"),
            std::string::npos);
}

TEST(WebChart, OneWeekIsMarkedInTheMiddleOfAScaleADollarEitherSide) {
  const std::string chart = Chart({Week("930305", 10, {10, 10, 10})}, 1);
  EXPECT_NE(chart.find("<circle class=\"last\" cx=\"386.0\" cy=\"116.0\" r=\"4\"/>"),
            std::string::npos);
  EXPECT_NE(chart.find("<text x=\"64.0\" y=\"20.0\" text-anchor=\"end\">11.00</text>"),
            std::string::npos);
  EXPECT_NE(chart.find("<text x=\"386.0\" y=\"236.0\" text-anchor=\"middle\">930305</text>"),
            std::string::npos);
  EXPECT_NE(chart.find("One week, 930305: the last price 10.00."), std::string::npos);
}

TEST(WebChart, TheTextSaysHowManyOfTheWeeksItShows) {
  const std::vector<WebChartWeek> weeks = {
      Week("930305", 12, {1, 1, 1}), Week("930312", 8, {1, 1, 1}), Week("930319", 15, {1, 1, 1})};
  const std::pair<size_t, const char*> kCases[] = {
      {3, "All 3 weeks, 930305 to 930319"},
      {4, "The newest 3 of 4 weeks, 930305 to 930319"},
  };
  for (const auto& [total, start] : kCases) {
    const std::string chart = Chart(weeks, total);
    EXPECT_NE(chart.find(std::string(start) +
                         ": the last price went from 12.00 to 15.00, lowest 8.00 (930312), "
                         "highest 15.00 (930319)."),
              std::string::npos)
        << total;
  }
}

}  // namespace
}  // namespace velt::tool
