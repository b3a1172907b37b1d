// The terminal picture on ncursesw: the changed cells drawn in each picture, the size notice,
// and the last picture written back with the terminal's own cursor and erase strings.
#include "platform/terminal/terminal_picture.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <curses.h>
#include <term.h>  // tigetflag, tiparm; its capability macros (lines, columns, ...) are not used

#include "platform/screen/ascii_glyphs.h"
#include "platform/screen/cp437.h"
#include "platform/terminal/terminfo_entry.h"

namespace velt {

namespace {

constexpr const char* kSizeNotice = "Please make the terminal at least 80 columns by 25 rows.";

}  // namespace

void TerminalPicture::Start(int fd, FILE* tty, bool utf8) {
  fd_ = fd;
  tty_ = tty;
  utf8_ = utf8;
  move_to_ = Capability("cup");
  clear_line_ = WithoutPadding(Capability("el"));
  clear_below_ = WithoutPadding(Capability("ed"));
  wraps_at_edge_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  term_rows_ = LINES;
  term_columns_ = COLS;
}

bool TerminalPicture::Show(const TextScreen& screen) {
  if (have_shown_ && screen.Version() == shown_version_ && !redraw_all_) return true;
  shown_ = screen;
  shown_version_ = screen.Version();
  have_shown_ = true;
  return Draw();
}

void TerminalPicture::Refit() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  redraw_all_ = true;
  if (have_shown_) Draw();
}

std::string TerminalPicture::Glyph(uint8_t code) const {
  if (utf8_) return Cp437ToUtf8(code);
  return std::string(1, Cp437ToAscii(code));
}

void TerminalPicture::PutCell(int row, int column, uint8_t code) {
  // The bottom-right cell of the terminal reports ERR although it is drawn; a cell cannot
  // fail otherwise, so results are not looked at. Printable ASCII is its own glyph in both
  // forms, and the narrow call is the quick one.
  if (code >= 0x20 && code < 0x7F) {
    mvwaddch(stdscr, row, column, static_cast<chtype>(code));
  } else if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(code)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    mvwadd_wch(stdscr, row, column, &cell);
  } else {
    mvwaddch(stdscr, row, column,
             static_cast<chtype>(static_cast<unsigned char>(Cp437ToAscii(code))));
  }
}

bool TerminalPicture::OutputAlive() const {
  pollfd poll_fd{fd_, POLLOUT, 0};
  if (poll(&poll_fd, 1, 0) < 0) return errno == EINTR;
  return (poll_fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool TerminalPicture::Draw() {
  term_rows_ = LINES;
  term_columns_ = COLS;
  const bool fits = term_rows_ >= kScreenRows && term_columns_ >= kScreenColumns;
  const int grid_rows = fits ? kScreenRows : std::min(kScreenRows, term_rows_ - 1);
  const int grid_columns = std::min(kScreenColumns, term_columns_);
  if (redraw_all_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    drawn_.fill(' ');  // erased: every cell a blank, which blank cells need not be drawn again
    redraw_all_ = false;
  }
  for (int row = 0; row < grid_rows; ++row) {
    for (int column = 0; column < grid_columns; ++column) {
      const uint8_t code = shown_.At(column + 1, row + 1);
      int16_t& cell =
          drawn_[(static_cast<size_t>(row) * kScreenColumns) + static_cast<size_t>(column)];
      if (cell == code) continue;
      PutCell(row, column, code);
      cell = code;
    }
  }
  const int cursor_row = shown_.CursorRow() - 1;
  const int cursor_column = shown_.CursorColumn() - 1;
  if (fits) {
    wmove(stdscr, cursor_row, cursor_column);
  } else {
    // What fits of the grid, and on the last row a request for a larger terminal.
    const int notice_row = term_rows_ - 1;
    mvwaddnstr(stdscr, notice_row, 0, kSizeNotice, term_columns_);
    wclrtoeol(stdscr);
    for (int column = 0; column < grid_columns; ++column) {
      if (notice_row < kScreenRows)
        drawn_[(static_cast<size_t>(notice_row) * kScreenColumns) + static_cast<size_t>(column)] =
            -1;
    }
    if (cursor_row < grid_rows && cursor_column < grid_columns) {
      wmove(stdscr, cursor_row, cursor_column);
    } else {
      wmove(stdscr, notice_row,
            std::min(term_columns_ - 1, static_cast<int>(std::strlen(kSizeNotice))));
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  return OutputAlive();
}

void TerminalPicture::WriteBack() {
  // After endwin the terminal shows its normal screen again: put the last picture there,
  // each row at its place, and the cursor where the model has it.
  if (!have_shown_ || move_to_.empty()) return;
  const int fit_rows = std::min(kScreenRows, term_rows_);
  const int fit_columns = std::min(kScreenColumns, term_columns_);
  std::string out;
  for (int row = 0; row < fit_rows; ++row) {
    out += WithoutPadding(tiparm(move_to_.c_str(), row, 0));
    out += clear_line_;
    int last = fit_columns;
    while (last > 0 && (shown_.At(last, row + 1) == ' ' || shown_.At(last, row + 1) == 0)) --last;
    if (wraps_at_edge_ && row == term_rows_ - 1 && last == term_columns_) --last;
    for (int column = 0; column < last; ++column) out += Glyph(shown_.At(column + 1, row + 1));
  }
  if (term_rows_ > kScreenRows && !clear_below_.empty()) {
    out += WithoutPadding(tiparm(move_to_.c_str(), kScreenRows, 0));
    out += clear_below_;
  }
  const int cursor_row = std::min(shown_.CursorRow(), term_rows_) - 1;
  const int cursor_column = std::min(shown_.CursorColumn(), term_columns_) - 1;
  out += WithoutPadding(tiparm(move_to_.c_str(), cursor_row, cursor_column));
  std::fwrite(out.data(), 1, out.size(), tty_);
  std::fflush(tty_);
}

}  // namespace velt
