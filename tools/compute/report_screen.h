// The viewer's report and not-found screens drawn for the data tool: ShowReport and
// ShowNotFound write into a text screen through a console writer on a virtual display, as the
// viewer draws them on its terminal, and the rows come back as UTF-8 text (code page 437 to
// Unicode, trailing blanks removed). The report command and the web edition both draw here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen/text_screen.h"
#include "platform/screen/virtual_display.h"
#include "platform/signals/exit_hooks.h"
#include "store/forecast_record.h"
#include "support/console_writer.h"
#include "support/short_string.h"

namespace velt::tool {

// The report's rows: the screen's first 24 (the 25th is the prompt's, empty after a report).
inline constexpr int kReportRows = 24;

class ReportScreen {
 public:
  ReportScreen();
  ReportScreen(const ReportScreen&) = delete;
  ReportScreen& operator=(const ReportScreen&) = delete;

  // The report of `record` as the viewer draws it: rows 1 to 24, each ended by "\n".
  std::string Report(const ForecastRecord& record);
  // The not-found screen for the typed text `typed`: its five lines of notice (rows 4 to 8,
  // without the blank rows around them), each ended by "\n".
  std::string NotFound(const ShortString& typed);

 private:
  // The screen's rows `first` to `last` as UTF-8 text (as PictureText gives them), each ended
  // by "\n".
  std::string Rows(int first, int last) const;

  // Each cell value's glyph as UTF-8: up to 3 bytes and their count.
  struct Glyph {
    std::array<char, 3> bytes;
    uint8_t length;
  };
  std::array<Glyph, 256> glyphs_{};
  TextScreen screen_;
  VirtualDisplay display_;
  ExitHooks end_;  // a console end cannot happen on the virtual display; if it did, it ends here
  ConsoleWriter console_;
};

}  // namespace velt::tool
