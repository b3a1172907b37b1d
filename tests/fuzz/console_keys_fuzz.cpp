// Fuzz target: the console writer and its line editor on arbitrary key sequences. Each byte is
// a key (00h followed by a byte is an extended key); lines are read until the keys run out.
// The grid stays 80 x 25, the cursor in range, and no line exceeds 126 characters.
#include <cstdint>
#include <cstdlib>

#include "platform/screen/virtual_display.h"
#include "support/console_writer.h"

namespace {

struct Ended {};

class FuzzEnd : public velt::ProgramEnd {
 public:
  [[noreturn]] void End(int) override { throw Ended{}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velt::TextScreen screen;
  velt::VirtualDisplay display;
  FuzzEnd end;
  velt::ConsoleWriter console(screen, display, end);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      display.PushExtended(data[++i]);
    } else if (data[i] == 0x03) {
      display.PushBreak();
    } else {
      display.PushKey(data[i]);
    }
  }
  if (size > 0) console.MoveCursor(1 + data[0] % 80, 1 + data[size - 1] % 25);
  try {
    for (;;) {
      velt::ShortString line = console.ReadLine(255);
      if (line.Length() > velt::kLineInputLimit) std::abort();
      console.WriteText(line);
      console.EndLine();
    }
  } catch (const Ended&) {
  }
  if (screen.CursorColumn() < 1 || screen.CursorColumn() > 80) std::abort();
  if (screen.CursorRow() < 1 || screen.CursorRow() > 25) std::abort();
  for (int row = 1; row <= 25; ++row) {
    if (screen.Row(row).size() != 80) std::abort();
  }
  return 0;
}
