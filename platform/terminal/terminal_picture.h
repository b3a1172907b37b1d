// The picture on the terminal: the screen model drawn through curses, only the cells that
// changed since the last picture, with a request for a larger terminal when it is smaller than
// 80 x 25; and, once curses has let the terminal go, the last picture written back to the
// terminal's normal screen, each row at its place.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/screen/text_screen.h"

namespace velt {

class TerminalPicture {
 public:
  // Takes the current terminal's capabilities and size as curses has just read them: `fd` and
  // `tty` are the terminal; glyphs are drawn as Unicode when `utf8`, else as ASCII stand-ins.
  void Start(int fd, FILE* tty, bool utf8);
  // Draws `screen` unless it is the picture drawn already and nothing asks for a full redraw.
  // False when the terminal's output is gone.
  bool Show(const TextScreen& screen);
  // Reads the terminal's size again and draws the last picture whole, if there is one.
  void Refit();
  // After curses has let go: the last picture on the terminal's normal screen, the cursor where
  // the model has it.
  void WriteBack();
  bool DrawsUnicode() const { return utf8_; }

 private:
  bool Draw();
  void PutCell(int row, int column, uint8_t code);
  bool OutputAlive() const;
  std::string Glyph(uint8_t code) const;

  int fd_ = -1;
  FILE* tty_ = nullptr;
  bool utf8_ = true;

  // Terminfo strings for writing the last picture back after curses has let go.
  std::string move_to_;        // cup
  std::string clear_line_;     // el
  std::string clear_below_;    // ed
  bool wraps_at_edge_ = true;  // am without xenl: the bottom-right cell would scroll

  // The model last shown, and the cells the terminal holds (-1: not known).
  TextScreen shown_;
  bool have_shown_ = false;
  uint64_t shown_version_ = 0;
  std::array<int16_t, size_t{kScreenColumns} * kScreenRows> drawn_{};
  bool redraw_all_ = true;
  int term_rows_ = 0;
  int term_columns_ = 0;
};

}  // namespace velt
