// The terminal's terminfo entry as the display reads it once curses has loaded it: string
// capabilities, their text without padding marks, the key strings of the PC keyboard's keys,
// whether the cursor can be placed, and why an unknown type was refused.
#pragma once

#include <string>
#include <string_view>

#include "platform/keys/key_decoder.h"

namespace velt {

// A string capability of the current terminal, empty when it has none.
std::string Capability(const char* name);

// A capability's text without its padding marks ($<5>), which only tputs understands.
std::string WithoutPadding(std::string_view text);

// The key strings the current terminal's entry gives for the keys the PC keyboard has, each with
// its scan code: the terminal may send other strings than the built-in forms (the Linux console's
// F1 is ESC [ [ A), and its entry says which.
void AddTerminfoKeys(KeySequences* keys);

// Whether the current terminal can place its cursor.
bool CanPlaceCursor();

// Why the terminal type `term` is of no use to curses, for the message: its description looked up
// again on terminal `fd`, only once curses has refused it.
std::string UnknownTypeMessage(const char* term, int fd);

}  // namespace velt
