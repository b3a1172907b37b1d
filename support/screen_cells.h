// The screen's cells as the console writes them: characters put at the cursor, wrapping
// after column 80 and scrolling at row 25, and the four control characters (bell, backspace,
// carriage return, line feed) acted on instead of put. Changes only the screen model; the
// bell is the display's.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/display.h"
#include "platform/screen/text_screen.h"

namespace velt {

class ScreenCells {
 public:
  ScreenCells(TextScreen& screen, Display& display);

  // The text right-aligned in `width` with leading blanks; a longer text is written whole.
  void Write(std::string_view text, int width);
  // One character, or the action of a control character.
  void Put(uint8_t c);
  // To column 1 of the next row, scrolling on the last.
  void NextRow();
  // Steps back over the last echoed character, to the row above when it stood in column 80,
  // and blanks it.
  void EraseLast();

 private:
  // Characters that are all put in cells, wrapping and scrolling as needed.
  void PutPlain(std::string_view text);

  TextScreen& screen_;
  Display& display_;
};

}  // namespace velt
