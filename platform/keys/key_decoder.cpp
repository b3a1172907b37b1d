// The input decoder's tables: control bytes, the Alt combinations (Esc and a character, a
// control byte or a key string), the xterm and VT sequences of the extended keys, the
// terminal's own key strings, and the UTF-8 rules; typed characters become code page 437
// through the glyph table.
#include "platform/keys/key_decoder.h"

#include <optional>

#include "platform/screen/cp437.h"

namespace velt {

namespace {

constexpr uint8_t kEscape = 0x1B;

// Control bytes that do not pass as their own code (every other byte 01h-1Fh does, and Esc
// has its own rules).
struct ControlRule {
  uint8_t byte;
  DecodedInput input;
  KeyEvent key;
};

constexpr ControlRule kControlRules[] = {
    {0x00, DecodedInput::kKey, {0, scan::kCtrl2}},  // NUL (Ctrl-Space, Ctrl-@): the PC's Ctrl-2
    {0x03, DecodedInput::kBreak, {}},               // Ctrl-C: the break key
    {0x7F, DecodedInput::kKey, {0x08, 0}},          // DEL: what most terminals send for Backspace
};
// LF (Ctrl-J) passes as 0Ah, a control key like the others: Enter is CR, which terminals in
// raw mode send for the Enter key and for each line of a paste.

// The PC's scan code of Alt with each printable ASCII character (its shifted forms give the
// same key); 0 where the PC keyboard has no such combination.
constexpr uint8_t AltScan(char c) {
  constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      if (kRows[row][i] == c) return static_cast<uint8_t>(kRowStarts[row] + i);
    }
  }
  struct Other {
    char plain;
    char shifted;
    uint8_t scan;
  };
  constexpr Other kOthers[] = {
      {'1', '!', 0x78},  {'2', '@', 0x79}, {'3', '#', 0x7A},  {'4', '$', 0x7B}, {'5', '%', 0x7C},
      {'6', '^', 0x7D},  {'7', '&', 0x7E}, {'8', '*', 0x7F},  {'9', '(', 0x80}, {'0', ')', 0x81},
      {'-', '_', 0x82},  {'=', '+', 0x83}, {'[', '{', 0x1A},  {']', '}', 0x1B}, {';', ':', 0x27},
      {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
      {'/', '?', 0x35},
  };
  for (const Other& other : kOthers) {
    if (c == other.plain || c == other.shifted) return other.scan;
  }
  return 0;
}

// The PC's scan code of Alt with an extended key that terminals send; 0 where the PC has no
// such combination (the keypad's centre, and any key of a terminal's own table beyond these).
// Alt with Shift-Tab is the PC's Alt-Tab.
constexpr uint8_t AltOfExtended(uint8_t scan) {
  struct AltKey {
    uint8_t plain;
    uint8_t alt;
  };
  constexpr AltKey kAltKeys[] = {
      {scan::kHome, 0x97},
      {scan::kUp, 0x98},
      {scan::kPageUp, 0x99},
      {scan::kLeft, 0x9B},
      {scan::kRight, 0x9D},
      {scan::kEnd, 0x9F},
      {scan::kDown, 0xA0},
      {scan::kPageDown, 0xA1},
      {scan::kInsert, 0xA2},
      {scan::kDelete, 0xA3},
      {scan::kF11, 0x8B},
      {scan::kF12, 0x8C},
      {scan::kShiftTab, scan::kAltTab},
  };
  if (scan >= scan::kF1 && scan <= scan::kF10)
    return static_cast<uint8_t>(0x68 + (scan - scan::kF1));
  for (const AltKey& key : kAltKeys) {
    if (key.plain == scan) return key.alt;
  }
  return 0;
}

// Esc and a control byte in one burst. Every control byte not named is Alt with the key whose
// Ctrl combination the byte is (01h Ctrl-A gives Alt-A, 00h Ctrl-@ Alt-2, 1Fh Ctrl-_ Alt-minus):
// an extended key, which the prompt ignores and which ends a pause. Esc and Enter, and Esc and
// Esc, are the Esc key and then the key after it (DecodeEscape).
struct EscapeControlRule {
  uint8_t byte;
  DecodedInput input;
  uint8_t scan;
};

constexpr EscapeControlRule kEscapeControlRules[] = {
    {0x09, DecodedInput::kKey, scan::kShiftTab},      // Esc Tab: Shift-Tab
    {0x08, DecodedInput::kKey, scan::kAltBackspace},  // Alt-Backspace, in both its forms
    {0x7F, DecodedInput::kKey, scan::kAltBackspace},
    {0x03, DecodedInput::kBreak, 0},  // Alt with Ctrl-C is still the break
};

// Strings kept from a terminal's entry: at least Esc and one byte, at most this long.
constexpr size_t kMaxTerminalSequence = 16;

// One row per extended key: the final letter of its CSI and SS3 forms (their parameters only
// carry modifiers, which are ignored), and the numbers n of its CSI n ~ forms; 0 for none.
struct SequenceKey {
  uint8_t scan;
  char letter;
  int tilde;
  int other_tilde;
};

constexpr SequenceKey kSequenceKeys[] = {
    {scan::kShiftTab, 'Z', 0, 0},      // Shift-Tab: CSI Z (back tab)
    {scan::kUp, 'A', 0, 0},            // Up: CSI A, SS3 A
    {scan::kDown, 'B', 0, 0},          // Down: CSI B, SS3 B
    {scan::kRight, 'C', 0, 0},         // Right: CSI C, SS3 C
    {scan::kLeft, 'D', 0, 0},          // Left: CSI D, SS3 D
    {scan::kKeypadCenter, 'E', 0, 0},  // the keypad's 5 without Num Lock: CSI E, SS3 E
    {scan::kHome, 'H', 1, 7},          // Home: CSI H, SS3 H, CSI 1 ~ (VT220), CSI 7 ~ (rxvt)
    {scan::kEnd, 'F', 4, 8},           // End: CSI F, SS3 F, CSI 4 ~ (VT220), CSI 8 ~ (rxvt)
    {scan::kPageUp, 0, 5, 0},          // PgUp: CSI 5 ~
    {scan::kPageDown, 0, 6, 0},        // PgDn: CSI 6 ~
    {scan::kInsert, 0, 2, 0},          // Ins: CSI 2 ~
    {scan::kDelete, 0, 3, 0},          // Del: CSI 3 ~
    {scan::kF1, 'P', 11, 0},           // F1: SS3 P, CSI 1;m P (modified), CSI 11 ~ (rxvt)
    {0x3C, 'Q', 12, 0},                // F2: SS3 Q, CSI 1;m Q, CSI 12 ~
    {0x3D, 'R', 13, 0},                // F3: SS3 R, CSI 1;m R, CSI 13 ~
    {0x3E, 'S', 14, 0},                // F4: SS3 S, CSI 1;m S, CSI 14 ~
    {0x3F, 0, 15, 0},                  // F5: CSI 15 ~
    {0x40, 0, 17, 0},                  // F6: CSI 17 ~ (16 is not used)
    {0x41, 0, 18, 0},                  // F7: CSI 18 ~
    {0x42, 0, 19, 0},                  // F8: CSI 19 ~
    {0x43, 0, 20, 0},                  // F9: CSI 20 ~
    {scan::kF10, 0, 21, 0},            // F10: CSI 21 ~
    {scan::kF11, 0, 23, 0},            // F11: CSI 23 ~ (22 is not used)
    {scan::kF12, 0, 24, 0},            // F12: CSI 24 ~
};
// Everything else ends as a dropped sequence: the bracketed-paste markers CSI 200 ~ and
// CSI 201 ~, focus reports, the other keypad keys of application mode, answers to queries.

DecodeResult Found(size_t used, DecodedInput input, KeyEvent key = {}) {
  return DecodeResult{DecodeStatus::kFound, used, input, key};
}

DecodeResult Character(size_t used, uint8_t code) {
  return Found(used, DecodedInput::kKey, KeyEvent{code, 0});
}

DecodeResult Dropped(size_t used) { return Found(used, DecodedInput::kNothing); }

DecodeResult NeedMore() { return DecodeResult{}; }

DecodeResult NotKey() { return DecodeResult{DecodeStatus::kNotKey, 1, DecodedInput::kNothing, {}}; }

// The first number of a parameter text of digits and semicolons ("1;5" gives 1, "" gives 0);
// nothing when the text holds anything else (private markers, intermediates).
std::optional<int> FirstParameter(std::string_view parameters) {
  int value = 0;
  bool first = true;
  for (char c : parameters) {
    if (c == ';') {
      first = false;
    } else if (c >= '0' && c <= '9') {
      if (first && value < 10000) value = value * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// The scan code of a complete sequence; 0 when no key has it.
uint8_t LookUpSequence(bool csi, std::string_view parameters, char final_byte) {
  std::optional<int> number = FirstParameter(parameters);
  if (!number) return 0;
  for (const SequenceKey& key : kSequenceKeys) {
    if (final_byte == '~') {
      if (csi && *number != 0 && (*number == key.tilde || *number == key.other_tilde)) {
        return key.scan;
      }
    } else if (key.letter != 0 && final_byte == key.letter) {
      return key.scan;
    }
  }
  return 0;
}

// Esc and the byte after it, [ or O, with nothing of a sequence after them: Alt with that key.
DecodeResult AltOfIntroducer(std::string_view bytes) {
  return Found(2, DecodedInput::kKey, KeyEvent{0, AltScan(bytes[1])});
}

// ESC [ or ESC O, then parameter and intermediate bytes (20h-3Fh), then a final byte
// (40h-7Eh). Any other byte cuts the sequence short; what came before it is dropped, and when
// it came right after the [ or O, the two are Alt with that key (as they are when nothing
// comes after them within the escape delay).
DecodeResult DecodeSequence(std::string_view bytes, bool more_may_come) {
  const bool csi = bytes[1] == '[';
  // The Linux console's function keys: Esc [ [ and a letter, A to E for F1 to F5; any other
  // byte after Esc [ [ ends an unknown key of that form, dropped whole.
  if (csi && bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() == 3) return more_may_come ? NeedMore() : Dropped(3);
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') {
      return Found(4, DecodedInput::kKey,
                   KeyEvent{0, static_cast<uint8_t>(scan::kF1 + (letter - 'A'))});
    }
    return Dropped(4);
  }
  for (size_t i = 2; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      uint8_t found = LookUpSequence(csi, bytes.substr(2, i - 2), static_cast<char>(byte));
      if (found == 0) return Dropped(i + 1);
      return Found(i + 1, DecodedInput::kKey, KeyEvent{0, found});
    }
    if (byte < 0x20 || byte > 0x3F) return i == 2 ? AltOfIntroducer(bytes) : Dropped(i);
  }
  if (more_may_come) return NeedMore();
  return bytes.size() == 2 ? AltOfIntroducer(bytes) : Dropped(bytes.size());
}

// One UTF-8 character: its length from the lead byte, and the range of the byte after the
// lead, which rules out overlong forms, surrogates and code points above 10FFFFh.
struct Utf8Lead {
  uint8_t first;
  uint8_t last;
  size_t length;
  uint8_t second_min;
  uint8_t second_max;
  uint8_t value_mask;
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF, 0x1F},  // C0h and C1h would be overlong
    {0xE0, 0xE0, 3, 0xA0, 0xBF, 0x0F},  // below A0h: overlong
    {0xE1, 0xEC, 3, 0x80, 0xBF, 0x0F},
    {0xED, 0xED, 3, 0x80, 0x9F, 0x0F},  // A0h and above: surrogates
    {0xEE, 0xEF, 3, 0x80, 0xBF, 0x0F},
    {0xF0, 0xF0, 4, 0x90, 0xBF, 0x07},  // below 90h: overlong
    {0xF1, 0xF3, 4, 0x80, 0xBF, 0x07},
    {0xF4, 0xF4, 4, 0x80, 0x8F, 0x07},  // above 8Fh: beyond 10FFFFh
};

