// The screen for a ticker that the data file does not hold: the typed text, without its
// trailing blanks, and the advice to order the larger data base. Drawn by the viewer and by
// the data tool's report command.
#pragma once

#include "support/console_writer.h"
#include "support/short_string.h"

namespace velt {

// Clears the screen and writes three line ends, the five lines of the notice for `text`
// (trailing blanks removed), and three more line ends.
void ShowNotFound(ConsoleWriter& console, const ShortString& text);

}  // namespace velt
