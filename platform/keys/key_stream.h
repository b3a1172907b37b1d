// The keys of a terminal as its bytes arrive: the bytes not yet decoded, the time of the last
// one, the escape delay that decides a held Esc or a cut-short sequence, and the keys and the
// break decoded so far. No clock of its own: every call is told the time, so the terminal
// display passes the steady clock's and tests pass theirs.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys/key_decoder.h"
#include "platform/screen/display.h"

namespace velt {

// The escape delay the user set in ESCDELAY (`text`, null when unset): a whole number of
// milliseconds from 0 to 10000. Anything else, and no setting, gives 25 ms.
std::chrono::milliseconds EscapeDelayFrom(const char* text);

class KeyStream {
 public:
  using Clock = std::chrono::steady_clock;

  // `terminal`, when given, holds the terminal's own key strings and outlives the stream.
  explicit KeyStream(std::chrono::milliseconds escape_delay,
                     const KeySequences* terminal = nullptr);

  // Bytes the terminal sent, read at `now`: every whole input among them is decoded at once,
  // and a beginning of a longer one is held.
  void Add(std::string_view bytes, Clock::time_point now);
  // Decides what is held once the escape delay has passed since the last byte (at `now` or
  // before it), as input that nothing more will follow: a lone Esc is the Esc key.
  void Settle(Clock::time_point now);
  // How long from `now` until Settle decides the held bytes (zero once it would); nothing
  // when no byte is held.
  std::optional<Clock::duration> TimeLeft(Clock::time_point now) const;
  bool Holding() const { return !pending_.empty(); }

  bool HasKey() const { return !keys_.empty(); }
  // The oldest key decoded and not yet taken; HasKey must be true.
  KeyEvent TakeKey();
  // True once a break came and was not yet taken; taking it clears it.
  bool TakeBreak();
  // Drops every held byte and every key not yet taken (the break stays).
  void Clear();

 private:
  void Decode(bool final);

  std::chrono::milliseconds escape_delay_;
  const KeySequences* terminal_;
  std::string pending_;
  Clock::time_point last_byte_{};
  std::deque<KeyEvent> keys_;
  bool break_pending_ = false;
};

}  // namespace velt