DecodeResult DecodeUtf8(std::string_view bytes, bool more_may_come) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  const Utf8Lead* rule = nullptr;
  for (const Utf8Lead& candidate : kUtf8Leads) {
    if (lead >= candidate.first && lead <= candidate.last) rule = &candidate;
  }
  if (rule == nullptr) return NotKey();  // a continuation byte, or a byte UTF-8 never uses
  char32_t code_point = lead & rule->value_mask;
  for (size_t i = 1; i < rule->length; ++i) {
    if (i >= bytes.size()) return more_may_come ? NeedMore() : NotKey();
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const uint8_t low = (i == 1) ? rule->second_min : 0x80;
    const uint8_t high = (i == 1) ? rule->second_max : 0xBF;
    if (byte < low || byte > high) return NotKey();
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  uint8_t code = 0;
  if (!UnicodeToCp437(code_point, &code)) return Dropped(rule->length);
  return Character(rule->length, code);
}

DecodeResult Extended(size_t used, uint8_t scan) {
  return Found(used, DecodedInput::kKey, KeyEvent{0, scan});
}

// A key string at the start of `bytes`, which begins with Esc: one of the terminal's own, or a
// CSI, SS3 or Linux console sequence, whole (its key or nothing), cut short (kNeedMore while
// more may come) or broken off. False when `bytes` begins with none of them.
bool DecodeKeyString(std::string_view bytes, bool more_may_come, const KeySequences* terminal,
                     DecodeResult* result) {
  if (terminal != nullptr) {
    const KeySequences::Match match = terminal->Find(bytes);
    if (match.could_grow && more_may_come) {
      *result = NeedMore();
      return true;
    }
    if (match.length != 0) {
      *result = Extended(match.length, match.scan);
      return true;
    }
  }
  if (bytes.size() == 1) {
    if (!more_may_come) return false;
    *result = NeedMore();
    return true;
  }
  if (bytes[1] != '[' && bytes[1] != 'O') return false;
  *result = DecodeSequence(bytes, more_may_come);
  return true;
}

