// The terminal's keys: the bytes the terminal sends, read without waiting or waited for (until
// they come, a recorded signal arrives, or the escape delay of held bytes ends), and decoded
// into keys and breaks by the key stream with the terminal's own key strings.
#pragma once

#include <chrono>

#include "platform/keys/key_decoder.h"
#include "platform/keys/key_stream.h"

namespace velt {

class TerminalInput {
 public:
  TerminalInput() = default;
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Reads terminal `fd`, deciding held bytes after `escape_delay`.
  void Start(int fd, std::chrono::milliseconds escape_delay);
  // The key strings of this terminal's terminfo entry, for the decoder to know.
  KeySequences& TerminalKeys() { return terminal_keys_; }
  // The keys and breaks decoded so far.
  KeyStream& Keys() { return stream_; }

  // Reads what the terminal has sent, without waiting, and decides held bytes whose delay is
  // over.
  void Pump();
  // The same, at most once in kBreakCheckInterval unless bytes are held: for the break check at
  // every write.
  void PumpForBreak();
  // Waits for the terminal's next bytes, or for a signal, or for the end of the escape delay
  // when bytes are held (and then decides them), and reads what came. False when nothing was
  // read; `failed` is set when the terminal is gone.
  bool WaitForInput(bool* failed);
  // Empties what the terminal has sent and not yet been read, and the keys decoded.
  void Flush();

  // While the program writes, the terminal is read for a break at most this often: every write
  // asks, and a poll for each of a screen's many writes would cost more than drawing it.
  static constexpr auto kBreakCheckInterval = std::chrono::milliseconds(1);

 private:
  bool ReadAvailable(bool* failed);

  int fd_ = -1;
  KeySequences terminal_keys_;
  KeyStream stream_{EscapeDelayFrom(nullptr), &terminal_keys_};
  std::chrono::steady_clock::time_point last_check_;  // the latest read of the terminal
  bool checked_ = false;
};

}  // namespace velt
