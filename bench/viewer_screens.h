// The viewer's screens as a benchmark reads them from the terminal model: the first and the
// second notice at their pause, the prompt, the echo of a typed ticker and a ticker's report
// complete with the cursor back after the prompt (the last thing a curses update sends).
#pragma once

#include <string>
#include <string_view>

#include "bench/terminal_model.h"

namespace velt::bench {

inline constexpr char kPressRow[] =
    " ********************** PRESS ANY KEY TO CONTINUE **********************.";
// The prompt as a row reads, its trailing blank gone; the cursor waits after that blank.
inline constexpr char kPromptRow[] = " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT):";
inline constexpr int kPromptCursorColumn = 46;

inline bool Contains(const TerminalModel& model, int row, std::string_view text) {
  return model.Row(row).find(text) != std::string::npos;
}

// The first notice screen at its pause: the banners on top, the press row on row 24.
inline bool FirstNotice(const TerminalModel& model) {
  return model.Row(24) == kPressRow && Contains(model, 3, "PRECISE, RELIABLE, FORECASTS");
}
inline bool SecondNotice(const TerminalModel& model) {
  return model.Row(24) == kPressRow && Contains(model, 7, "IMPORTANT CAVEAT");
}
inline bool AtPrompt(const TerminalModel& model) { return model.Row(25) == kPromptRow; }

// `ticker` (as typed, no blanks) echoed after the prompt.
inline bool Echoed(const TerminalModel& model, const std::string& ticker) {
  return model.Row(25) == std::string(kPromptRow) + " " + ticker;
}

// The report of `ticker` drawn whole, the prompt cleared and the cursor after it.
inline bool ReportShown(const TerminalModel& model, const std::string& ticker) {
  std::string padded = ticker;
  if (padded.size() < 6) padded.resize(6, ' ');
  return model.Row(25) == kPromptRow && model.CursorRow() == 25 &&
         model.CursorColumn() == kPromptCursorColumn && !model.Row(23).empty() &&
         model.Row(11).starts_with(" STOCK TICKER SYMBOL: " + padded + "   DATE");
}

}  // namespace velt::bench