// Esc and a second Esc in one burst: Alt with the key string that the second one begins.
// When it begins none, the first is the Esc key and the second is read on its own: Esc
// pressed twice (or Esc before an Alt key) keeps Esc's meaning, as the prompt has no Alt-Esc.
DecodeResult DecodeEscapeEscape(std::string_view bytes, bool more_may_come,
                                const KeySequences* terminal) {
  DecodeResult inner;
  if (!DecodeKeyString(bytes.substr(1), more_may_come, terminal, &inner)) {
    return Character(1, kEscape);
  }
  if (inner.status == DecodeStatus::kNeedMore) return inner;
  if (inner.input == DecodedInput::kKey && inner.used == 2 && inner.key.scan == AltScan(bytes[2]) &&
      (bytes[2] == '[' || bytes[2] == 'O')) {
    return Character(1, kEscape);  // the second Esc and [ or O are Alt with that key
  }
  const uint8_t alt = inner.input == DecodedInput::kKey ? AltOfExtended(inner.key.scan) : 0;
  return alt != 0 ? Extended(1 + inner.used, alt) : Dropped(1 + inner.used);
}

// Esc and the byte after it, which begins no key string: Alt with a printable character, the
// key of Esc and a control byte, or Esc (before Enter, and before a character beyond ASCII).
DecodeResult DecodeEscape(std::string_view bytes, bool more_may_come,
                          const KeySequences* terminal) {
  const auto next = static_cast<uint8_t>(bytes[1]);
  if (next == kEscape) return DecodeEscapeEscape(bytes, more_may_come, terminal);
  // Esc then Enter: the line cleared, then the empty line sent; the prompt has no Alt-Enter.
  if (next == '\r') return Character(1, kEscape);
  if (next < 0x20 || next == 0x7F) {
    for (const EscapeControlRule& rule : kEscapeControlRules) {
      if (next == rule.byte) return Found(2, rule.input, KeyEvent{0, rule.scan});
    }
    return Extended(2, AltScan(static_cast<char>(next + 0x40)));
  }
  if (next == ' ') return Character(2, ' ');  // Alt with Space is a blank on the PC
  if (next < 0x7F) {
    const uint8_t scan = AltScan(static_cast<char>(next));
    return scan != 0 ? Extended(2, scan) : Dropped(2);
  }
  return Character(1, kEscape);  // Esc, then the character on its own
}

}  // namespace

