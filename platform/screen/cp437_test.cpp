// Tests of the code page 437 glyph table: every printable cell value goes to Unicode and
// back, the UTF-8 form is right, and control values show a glyph but are never typed as one.
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velt {
namespace {

// The code point of one UTF-8 character (no checking: the bytes come from Cp437ToUtf8).
char32_t DecodeUtf8(const std::string& bytes) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(bytes[i])); };
  switch (bytes.size()) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return 0xFFFFFFFF;
  }
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// The whole table against code page 437 as printed, one row of sixteen glyphs per line (00h a
// blank, FFh the no-break space), written out apart from the table it checks: each value's
// glyph is the one shown here, and each printable glyph is typed back as that value.
TEST(Cp437, EveryValueIsItsGlyphAsPrinted) {
  // clang-format off
  constexpr const char8_t* kRows[16] = {
      u8" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",
      u8"►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
      u8" !\"#$%&'()*+,-./",
      u8"0123456789:;<=>?",
      u8"@ABCDEFGHIJKLMNO",
      u8"PQRSTUVWXYZ[\\]^_",
      u8"`abcdefghijklmno",
      u8"pqrstuvwxyz{|}~⌂",
      u8"ÇüéâäàåçêëèïîìÄÅ",
      u8"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
      u8"áíóúñÑªº¿⌐¬½¼¡«»",
      u8"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      u8"└┴┬├─┼╞╟╚╔╩╦╠═╬╧",
      u8"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
      u8"αßΓπΣσµτΦΘΩδ∞φε∩",
      u8"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"};
  // clang-format on
  for (int row = 0; row < 16; ++row) {
    const std::string text(reinterpret_cast<const char*>(kRows[row]));
    size_t at = 0;
    for (int column = 0; column < 16; ++column) {
      const int value = row * 16 + column;
      SCOPED_TRACE("code " + std::to_string(value));
      const size_t length = (static_cast<uint8_t>(text[at]) < 0x80)   ? 1
                            : (static_cast<uint8_t>(text[at]) < 0xE0) ? 2
                                                                      : 3;
      const std::string glyph = text.substr(at, length);
      at += length;
      const auto code = static_cast<uint8_t>(value);
      EXPECT_EQ(Cp437ToUtf8(code), glyph);
      EXPECT_EQ(Cp437ToUnicode(code), DecodeUtf8(glyph));
      uint8_t back = 0;
      const bool printable = value >= 0x20 && value != 0x7F;
      EXPECT_EQ(UnicodeToCp437(DecodeUtf8(glyph), &back), printable || value == 0);
      if (printable) {
        EXPECT_EQ(back, code);
      } else if (value == 0) {
        EXPECT_EQ(back, 0x20);  // the blank of 00h is typed as a blank
      }
    }
    EXPECT_EQ(at, text.size());
  }
}

TEST(Cp437, PrintableCodesRoundTrip) {
  for (int value = 0x20; value < 0x100; ++value) {
    if (value == 0x7F) continue;
    const auto code = static_cast<uint8_t>(value);
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(code), &back)) << "code " << value;
    EXPECT_EQ(back, code) << "code " << value;
  }
}

TEST(Cp437, Utf8FormIsTheGlyph) {
  for (int value = 0; value < 0x100; ++value) {
    const auto code = static_cast<uint8_t>(value);
    const std::string utf8 = Cp437ToUtf8(code);
    const char32_t cp = Cp437ToUnicode(code);
    EXPECT_EQ(utf8.size(), cp < 0x80 ? 1u : (cp < 0x800 ? 2u : 3u)) << "code " << value;
    EXPECT_EQ(DecodeUtf8(utf8), cp) << "code " << value;
  }
  EXPECT_EQ(Cp437ToUtf8(0x84), "\xC3\xA4");
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\xE2\x94\x80");
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
}

TEST(Cp437, EveryValueHasItsOwnPrintableGlyph) {
  std::set<char32_t> glyphs;
  for (int value = 0; value < 0x100; ++value) {
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(value));
    EXPECT_FALSE(IsControl(cp)) << "code " << value;
    glyphs.insert(cp);
  }
  // 00h shares the blank with 20h; every other value has a glyph of its own.
  EXPECT_EQ(glyphs.size(), 255u);
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
}

// Control values 01h-1Fh and 7Fh show the IBM symbols, but those symbols are not typed as
// the control values: as typed input a control byte is a key, so the reverse has no entry.
TEST(Cp437, ControlValuesShowGlyphsButHaveNoReverse) {
  struct Glyph {
    uint8_t code;
    char32_t cp;
  };
  constexpr Glyph kControlGlyphs[] = {
      {0x01, 0x263A}, {0x03, 0x2665}, {0x08, 0x25D8}, {0x0D, 0x266A},
      {0x18, 0x2191}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x7F, 0x2302},
  };
  for (const Glyph& glyph : kControlGlyphs) {
    EXPECT_EQ(Cp437ToUnicode(glyph.code), glyph.cp) << "code " << int{glyph.code};
  }
  for (int value = 0x00; value < 0x20; ++value) {
    uint8_t code = 0xAA;
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(value));
    if (value != 0) {
      EXPECT_FALSE(UnicodeToCp437(glyph, &code)) << "glyph of " << value;
    }
    EXPECT_FALSE(UnicodeToCp437(static_cast<char32_t>(value), &code)) << "control " << value;
    EXPECT_EQ(code, 0xAA) << "a failed look-up leaves the output alone";
  }
  uint8_t code = 0;
  EXPECT_FALSE(UnicodeToCp437(Cp437ToUnicode(0x7F), &code));
  EXPECT_FALSE(UnicodeToCp437(0x7F, &code));
}

TEST(Cp437, CodePointsWithoutAFormAreRefused) {
  uint8_t code = 0;
  for (char32_t cp : {U'\u20AC', U'\u0100', U'\u00C0', U'\U0001F600', char32_t{0x85}}) {
    EXPECT_FALSE(UnicodeToCp437(cp, &code)) << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
  ASSERT_TRUE(UnicodeToCp437(U'\u00A0', &code));
  EXPECT_EQ(code, 0xFF);
}

}  // namespace
}  // namespace velt
