// The line editor's rules: what each key typed at a line prompt does to the line (a
// character added, the last one or all of them taken back, the previous line's characters
// brought back one or all) and what the screen echoes for it. It knows no screen: the console
// writer reads the keys and draws the echo.
#pragma once

#include <cstdint>
#include <string>

#include "support/short_string.h"

namespace velt {

// The most characters a line lets be typed.
inline constexpr int kLineInputLimit = 126;

// What the screen shows for one key: `erase` characters stepped back over and blanked, then
// the characters of `put` echoed.
struct LineEcho {
  int erase = 0;
  std::string put;
};

class LineEditor {
 public:
  // Starts an empty line; the previous line stays for Ctrl-D and Ctrl-F.
  void Start();
  // Applies the key `code` (a character, never the two parts of an extended key) to the line
  // and says in `echo` what to show. True when the key ends the line (Enter), which then
  // shows nothing. Other control keys, Ctrl-Z among them, change nothing.
  bool Key(uint8_t code, LineEcho* echo);
  // The line typed since Start, cut to `capacity`; it becomes the previous line.
  ShortString Finish(int capacity);

 private:
  ShortString line_{std::string_view(), kLineInputLimit};
  ShortString previous_;
};

}  // namespace velt
