// Trimming, padding, code page 437 letter case, ParseLong and PauseForKey.
#include "support/text_utils.h"

#include <array>
#include <string_view>

namespace velt {

namespace {

// Upper-case forms of 81h to A7h.
constexpr std::array<uint8_t, 39> kUpperTable = {
    0x9A,  // 81h u umlaut
    0x90,  // 82h e acute
    0x41,  // 83h a circumflex -> A
    0x8E,  // 84h a umlaut
    0x41,  // 85h a grave -> A
    0x8F,  // 86h a ring
    0x80,  // 87h c cedilla
    0x45,  // 88h e circumflex -> E
    0x45,  // 89h e umlaut -> E
    0x45,  // 8Ah e grave -> E
    0x49,  // 8Bh i umlaut -> I
    0x49,  // 8Ch i circumflex -> I
    0x49,  // 8Dh i grave -> I
    0x8E,  // 8Eh A umlaut
    0x8F,  // 8Fh A ring
    0x90,  // 90h E acute
    0x92,  // 91h ae
    0x92,  // 92h AE
    0x4F,  // 93h o circumflex -> O
    0x99,  // 94h o umlaut
    0x4F,  // 95h o grave -> O
    0x55,  // 96h u circumflex -> U
    0x55,  // 97h u grave -> U
    0x59,  // 98h y umlaut -> Y
    0x99,  // 99h O umlaut
    0x9A,  // 9Ah U umlaut
    0x9B,  // 9Bh cent
    0x9C,  // 9Ch pound
    0x9D,  // 9Dh yen
    0x9E,  // 9Eh peseta
    0x9F,  // 9Fh florin
    0x41,  // A0h a acute -> A
    0x49,  // A1h i acute -> I
    0x4F,  // A2h o acute -> O
    0x55,  // A3h u acute -> U
    0xA5,  // A4h n tilde
    0xA5,  // A5h N tilde
    0x41,  // A6h feminine ordinal -> A
    0x4F,  // A7h masculine ordinal -> O
};

// Lower-case forms of 80h to A5h: the eight capitals with a small form; the rest unchanged.
constexpr std::array<uint8_t, 38> MakeLowerTable() {
  std::array<uint8_t, 38> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(0x80 + i);
  table[0x80 - 0x80] = 0x87;  // C cedilla
  table[0x8E - 0x80] = 0x84;  // A umlaut
  table[0x8F - 0x80] = 0x86;  // A ring
  table[0x90 - 0x80] = 0x82;  // E acute
  table[0x92 - 0x80] = 0x91;  // AE
  table[0x99 - 0x80] = 0x94;  // O umlaut
  table[0x9A - 0x80] = 0x81;  // U umlaut
  table[0xA5 - 0x80] = 0xA4;  // N tilde
  return table;
}
constexpr std::array<uint8_t, 38> kLowerTable = MakeLowerTable();

// The conversion's 32-bit limits: a hexadecimal digit may not be shifted in while any of the
// top four bits is set, and a decimal value may not pass the largest 32-bit signed number.
constexpr uint32_t kTopFourBits = 0xF0000000u;
constexpr uint32_t kLargestLong = 2147483647u;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text without its trailing blanks (20h only), as a view of the same characters.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Every text result below is a new text of the full capacity, whatever its argument's.

ShortString TrimRight(const ShortString& text) {
  return ShortString(WithoutTrailingBlanks(text.View()));
}

ShortString PadRight(const ShortString& text, uint8_t fill, uint8_t width) {
  ShortString result(text.View());
  while (result.Length() < width && result.Append(fill)) {
  }
  return result;
}

ShortString PadRight(const ShortString& text, uint8_t width) { return PadRight(text, ' ', width); }

uint8_t UpCaseChar(uint8_t c) {
  if (c >= 0x61 && c <= 0x7A) return static_cast<uint8_t>(c - 0x20);
  if (c >= 0x81 && c <= 0xA7) return kUpperTable[c - 0x81];
  return c;
}

uint8_t LowCaseChar(uint8_t c) {
  if (c >= 0x41 && c <= 0x5A) return static_cast<uint8_t>(c + 0x20);
  if (c >= 0x80 && c <= 0xA5) return kLowerTable[c - 0x80];
  return c;
}

ShortString UpperCaseText(const ShortString& text) {
  ShortString result;
  for (int i = 0; i < text.Length(); ++i) result.Append(UpCaseChar(text.At(i)));
  return result;
}

ShortString LowerCaseText(const ShortString& text) {
  ShortString result;
  for (int i = 0; i < text.Length(); ++i) result.Append(LowCaseChar(text.At(i)));
  return result;
}

bool ParseLong(const ShortString& text, int32_t* value) {
  // The text without its trailing blanks, as TrimRight gives it (no copy is needed to read it).
  const std::string_view trimmed = WithoutTrailingBlanks(text.View());
  const int length = static_cast<int>(trimmed.size());
  auto at = [&](int index) { return static_cast<uint8_t>(trimmed[static_cast<size_t>(index)]); };
  int i = 0;  // 0-based index of the next character; its position is i + 1
  auto fail = [&](int position) {
    *value = position;
    return false;
  };
  while (i < length && at(i) == ' ') ++i;
  if (i >= length) return fail(length + 1);
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    ++i;
    if (i >= length) return fail(length + 1);
  }
  uint32_t number = 0;
  if (at(i) == '$') {
    ++i;
    if (i >= length) return fail(length + 1);
    for (; i < length; ++i) {
      int digit = HexDigit(at(i));
      if (digit < 0 || (number & kTopFourBits) != 0) return fail(i + 1);
      number = (number << 4) | static_cast<uint32_t>(digit);
    }
  } else {
    for (; i < length; ++i) {
      uint8_t c = at(i);
      if (c < '0' || c > '9') return fail(i + 1);
      uint32_t next = number * 10 + static_cast<uint32_t>(c - '0');
      if (number > kLargestLong / 10 || next > kLargestLong) return fail(i + 1);
      number = next;
    }
  }
  if (negative) number = 0u - number;
  *value = static_cast<int32_t>(number);
  return true;
}

void PauseForKey(ConsoleWriter& console, const ShortString& prompt) {
  if (!prompt.Empty()) console.WriteText(prompt);
  do {
    if (console.ReadKeyCode() == 0) console.ReadKeyCode();
  } while (console.KeyWaiting());
}

}  // namespace velt
