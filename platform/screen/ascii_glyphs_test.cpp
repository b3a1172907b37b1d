// Tests of the ASCII stand-ins for code page 437 glyphs.
#include "platform/screen/ascii_glyphs.h"

#include <gtest/gtest.h>

namespace velt {
namespace {

TEST(Cp437ToAscii, EveryStandInIsPrintableAscii) {
  // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const char c = Cp437ToAscii(static_cast<uint8_t>(code));
    // Where char is signed, a byte of 80h or more is negative and fails here.
    EXPECT_GE(c, 0x20) << "code " << code;
    EXPECT_LE(c, 0x7E) << "code " << code;
  }
}

TEST(Cp437ToAscii, AsciiStandsForItself) {
  for (int code = 0x20; code < 0x7F; ++code) {
    EXPECT_EQ(Cp437ToAscii(static_cast<uint8_t>(code)), code);
  }
}

struct StandIn {
  uint8_t code;
  char ascii;
};

constexpr StandIn kStandIns[] = {
    {0x00, ' '}, {0x01, 'o'}, {0x18, '^'}, {0x1A, '>'}, {0x7F, '^'},  // symbols
    {0x84, 'a'}, {0x8E, 'A'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'},  // letters
    {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '='}, {0xDA, '+'},  // lines
    {0xC5, '+'}, {0xD9, '+'}, {0xB0, '#'}, {0xDB, '#'}, {0xDF, '#'},  // corners, blocks
    {0xF1, '+'}, {0xF8, 'o'}, {0xFE, '#'}, {0xFF, ' '},               // mathematics
};

TEST(Cp437ToAscii, DocumentedStandIns) {
  for (const StandIn& test : kStandIns) {
    EXPECT_EQ(Cp437ToAscii(test.code), test.ascii) << "code " << int{test.code};
  }
}

}  // namespace
}  // namespace velt
