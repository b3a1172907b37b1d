// The key stream: bytes in, decoded as far as they go, and held bytes decided once the escape
// delay has passed since the last of them.
#include "platform/keys/key_stream.h"

#include <cerrno>
#include <cstdlib>

namespace velt {

namespace {
constexpr std::chrono::milliseconds kDefaultEscapeDelay{25};
constexpr long kLongestEscapeDelayMs = 10000;
}  // namespace

std::chrono::milliseconds EscapeDelayFrom(const char* text) {
  // The first character is tested here because strtol would skip leading blanks and accept a sign:
  // " 5" and "-1" give the default.
  if (text == nullptr || *text < '0' || *text > '9') return kDefaultEscapeDelay;
  char* end = nullptr;
  // strtol reports overflow through errno but never resets it, so an older error would otherwise
  // reject a good value.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > kLongestEscapeDelayMs) return kDefaultEscapeDelay;
  return std::chrono::milliseconds(value);
}

KeyStream::KeyStream(std::chrono::milliseconds escape_delay, const KeySequences* terminal)
    : escape_delay_(escape_delay), terminal_(terminal) {}

void KeyStream::Add(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  // Set after the empty check, so an empty call does not restart the delay.
  last_byte_ = now;
  Decode(false);
}

void KeyStream::Settle(Clock::time_point now) {
  // The same bound as TimeLeft: with a 25 ms delay, both reach the end exactly 25 ms after the
  // last byte.
  if (!pending_.empty() && now - last_byte_ >= escape_delay_) Decode(true);
}

std::optional<KeyStream::Clock::duration> KeyStream::TimeLeft(Clock::time_point now) const {
  if (pending_.empty()) return std::nullopt;
  const Clock::duration left = escape_delay_ - (now - last_byte_);
  return left > Clock::duration::zero() ? left : Clock::duration::zero();
}

KeyEvent KeyStream::TakeKey() {
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyStream::TakeBreak() {
  const bool taken = break_pending_;
  break_pending_ = false;
  return taken;
}

// last_byte_ can stay stale, since it is read only while bytes are held.
void KeyStream::Clear() {
  pending_.clear();
  keys_.clear();
}

void KeyStream::Decode(bool final) {
  size_t start = 0;
  while (start < pending_.size()) {
    const DecodeResult result =
        DecodeKey(std::string_view(pending_).substr(start), !final, terminal_);
    if (result.status == DecodeStatus::kNeedMore) break;
    if (result.status == DecodeStatus::kFound) {
      if (result.input == DecodedInput::kKey) keys_.push_back(result.key);
      if (result.input == DecodedInput::kBreak) break_pending_ = true;
    }
    // Input that is neither key nor break is skipped here without a trace.
    start += result.used;
  }
  // The undecoded rest moves to the front, where the next Add completes it: a held Esc, then "[A",
  // decodes as one key.
  pending_.erase(0, start);
}

}  // namespace velt
