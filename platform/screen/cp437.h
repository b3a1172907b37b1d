// Code page 437, the character set of the program's screen cells, and Unicode.
// Every one of the 256 cell values has a printable glyph: the IBM glyphs for 01h to 1Fh, a
// house for 7Fh, a blank for 00h and a no-break space for FFh. Pure functions, no state.
#pragma once

#include <cstdint>
#include <string>

namespace velt {

// The Unicode code point shown for a cell value.
char32_t Cp437ToUnicode(uint8_t code);
// The same glyph as UTF-8 bytes.
std::string Cp437ToUtf8(uint8_t code);
// The cell value whose glyph is `code_point`; false when code page 437 has none. Control
// characters (below 20h, and 7Fh) have none here: as typed input they are keys, not glyphs.
bool UnicodeToCp437(char32_t code_point, uint8_t* code);

}  // namespace velt
