// The one interface between the program's screen model and the outside: show the grid, read
// keys, and hear Ctrl-Break. Implemented by the terminal display (ncursesw, the real program)
// and by the virtual display (memory and a scripted key queue, for tests and printed reports).
// A display holds no rule of writing or editing; those are the console writer's.
#pragma once

#include <cstdint>

#include "platform/screen/text_screen.h"

namespace velt {

// One key press as the PC keyboard gives it: a character code, or code 0 and a scan code
// for an extended key (arrows, function keys, ...).
struct KeyEvent {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

enum class KeyRead {
  kKey,     // `key` holds the key
  kBreak,   // Ctrl-Break was pressed; the press is taken, as by TakeBreak
  kFailed,  // input failed for good (the terminal is gone, or a test's script ran out)
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the outside picture up to date with `screen`; false when output failed.
  virtual bool Show(const TextScreen& screen) = 0;
  // Waits for one key press.
  virtual KeyRead ReadKey(KeyEvent* key) = 0;
  // True when a key press is waiting to be read. Waits for no key press; bytes of one that
  // have come are waited on until they are decided (at most the escape delay).
  virtual bool KeyWaiting() = 0;
  // Drops every key press that is waiting.
  virtual void FlushKeys() = 0;
  virtual void Beep() = 0;
  // True once Ctrl-Break has been pressed and not yet taken; taking it clears it.
  virtual bool TakeBreak() = 0;
};

}  // namespace velt
