// Tests of the report screens drawn for the data tool: the rows are the picture's own (as the
// viewer's display would show it, PictureText), for the worked example and for tickers of
// every kind of byte; and the not-found lines are the notice's five.
#include "tools/compute/report_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/forecast_report.h"
#include "app/not_found_screen.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

// Rows `first` to `last` of PictureText after `draw` on a screen of the test's own.
std::string PictureRows(const std::function<void(ConsoleWriter&)>& draw, int first, int last) {
  TextScreen screen;
  VirtualDisplay display;
  ExitHooks end;
  ConsoleWriter console(screen, display, end);
  draw(console);
  const std::string picture = PictureText(screen);
  std::string rows;
  size_t start = 0;
  for (int row = 1; row <= last; ++row) {
    const size_t stop = picture.find('\n', start);
    if (row >= first) rows.append(picture, start, stop - start + 1);
    start = stop + 1;
  }
  return rows;
}

TEST(ReportScreen, TheRowsAreThePicturesForEveryKindOfTicker) {
  const std::string kTickers[] = {"ABC   ", std::string("\0\x01\x1b\x7f\x80\xff", 6), "<&\"'> ",
                                  "\xb0\xc4\xdb\xfe  "};
  ReportScreen screen;
  for (const std::string& ticker : kTickers) {
    ForecastRecord record{};
    ASSERT_TRUE(RecordFromText(kSampleAbcRecord, &record));
    std::copy(ticker.begin(), ticker.end(), record.begin());
    const std::string expected = PictureRows(
        [&](ConsoleWriter& console) { ShowReport(console, record, kStartDampingDivisor); }, 1, 24);
    EXPECT_EQ(screen.Report(record), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 24);
  }
}

TEST(ReportScreen, TheNotFoundLinesAreTheNoticesFive) {
  ReportScreen screen;
  const ShortString typed("XYZ");
  const std::string lines = screen.NotFound(typed);
  EXPECT_EQ(lines,
            PictureRows([&](ConsoleWriter& console) { ShowNotFound(console, typed); }, 4, 8));
  EXPECT_EQ(lines.substr(0, lines.find('\n')),
            " SYMBOL: XYZ is NOT FOUND in this OPTIONABLE STOCKS data base.");
}

}  // namespace
}  // namespace velt::tool
