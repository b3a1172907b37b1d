// The report and not-found screens drawn on the virtual display, and their rows as text.
#include "tools/compute/report_screen.h"

#include "app/forecast_report.h"
#include "app/not_found_screen.h"
#include "platform/screen/cp437.h"

namespace velt::tool {

ReportScreen::ReportScreen() : console_(screen_, display_, end_) {
  for (size_t code = 0; code < glyphs_.size(); ++code) {
    const std::string glyph = Cp437ToUtf8(static_cast<uint8_t>(code));
    std::copy(glyph.begin(), glyph.end(), glyphs_[code].bytes.begin());
    glyphs_[code].length = static_cast<uint8_t>(glyph.size());
  }
}

std::string ReportScreen::Rows(int first, int last) const {
  // At most three bytes a cell and a line end a row.
  std::array<char, ((size_t{kScreenColumns} * 3) + 1) * kScreenRows> text;
  size_t length = 0;
  for (int row = first; row <= last; ++row) {
    std::string_view cells = screen_.Row(row);
    const size_t end = cells.find_last_not_of(' ');
    cells = end == std::string_view::npos ? std::string_view() : cells.substr(0, end + 1);
    for (const char cell : cells) {
      const Glyph& glyph = glyphs_[static_cast<uint8_t>(cell)];
      for (uint8_t i = 0; i < glyph.length; ++i) text[length++] = glyph.bytes[i];
    }
    text[length++] = '\n';
  }
  return std::string(text.data(), length);
}

std::string ReportScreen::Report(const ForecastRecord& record) {
  ShowReport(console_, record, kStartDampingDivisor);
  return Rows(1, kReportRows);
}

std::string ReportScreen::NotFound(const ShortString& typed) {
  ShowNotFound(console_, typed);
  return Rows(4, 8);
}

}  // namespace velt::tool
