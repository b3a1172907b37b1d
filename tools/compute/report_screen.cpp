// The report and not-found screens drawn on the virtual display, and their rows as text.
#include "tools/compute/report_screen.h"

#include "app/forecast_report.h"
#include "app/not_found_screen.h"

namespace velt::tool {

std::string ScreenRows(const TextScreen& screen, int first, int last) {
  const std::string picture = PictureText(screen);
  std::string rows;
  size_t start = 0;
  for (int row = 1; row <= last && start < picture.size(); ++row) {
    const size_t end = picture.find('\n', start);
    if (row >= first) rows.append(picture, start, end - start + 1);
    start = end + 1;
  }
  return rows;
}

std::string ReportScreen::Report(const ForecastRecord& record) {
  ShowReport(console_, record, kStartDampingDivisor);
  return ScreenRows(screen_, 1, kReportRows);
}

std::string ReportScreen::NotFound(const ShortString& typed) {
  ShowNotFound(console_, typed);
  return ScreenRows(screen_, 4, 8);
}

}  // namespace velt::tool
