// Tests of an outside program's output on the screen: each control character as the DOS
// console shows it, and every other byte as its glyph.
#include "app/program_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/virtual_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

// Each case runs on a fresh screen. The expected rows are compared after trimming, so row1 and
// row2 must not end in blanks.
struct OutputCase {
  const char* name;
  std::string output;
  std::string row1;  // the first row, trailing blanks removed
  std::string row2;
  // Counted from 1 and one past the last cell written: "abc" leaves the cursor at column 4.
  int column;  // the cursor afterwards
  int row;
  int beeps;
};

// A row of blanks alone gives an empty string, which the one-line cases expect for row 2.
std::string Trimmed(std::string_view row) {
  const size_t end = row.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(row.substr(0, end + 1));
}

TEST(WriteProgramOutput, ControlCharactersActAsOnTheDosConsole) {
  // In the edge case 76 dashes leave the cursor at column 77. The tab's four blanks fill columns
  // 77 to 80, so x lands at column 1 of row 2 and the cursor ends at column 2.
  const OutputCase kCases[] = {
      {"plain text", "abc", "abc", "", 4, 1, 0},
      {"a tab goes to the next stop", "a\tb", "a       b", "", 10, 1, 0},
      {"a tab at a stop goes to the next", "12345678\tx", "12345678        x", "", 18, 1, 0},
      {"two tabs", "\t\tx", "                x", "", 18, 1, 0},
      {"a tab near the edge wraps", std::string(76, '-') + "\tx", std::string(76, '-'), "x", 2, 2,
       0},
      {"a line feed ends the line", "ab\ncd", "ab", "cd", 3, 2, 0},
      {"a carriage return goes to column 1", "abc\rX", "Xbc", "", 2, 1, 0},
      {"a backspace goes one column back", "abc\bX", "abX", "", 4, 1, 0},
      {"a backspace at column 1 stays", "\bX", "X", "", 2, 1, 0},
      {"a bell beeps and takes no cell", "a\ab", "ab", "", 3, 1, 1},
      {"escape is its glyph", "\x1b[2J", "\x1b[2J", "", 5, 1, 0},
      {"other controls are glyphs", std::string("\x01\x0b\x0c\x7f", 4), "\x01\x0b\x0c\x7f", "", 5,
       1, 0},
  };
  for (const OutputCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew inside the loop, so that no case inherits the cursor, text or beep count of the
    // one before.
    TextScreen screen;
    VirtualDisplay display;
    testing::TestEnd end;
    ConsoleWriter console(screen, display, end);
    WriteProgramOutput(console, c.output);
    EXPECT_EQ(Trimmed(screen.Row(1)), c.row1);
    EXPECT_EQ(Trimmed(screen.Row(2)), c.row2);
    EXPECT_EQ(screen.CursorColumn(), c.column);
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(display.BeepCount(), c.beeps);
  }
}

TEST(WriteProgramOutput, LineFeedsOnTheLastRowScroll) {
  TextScreen screen;
  VirtualDisplay display;
  testing::TestEnd end;
  ConsoleWriter console(screen, display, end);
  // Column 5 of the bottom row: the line feed then has no row below to go to and must scroll.
  console.MoveCursor(5, 25);
  WriteProgramOutput(console, "last\nnext");
  // The scroll carried the text up one row with its four leading blanks, while "next" began at
  // column 1.
  EXPECT_EQ(Trimmed(screen.Row(24)), "    last");
  EXPECT_EQ(Trimmed(screen.Row(25)), "next");
}

}  // namespace
}  // namespace velt
