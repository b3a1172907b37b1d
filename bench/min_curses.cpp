// The start-up anchor: the least a curses program does to show one 80 x 25 text screen. It
// opens the terminal, draws the picture it is given (the viewer's first notice screen, as the
// benchmark read it from the terminal), shows it at once and waits for one key.
//
// Usage: bench_min_curses PICTURE CURSOR_ROW CURSOR_COLUMN, the picture's rows joined by line
// ends (UTF-8) and the cursor's place counted from 1. The locale is read only when the picture
// holds a character beyond ASCII, which the wide-character library needs it for.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string_view picture = argv[1];
  for (char c : picture) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::setlocale(LC_CTYPE, "");
      break;
    }
  }
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return 1;
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (screen == nullptr) return 1;
  set_term(screen);
  raw();
  noecho();
  int row = 0;
  size_t start = 0;
  while (start <= picture.size()) {
    size_t end = picture.find('\n', start);
    if (end == std::string_view::npos) end = picture.size();
    if (end > start) mvaddnstr(row, 0, picture.data() + start, static_cast<int>(end - start));
    ++row;
    start = end + 1;
  }
  move(std::atoi(argv[2]) - 1, std::atoi(argv[3]) - 1);
  refresh();
  getch();
  endwin();
  delscreen(screen);
  std::fclose(tty);
  return 0;
}
