// The character locale the display draws in: the user's when it is UTF-8, else the system's C.UTF-8
// if it has one; without either, glyphs are drawn as their ASCII stand-ins.
#pragma once

namespace velt {

// Sets the character category (LC_CTYPE) only: the display needs no other, and each category is a
// locale file to look for at every start, so numbers, messages and the rest keep the C locale's
// ways whatever the user chose. True when the chosen locale is UTF-8.
bool ChooseUtf8Locale();

}  // namespace velt
