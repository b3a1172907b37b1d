// The start-up anchor: the least a curses program does to show one 80 x 25 text screen. It
// opens the terminal, draws 24 rows shaped like the viewer's first notice screen (the press row
// on row 24), shows them at once and waits for one key.
#include <curses.h>

#include <cstdio>
#include <string>

namespace {

// Widths of rows 1 to 23 of the viewer's first notice screen (0: a blank row).
constexpr int kRowWidths[] = {0,  79, 79, 79, 79, 0,  78, 77, 75, 75, 0, 78,
                              77, 77, 76, 77, 74, 76, 74, 76, 77, 70, 51};

constexpr char kPressRow[] =
    " ********************** PRESS ANY KEY TO CONTINUE **********************.";

std::string Filler(int width) {
  static const std::string words =
      "The forecasts are dated and perishable information from sources presumed to be reliable, "
      "given for information only and without any warranty of any kind. ";
  std::string text = " ";
  while (static_cast<int>(text.size()) < width) text += words;
  text.resize(static_cast<size_t>(width));
  return text;
}

}  // namespace

int main() {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return 1;
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (screen == nullptr) return 1;
  set_term(screen);
  raw();
  noecho();
  keypad(stdscr, TRUE);
  int row = 0;
  for (int width : kRowWidths) {
    if (width > 0) mvaddstr(row, 0, Filler(width).c_str());
    ++row;
  }
  mvaddstr(row, 0, kPressRow);
  move(row + 1, 0);
  refresh();
  getch();
  endwin();
  delscreen(screen);
  std::fclose(tty);
  return 0;
}
