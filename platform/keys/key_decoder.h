// The terminal's input decoder: turns the bytes a terminal sends (UTF-8 text, control bytes,
// xterm and VT key sequences) into the PC keyboard's key events. A pure function driven by
// tables, with no terminal and no state of its own; the terminal display feeds it its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/display.h"

namespace velt {

enum class DecodeStatus : uint8_t {
  kFound,     // the first `used` bytes are one whole input; `input` says what it gives
  kNeedMore,  // the bytes are the start of a longer input: wait for more, or decode again
              // with more_may_come false once none has come within the escape delay
  kNotKey,    // the first byte (`used` is 1) starts nothing: a byte of invalid UTF-8
};

enum class DecodedInput : uint8_t {
  kKey,      // `key` holds the key
  kBreak,    // Ctrl-C, the break key: not a key press
  kNothing,  // an input we drop: an unknown sequence, a paste marker, or a character that
             // code page 437 cannot show
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNeedMore;
  size_t used = 0;  // bytes taken; 0 with kNeedMore
  DecodedInput input = DecodedInput::kNothing;
  KeyEvent key;
};

// The key strings of the terminal in use, as its terminfo entry gives them, each with the PC
// scan code of its key. They are looked for before the built-in xterm, VT220 and rxvt forms,
// so a terminal whose keys send something else (the Linux console's F1 is ESC [ [ A) still
// gives the PC's codes. Only strings that begin with Esc and are 2 to 16 bytes long are kept.
class KeySequences {
 public:
  void Add(std::string_view bytes, uint8_t scan);
  size_t Size() const { return entries_.size(); }

  // The longest string that `bytes` begins with (its length and scan code), and whether
  // `bytes` is the beginning of a longer one.
  struct Match {
    size_t length = 0;  // 0: none
    uint8_t scan = 0;
    bool could_grow = false;
  };
  Match Find(std::string_view bytes) const;

 private:
  struct Entry {
    std::string bytes;
    uint8_t scan;
  };
  std::vector<Entry> entries_;
};

// Decodes the first input in `bytes`. `more_may_come` false says no further byte is on its way
// now, so a lone Esc is the Esc key and a cut-short sequence is dropped whole. Empty `bytes`
// give kNeedMore. `terminal`, when given, holds the terminal's own key strings.
//
// An Esc followed in the same burst by a printable character is Alt with that key: the PC's
// extended key of the Alt combination (a letter in either case, a digit, - = [ ] ; ' ` \ , . /
// and their shifted forms), a blank for Alt with Space (as the PC gives it), and nothing for a
// character that has no Alt combination. Esc [ and Esc O begin sequences; with nothing of one
// after them they are Alt with [ or O.
// An Esc followed in the same burst by a control byte is the extended key that the pair
// stands for: Esc Tab is Shift-Tab (the Linux console's string for it), Esc and Backspace
// Alt-Backspace, Esc and Ctrl-C the break, and Esc with another Ctrl key Alt with that key
// (Esc Ctrl-A is Alt-A, Esc NUL Alt-2). Esc and Enter, and Esc and an Esc that begins no key
// string, keep Esc's meaning: the Esc key, then the next key read on its own. An Esc followed
// in the same burst by a whole key string (the Esc-prefix form of Alt) is Alt with that key:
// Alt with an arrow, Home, End, PgUp, PgDn, Ins, Del, a function key or Shift-Tab, and nothing
// for a key the PC has no Alt combination of. An Esc alone, or one whose next key comes after
// the escape delay, is the Esc key. NUL (Ctrl-Space, Ctrl-@) is the PC's Ctrl-2, code 0 and
// scan code 3.
DecodeResult DecodeKey(std::string_view bytes, bool more_may_come,
                       const KeySequences* terminal = nullptr);

// Scan codes of the PC keyboard's extended keys that terminals send.
namespace scan {
inline constexpr uint8_t kCtrl2 = 0x03;  // NUL
inline constexpr uint8_t kAltBackspace = 0x0E;
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF5 = 0x3F;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kKeypadCenter = 0x4C;  // keypad 5 without Num Lock
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kAltTab = 0xA5;
}  // namespace scan

}  // namespace velt
