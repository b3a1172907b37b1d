// The terminal given back on a fault signal (the kFault rule of the signal rules: BUS, SEGV, FPE,
// ILL, ABRT). The handler itself puts the terminal's modes back and, while the display holds the
// full screen, writes the text that leaves it and shows the cursor; the signal then ends the
// program as it would have, with no exit hooks run. POSIX side of the platform.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>
#include <utility>
#include <vector>

namespace velt {

// One at a time: the handler's state is process-wide, as a handler has nowhere else to look.
class FaultRestore {
 public:
  // The most bytes of the leaving text the handler writes; a longer text is cut to its last two
  // bytes (the line end that leaves the cursor at the start of a row).
  static constexpr size_t kTextCapacity = 128;

  // Installs the handlers for terminal `fd`: on a fault, `modes` are put back and, while the screen
  // is held, `leave_text` is written. The screen starts held.
  void Install(int fd, const termios& modes, std::string_view leave_text);
  // Whether the display holds the full screen (false while the terminal is handed over or after it
  // was given back, when the handler only puts the modes back).
  void SetScreenHeld(bool held);
  // Puts back the actions of before Install, and forgets the terminal.
  void Remove();

 private:
  std::vector<std::pair<int, struct sigaction>> saved_actions_;
};

}  // namespace velt
