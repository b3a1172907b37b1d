// What an outside program wrote, put on the viewer's screen as the DOS console showed a
// program's output: through the console writer, so nothing of it reaches the terminal as a
// command. Tabs, carriage returns, backspaces, bells and line feeds act; every other byte is
// the code page 437 glyph of its code.
#pragma once

#include <string_view>

#include "support/console_writer.h"

namespace velt {

// Columns between tab stops: a tab moves to the next column after a multiple of eight.
inline constexpr int kTabWidth = 8;

// A tab writes blanks up to the next tab stop (wrapping at column 80 as any text does), a
// carriage return goes to column 1, a backspace one column back, a bell beeps, a line feed
// ends the line (column 1 of the next row, scrolling at row 25).
void WriteProgramOutput(ConsoleWriter& console, std::string_view output);

}  // namespace velt
