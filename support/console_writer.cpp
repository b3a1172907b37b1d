// The console writer: the break checked at every write and key read, the keys and lines read,
// and the two sudden ends (Ctrl-Break and console failure), over the screen's cells.
#include "support/console_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/real_format.h"

namespace velt {

ConsoleWriter::ConsoleWriter(TextScreen& screen, Display& display, ProgramEnd& end)
    : screen_(screen), display_(display), end_(end), cells_(screen, display) {}

void ConsoleWriter::CheckBreak() {
  if (display_.TakeBreak()) BreakEnd();
}

// Draws straight into the cells, since WriteText and EndLine would check for a break again. A
// failed Show here turns the end into runtime error 101, so the exit code is then not 255.
void ConsoleWriter::BreakEnd() {
  display_.FlushKeys();
  cells_.Put('^');
  cells_.Put('C');
  cells_.NextRow();
  if (!display_.Show(screen_)) RuntimeError(kRuntimeErrorOutput, "screen output");
  end_.End(kBreakExitCode);
  std::abort();  // an end never returns
}

void ConsoleWriter::RuntimeError(int number, std::string_view location) {
  std::string line =
      "Runtime error " + std::to_string(number) + " at " + std::string(location) + ".";
  for (char c : line) cells_.Put(static_cast<uint8_t>(c));
  cells_.NextRow();
  // Calls Show itself because Flush answers a failure with RuntimeError and would recurse without
  // end. The message goes to stderr only when the screen cannot show it.
  if (!display_.Show(screen_)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  end_.End(number);
  std::abort();  // an end never returns
}

void ConsoleWriter::ClearScreen() {
  CheckBreak();
  screen_.Fill(' ');
  screen_.SetCursor(1, 1);
}

void ConsoleWriter::MoveCursor(int column, int row) {
  CheckBreak();
  screen_.SetCursor(column, row);
}

void ConsoleWriter::WriteText(const ShortString& text, int width) { WriteText(text.View(), width); }

void ConsoleWriter::WriteText(std::string_view text, int width) {
  CheckBreak();
  cells_.Write(text, width);
}

void ConsoleWriter::WriteInteger(int32_t value, int width) {
  // The temporary string lives until the whole call ends, so the view into it stays valid
  // throughout WriteText.
  WriteText(std::string_view(std::to_string(value)), width);
}

void ConsoleWriter::WriteReal(double value, int width, int decimals) {
  WriteText(std::string_view(FormatReal(value, decimals)), width);
}

void ConsoleWriter::EndLine() {
  CheckBreak();
  cells_.NextRow();
}

void ConsoleWriter::Flush() {
  if (!display_.Show(screen_)) RuntimeError(kRuntimeErrorOutput, "screen output");
}

KeyEvent ConsoleWriter::WaitKey() {
  CheckBreak();
  // Writes change only the model, so a prompt must be shown before the read blocks.
  Flush();
  KeyEvent key;
  switch (display_.ReadKey(&key)) {
    case KeyRead::kKey:
      return key;
    case KeyRead::kBreak:
      // BreakEnd never returns, so control cannot fall into the next case.
      BreakEnd();
    case KeyRead::kFailed:
      break;
  }
  RuntimeError(kRuntimeErrorInput, "keyboard input");
}

uint8_t ConsoleWriter::ReadKeyCode() {
  // This path skips WaitKey, so it makes its own break check.
  if (pending_scan_ >= 0) {
    CheckBreak();
    uint8_t scan = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  KeyEvent key = WaitKey();
  // Held for the next call; -1 marks none, which leaves scan code 0 usable.
  if (key.code == 0) pending_scan_ = key.scan;
  return key.code;
}

bool ConsoleWriter::KeyWaiting() {
  CheckBreak();
  if (pending_scan_ >= 0) return true;
  bool waiting = display_.KeyWaiting();
  // Catches a break that arrived while the display was asked for keys.
  CheckBreak();
  return waiting;
}

ShortString ConsoleWriter::ReadLine(int capacity) {
  editor_.Start();
  LineEcho echo;
  for (;;) {
    const uint8_t code = ReadKeyCode();
    if (code == 0) {
      ReadKeyCode();  // an extended key's scan code; extended keys are ignored
      continue;
    }
    if (editor_.Key(code, &echo)) break;
    // Erasing comes before putting: Esc after "ABC" steps back three cells and puts nothing.
    for (int i = 0; i < echo.erase; ++i) cells_.EraseLast();
    for (char c : echo.put) cells_.Put(static_cast<uint8_t>(c));
  }
  cells_.NextRow();
  // Only the returned line is cut to `capacity`; the echo on screen stays whole.
  return editor_.Finish(capacity);
}

}  // namespace velt
