// Fuzz target: the terminal's input decoder on arbitrary byte streams (escape sequences cut
// short, invalid UTF-8, long pastes), decoded as the terminal display does: while bytes are
// waiting more may come, and what is left at the end is decoded as all there is. Only whole
// key events come out, every byte is taken exactly once, and the keys fed to the line editor
// never give a line over 126 characters.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keys/key_decoder.h"
#include "platform/screen/virtual_display.h"
#include "support/console_writer.h"

namespace {

struct Ended {};

class FuzzEnd : public velt::ProgramEnd {
 public:
  [[noreturn]] void End(int) override { throw Ended{}; }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The scan codes of the extended keys that terminals send, and of the Alt combinations (with
// a character, a Ctrl key, Backspace, an arrow or editing key, a function key or Shift-Tab).
bool KnownScan(uint8_t scan) {
  namespace s = velt::scan;
  if (scan >= s::kF1 && scan <= s::kF10) return true;
  if ((scan >= 0x68 && scan <= 0x71) || scan == 0x8B || scan == 0x8C ||
      (scan >= 0x97 && scan <= 0xA3 && scan != 0x9A && scan != 0x9C && scan != 0x9E)) {
    return true;
  }
  for (uint8_t known : {s::kCtrl2, s::kAltBackspace, s::kShiftTab, s::kAltTab}) {
    if (scan == known) return true;
  }
  if ((scan >= 0x10 && scan <= 0x1B) || (scan >= 0x1E && scan <= 0x29) ||
      (scan >= 0x2B && scan <= 0x35) || (scan >= 0x78 && scan <= 0x83) ||
      scan == s::kKeypadCenter) {
    return true;
  }
  for (uint8_t known : {s::kHome, s::kUp, s::kPageUp, s::kLeft, s::kRight, s::kEnd, s::kDown,
                        s::kPageDown, s::kInsert, s::kDelete, s::kF11, s::kF12}) {
    if (scan == known) return true;
  }
  return false;
}

void CheckResult(const velt::DecodeResult& result, size_t available, bool more_may_come) {
  switch (result.status) {
    case velt::DecodeStatus::kNeedMore:
      Check(more_may_come && result.used == 0);
      return;
    case velt::DecodeStatus::kNotKey:
      Check(result.used == 1 && result.input == velt::DecodedInput::kNothing);
      return;
    case velt::DecodeStatus::kFound:
      Check(result.used >= 1 && result.used <= available);
      if (result.input == velt::DecodedInput::kKey) {
        // A character, or 0 and the scan code of a key the decoder knows.
        if (result.key.code == 0) {
          Check(KnownScan(result.key.scan));
        } else {
          Check(result.key.scan == 0);
        }
      }
      return;
  }
  Check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  velt::VirtualDisplay display;
  size_t at = 0;
  while (at < stream.size()) {
    const std::string_view rest = stream.substr(at);
    velt::DecodeResult result = velt::DecodeKey(rest, true);
    CheckResult(result, rest.size(), true);
    if (result.status == velt::DecodeStatus::kNeedMore) {
      // Nothing more arrives: the escape delay has passed.
      result = velt::DecodeKey(rest, false);
      CheckResult(result, rest.size(), false);
    } else if (result.status == velt::DecodeStatus::kFound) {
      // A whole input needs none of the bytes after it.
      const velt::DecodeResult alone = velt::DecodeKey(rest.substr(0, result.used), false);
      Check(alone.status == result.status && alone.used == result.used &&
            alone.input == result.input && alone.key == result.key);
    }
    at += result.used;
    if (result.status != velt::DecodeStatus::kFound) continue;
    if (result.input == velt::DecodedInput::kBreak) {
      display.PushBreak();
    } else if (result.input == velt::DecodedInput::kKey) {
      if (result.key.code == 0) {
        display.PushExtended(result.key.scan);
      } else {
        display.PushKey(result.key.code);
      }
    }
  }
  Check(at == stream.size());

  // The keys at the prompt: lines are read until the keys run out or a break ends the run.
  velt::TextScreen screen;
  FuzzEnd end;
  velt::ConsoleWriter console(screen, display, end);
  console.MoveCursor(1, 25);
  try {
    for (;;) {
      const velt::ShortString line = console.ReadLine(velt::ShortString::kMaxCapacity);
      Check(line.Length() <= velt::kLineInputLimit);
      console.EndLine();
    }
  } catch (const Ended&) {
  }
  return 0;
}
