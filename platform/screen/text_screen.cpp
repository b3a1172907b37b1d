// The 80 x 25 cell grid and its cursor, and the picture as plain text.
#include "platform/screen/text_screen.h"

#include <algorithm>

#include "platform/screen/cp437.h"

namespace velt {

namespace {
bool Inside(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}
// The cell's place in the grid, row by row; only for a position inside it.
size_t Index(int column, int row) {
  // Column 1 of row 1 is index 0; column 80 of row 25 is 24 * 80 + 79 = 1999, the last cell.
  return static_cast<size_t>(row - 1) * size_t{kScreenColumns} + static_cast<size_t>(column - 1);
}
}  // namespace

TextScreen::TextScreen() { cells_.fill(' '); }

uint8_t TextScreen::At(int column, int row) const {
  // A stored 00h also reads as 0, so 0 alone does not prove the position is outside.
  return Inside(column, row) ? static_cast<uint8_t>(cells_[Index(column, row)]) : 0;
}

void TextScreen::Put(int column, int row, uint8_t code) {
  if (!Inside(column, row)) return;
  cells_[Index(column, row)] = static_cast<char>(code);
  ++version_;
}

void TextScreen::PutRun(int column, int row, std::string_view codes) {
  if (!Inside(column, row) || codes.empty()) return;
  // Column 79 leaves room for 2 cells, column 80 for 1; without this limit a long run would spill
  // into the next row.
  const size_t room = size_t{kScreenColumns} + 1 - static_cast<size_t>(column);
  std::copy_n(codes.data(), std::min(room, codes.size()),
              cells_.begin() + static_cast<long>(Index(column, row)));
  ++version_;
}

void TextScreen::SetCursor(int column, int row) {
  if (!Inside(column, row)) return;
  cursor_column_ = column;
  cursor_row_ = row;
  ++version_;
}

void TextScreen::Fill(uint8_t code) {
  cells_.fill(static_cast<char>(code));
  ++version_;
}

void TextScreen::ScrollUp() {
  // The ranges overlap, but copying forward to a lower place reads each cell before it is
  // overwritten.
  std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenColumns, cells_.end(), ' ');
  ++version_;
}

std::string_view TextScreen::Row(int row) const {
  if (row < 1 || row > kScreenRows) return {};
  // The view points into the grid itself: later changes show through it, and it must not outlive
  // the screen.
  return std::string_view(cells_.data() + Index(1, row), kScreenColumns);
}

std::string PictureText(const TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string_view cells = screen.Row(row);
    // Only 20h counts as blank here; a trailing 00h cell stays and comes out as a space.
    size_t end = cells.find_last_not_of(' ');
    cells = (end == std::string_view::npos) ? std::string_view() : cells.substr(0, end + 1);
    for (char c : cells) text += Cp437ToUtf8(static_cast<uint8_t>(c));
    text += '\n';
  }
  return text;
}

}  // namespace velt
