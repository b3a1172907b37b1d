// The console writer: every screen write and key read of the program passes through it. It
// checks for Ctrl-Break at each, reads keys and lines, and ends the program on a break or a
// console failure; the cells, the number formats and the line editor's rules are their own
// modules. It changes only the screen model; the display shows the model when the program
// waits.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/display.h"
#include "platform/screen/text_screen.h"
#include "platform/signals/exit_hooks.h"
#include "support/line_editor.h"
#include "support/screen_cells.h"
#include "support/short_string.h"

namespace velt {

// Runtime error numbers of console failures (the process exit codes).
inline constexpr int kRuntimeErrorInput = 100;      // keyboard input failed
inline constexpr int kRuntimeErrorOutput = 101;     // screen output failed
inline constexpr int kRuntimeErrorNoConsole = 102;  // no terminal to run on
inline constexpr int kBreakExitCode = 255;

class ConsoleWriter {
 public:
  ConsoleWriter(TextScreen& screen, Display& display, ProgramEnd& end);

  void ClearScreen();
  // A column outside 1 to 80 or a row outside 1 to 25 leaves the cursor where it is.
  void MoveCursor(int column, int row);
  // The text right-aligned in `width` with leading blanks; a longer text is written whole.
  void WriteText(const ShortString& text, int width = 0);
  void WriteText(std::string_view text, int width = 0);
  void WriteText(const char* text, int width = 0) { WriteText(std::string_view(text), width); }
  void WriteInteger(int32_t value, int width = 0);
  // Fixed notation with `decimals` digits after the point, rounded half away from zero on
  // the value's 18 significant digits; right-aligned in `width`.
  void WriteReal(double value, int width, int decimals);
  void EndLine();
  // One edited line from the keyboard, echoed at the cursor, cut to `capacity`.
  ShortString ReadLine(int capacity = ShortString::kMaxCapacity);
  // One key: a character, or 0 and then (at the next call) the scan code of an extended key.
  uint8_t ReadKeyCode();
  bool KeyWaiting();

  // Shows the model now (before a child program runs, and at the end of the run).
  void Flush();
  // Ends the run on a console failure: "Runtime error N at LOCATION." and exit code N.
  [[noreturn]] void RuntimeError(int number, std::string_view location);

  TextScreen& Screen() { return screen_; }

 private:
  void CheckBreak();
  [[noreturn]] void BreakEnd();
  KeyEvent WaitKey();

  TextScreen& screen_;
  Display& display_;
  ProgramEnd& end_;
  ScreenCells cells_;
  LineEditor editor_;
  int pending_scan_ = -1;
};

}  // namespace velt