void KeySequences::Add(std::string_view bytes, uint8_t scan) {
  if (bytes.size() < 2 || bytes.size() > kMaxTerminalSequence || bytes[0] != '\x1b') return;
  for (Entry& entry : entries_) {
    if (entry.bytes == bytes) return;  // the first key named for a string keeps it
  }
  entries_.push_back(Entry{std::string(bytes), scan});
}

KeySequences::Match KeySequences::Find(std::string_view bytes) const {
  Match match;
  for (const Entry& entry : entries_) {
    if (bytes.size() >= entry.bytes.size()) {
      if (bytes.substr(0, entry.bytes.size()) == entry.bytes && entry.bytes.size() > match.length) {
        match.length = entry.bytes.size();
        match.scan = entry.scan;
      }
    } else if (std::string_view(entry.bytes).substr(0, bytes.size()) == bytes) {
      match.could_grow = true;
    }
  }
  return match;
}

DecodeResult DecodeKey(std::string_view bytes, bool more_may_come, const KeySequences* terminal) {
  if (bytes.empty()) return NeedMore();
  const auto first = static_cast<uint8_t>(bytes[0]);
  if (first == kEscape) {
    DecodeResult result;
    if (DecodeKeyString(bytes, more_may_come, terminal, &result)) return result;
    if (bytes.size() == 1) return Character(1, kEscape);  // nothing more came: the Esc key
    return DecodeEscape(bytes, more_may_come, terminal);
  }
  for (const ControlRule& rule : kControlRules) {
    if (first == rule.byte) return Found(1, rule.input, rule.key);
  }
  if (first < 0x80) return Character(1, first);  // other control bytes, and ASCII
  return DecodeUtf8(bytes, more_may_come);
}

}  // namespace velt
