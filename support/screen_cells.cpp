// The screen's cells as the console writes them: runs of plain characters go into a row at
// once, wrapping and scrolling as needed; the control characters are acted on one by one.
#include "support/screen_cells.h"

#include <algorithm>

namespace velt {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kEnter = 0x0D;
// The characters that are acted on instead of putting them in a cell.
constexpr bool IsControl(char c) {
  return c == static_cast<char>(kBell) || c == static_cast<char>(kBackspace) ||
         c == static_cast<char>(kEnter) || c == '\n';
}

// The length of the run of plain characters at the start of `text`.
size_t PlainRun(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && !IsControl(text[i])) ++i;
  return i;
}

}  // namespace

ScreenCells::ScreenCells(TextScreen& screen, Display& display)
    : screen_(screen), display_(display) {}

void ScreenCells::NextRow() {
  int row = screen_.CursorRow();
  if (row >= kScreenRows) {
    screen_.ScrollUp();
    screen_.SetCursor(1, kScreenRows);
  } else {
    screen_.SetCursor(1, row + 1);
  }
}

void ScreenCells::Put(uint8_t c) {
  int column = screen_.CursorColumn();
  int row = screen_.CursorRow();
  switch (c) {
    case kBell:
      display_.Beep();
      return;
    case kBackspace:
      if (column > 1) screen_.SetCursor(column - 1, row);
      return;
    case kEnter:  // carriage return
      screen_.SetCursor(1, row);
      return;
    case '\n':  // line feed: down one row, same column
      if (row >= kScreenRows) {
        screen_.ScrollUp();
      } else {
        screen_.SetCursor(column, row + 1);
      }
      return;
    default:
      break;
  }
  screen_.Put(column, row, c);
  if (column >= kScreenColumns) {
    NextRow();
  } else {
    screen_.SetCursor(column + 1, row);
  }
}

void ScreenCells::Write(std::string_view text, int width) {
  static constexpr std::string_view kBlanks(
      "                                                                                ");
  for (int pad = width - static_cast<int>(text.size()); pad > 0;) {
    const int count = std::min(pad, static_cast<int>(kBlanks.size()));
    PutPlain(kBlanks.substr(0, static_cast<size_t>(count)));
    pad -= count;
  }
  // Runs of plain characters go into the row at once; the four control characters one by one.
  while (!text.empty()) {
    const size_t plain = PlainRun(text);
    PutPlain(text.substr(0, plain));
    if (plain == text.size()) break;
    Put(static_cast<uint8_t>(text[plain]));
    text.remove_prefix(plain + 1);
  }
}

void ScreenCells::PutPlain(std::string_view text) {
  while (!text.empty()) {
    const int column = screen_.CursorColumn();
    const int row = screen_.CursorRow();
    const int room_cells = kScreenColumns - column + 1;
    const size_t room = static_cast<size_t>(room_cells);
    const size_t count = std::min(room, text.size());
    screen_.PutRun(column, row, text.substr(0, count));
    text.remove_prefix(count);
    if (count == room) {
      NextRow();  // the last character went into column 80
    } else {
      screen_.SetCursor(column + static_cast<int>(count), row);
    }
  }
}

void ScreenCells::EraseLast() {
  int column = screen_.CursorColumn();
  int row = screen_.CursorRow();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    column = kScreenColumns;
    --row;
  } else {
    return;
  }
  screen_.Put(column, row, ' ');
  screen_.SetCursor(column, row);
}

}  // namespace velt
