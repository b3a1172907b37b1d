// The program's video memory: an 80 x 25 grid of one-byte code page 437 cells and a cursor.
// It knows nothing of terminals and holds no rule of writing; the console writer (support/)
// changes it and a display (platform/screen/display.h) shows it. Columns and rows count from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velt {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// How many cells the grid holds.
inline constexpr size_t kScreenCells = size_t{kScreenColumns} * size_t{kScreenRows};

class TextScreen {
 public:
  TextScreen();

  // The cell at (column, row); 0 outside the grid.
  uint8_t At(int column, int row) const;
  // Sets a cell; a position outside the grid is ignored.
  void Put(int column, int row, uint8_t code);
  // Sets the cells of one row from `column` on to `codes`; what would pass column 80 is
  // dropped, and a row outside the grid is ignored.
  void PutRun(int column, int row, std::string_view codes);

  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  // Moves the cursor; a position outside the grid is ignored.
  void SetCursor(int column, int row);

  // Every cell set to `code` (the cursor stays).
  void Fill(uint8_t code);
  // Rows 2 to 25 move up one row; row 25 becomes blank (the cursor stays).
  void ScrollUp();

  // The 80 cells of one row as bytes; empty outside the grid.
  std::string_view Row(int row) const;

  // Grows on every change of a cell or of the cursor, so a display can skip a redraw.
  uint64_t Version() const { return version_; }

 private:
  std::array<char, kScreenCells> cells_;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  uint64_t version_ = 0;
};

// The picture as text: 25 lines, each row's cells as UTF-8 (code page 437 glyphs) with its
// trailing blanks removed, every line ended by "\n". Golden screens and printed reports use it.
std::string PictureText(const TextScreen& screen);

}  // namespace velt
