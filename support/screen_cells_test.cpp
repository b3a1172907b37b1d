// Tests of the screen's cells as the console writes them: padding, wrapping after column 80,
// scrolling at row 25, and the control characters at the screen's edges.
#include "support/screen_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/virtual_display.h"

namespace velt {
namespace {

class ScreenCellsTest : public ::testing::Test {
 protected:
  std::string Row(int row) const {
    std::string text(screen_.Row(row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Columns 60 to 62 of a row, without trailing blanks.
  std::string Label(int row) const {
    std::string text(screen_.Row(row).substr(59, 3));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  void Clear() {
    screen_.Fill(' ');
    screen_.SetCursor(1, 1);
  }

  TextScreen screen_;
  VirtualDisplay display_;
  ScreenCells cells_{screen_, display_};
};

TEST_F(ScreenCellsTest, WriteTextPadsOnTheLeftOnly) {
  cells_.Write("AB", 5);
  cells_.Write("CDEF", 2);
  EXPECT_EQ(Row(1), "   ABCDEF");
}

TEST_F(ScreenCellsTest, SeventyNineCharactersTakeOneRowEightyTakeTwo) {
  cells_.Write(std::string(79, 'x'), 0);
  cells_.NextRow();
  EXPECT_EQ(screen_.CursorRow(), 2);
  cells_.Write(std::string(80, 'y'), 0);
  EXPECT_EQ(screen_.CursorRow(), 3);  // wrapped right after column 80
  EXPECT_EQ(screen_.CursorColumn(), 1);
  cells_.NextRow();
  EXPECT_EQ(screen_.CursorRow(), 4);  // so row 3 stays empty
  EXPECT_EQ(Row(3), "");
}

TEST_F(ScreenCellsTest, TwentySixLineEndsScrollTwoRowsOff) {
  Clear();
  for (int line = 1; line <= 26; ++line) {
    cells_.Write("L" + std::to_string(line), 0);
    cells_.NextRow();
  }
  EXPECT_EQ(screen_.CursorRow(), 25);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(Row(1), "L3");  // the rows of the first two line ends went off the top
  EXPECT_EQ(Row(24), "L26");
  EXPECT_EQ(Row(25), "");
}

TEST_F(ScreenCellsTest, WrappingOnTheBottomRowScrolls) {
  screen_.SetCursor(75, 25);
  cells_.Write("0123456789", 0);
  EXPECT_EQ(Row(24), std::string(74, ' ') + "012345");
  EXPECT_EQ(Row(25), "6789");
  EXPECT_EQ(screen_.CursorColumn(), 5);
  EXPECT_EQ(screen_.CursorRow(), 25);
}

TEST_F(ScreenCellsTest, BackspaceAndBellCharacters) {
  cells_.Write("AB\bC", 0);
  EXPECT_EQ(Row(1), "AC");
  screen_.SetCursor(1, 2);
  cells_.Write("\b\aX", 0);
  EXPECT_EQ(Row(2), "X");  // not past column 1
  EXPECT_EQ(display_.BeepCount(), 1);
}

// The three moving control characters at the screen's edges, each written at a place and
// followed by an "X" that shows where the cursor went: Backspace stops at column 1, carriage
// return goes to column 1, and line feed goes down one row in the same column, scrolling the
// screen up (rows_up, seen by the labels written at column 60 of each row) when it leaves
// row 25. An X in column 80 wraps, and on row 25 scrolls once more.
struct ControlCase {
  int column;
  int row;
  const char* text;
  int x_column;  // where the X lands
  int x_row;
  int rows_up;
};

TEST_F(ScreenCellsTest, ControlCharactersAtTheScreensEdges) {
  const ControlCase kCases[] = {
      {1, 1, "\b", 1, 1, 0},      {2, 1, "\b", 1, 1, 0},     {3, 1, "\b", 2, 1, 0},
      {80, 1, "\b", 79, 1, 0},    {1, 25, "\b", 1, 25, 0},   {2, 25, "\b\b", 1, 25, 0},
      {40, 10, "\r", 1, 10, 0},   {1, 10, "\r", 1, 10, 0},   {80, 25, "\r", 1, 25, 0},
      {1, 23, "\n", 1, 24, 0},    {5, 24, "\n", 5, 25, 0},   {5, 25, "\n", 5, 25, 1},
      {80, 25, "\n", 80, 24, 2},  {1, 24, "\n\n", 1, 25, 1}, {1, 25, "\n\n", 1, 25, 2},
      {30, 25, "\r\n", 1, 25, 1}, {1, 1, "\n", 1, 2, 0},
  };
  for (const ControlCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + " at column " +
                 std::to_string(c.column) + ", row " + std::to_string(c.row));
    Clear();
    for (int row = 1; row <= kScreenRows; ++row) {
      screen_.SetCursor(60, row);
      cells_.Write("R" + std::to_string(row), 0);
    }
    screen_.SetCursor(c.column, c.row);
    cells_.Write(c.text, 0);
    cells_.Write("X", 0);
    EXPECT_EQ(screen_.At(c.x_column, c.x_row), 'X');
    EXPECT_EQ(Label(1), "R" + std::to_string(1 + c.rows_up));
    EXPECT_EQ(Label(25), c.rows_up > 0 ? "" : "R25");  // a blank row came in at the bottom
  }
}

}  // namespace
}  // namespace velt
