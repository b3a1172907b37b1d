// Text utilities on Short strings and single code page 437 characters: trailing-blank
// removal, padding, letter case, conversion of digit texts with an error position, and the
// key pause. No operation changes its argument; each returns a new text.
#pragma once

#include <cstdint>

#include "support/console_writer.h"
#include "support/short_string.h"

namespace velt {

// Drops trailing blanks (20h only; tabs and other control characters stay).
ShortString TrimRight(const ShortString& text);
// The text followed by copies of `fill` up to `width`; a text at least that long is returned
// unchanged.
ShortString PadRight(const ShortString& text, uint8_t fill, uint8_t width);
ShortString PadRight(const ShortString& text, uint8_t width);
uint8_t UpCaseChar(uint8_t c);
uint8_t LowCaseChar(uint8_t c);
ShortString UpperCaseText(const ShortString& text);
ShortString LowerCaseText(const ShortString& text);
// Converts a decimal or "$" hexadecimal text to a 32-bit integer. True and the number in
// `value`; or false and, in `value`, the 1-based position at which the conversion failed.
bool ParseLong(const ShortString& text, int32_t* value);
// Writes a non-empty prompt, waits for one key and drops every key typed ahead of it.
void PauseForKey(ConsoleWriter& console, const ShortString& prompt);

}  // namespace velt
