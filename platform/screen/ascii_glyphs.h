// ASCII stand-ins for the code page 437 glyphs, used by the terminal display when the terminal
// can only show ASCII (a locale without UTF-8 and no UTF-8 locale to switch to): letters lose
// their accents, box lines become + - | =, blocks and shades #, symbols a look-alike.
#pragma once

#include <cstdint>

namespace velt {

// A printable ASCII character (20h-7Eh) that stands for the cell value's glyph; ASCII
// characters stand for themselves.
char Cp437ToAscii(uint8_t code);

}  // namespace velt
