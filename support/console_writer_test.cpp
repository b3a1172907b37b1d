// Tests of the console rules: wrapping, scrolling, number formats, the line editor and the
// Ctrl-Break and console-failure ends, on the virtual display.
#include "support/console_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/virtual_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

using testing::ProgramEnded;
using testing::TestEnd;

class ConsoleWriterTest : public ::testing::Test {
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
  // Runs `body` and returns the exit code it ended with, or -1 when it returned.
  template <typename Body>
  int EndCode(Body body) {
    try {
      body();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    return -1;
  }

  TextScreen screen_;
  VirtualDisplay display_;
  TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
};

struct RealCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

TEST(ConsoleWriterFormat, WriteRealRoundsHalfAwayFromZeroOnEighteenDigits) {
  const RealCase kCases[] = {
      {3.14159, 8, 3, "   3.142"},
      {-12.5, 6, 1, " -12.5"},
      {987.5, 3, 1, "987.5"},  // wider than its field: written whole
      {1.25, 0, 1, "1.3"},
      {-0.026, 0, 1, "-0.0"},
      {0.0, 0, 3, "0.000"},
      {0.25, 0, 1, "0.3"},
      {0.0625, 0, 3, "0.063"},
      {static_cast<double>(2.45f), 0, 1, "2.5"},  // 2.4500000477
      {static_cast<double>(0.35f), 0, 1, "0.3"},  // 0.3499999940
      {-0.0004, 0, 3, "-0.000"},                  // the sign follows the value
      {-0.0, 0, 3, "-0.000"},
      {9.9996, 0, 3, "10.000"},  // the carry reaches a new digit
      {99.95, 7, 1, "  100.0"},  // 99.950000000000003 rounds up
      {0.5, 0, 0, "1"},
      {31249.96875, 8, 3, "31249.969"},
      {-1562.5, 8, 1, " -1562.5"},
      {3.99875, 0, 1, "4.0"},
      {1e20, 0, 1, "100000000000000000000.0"},
  };
  for (const RealCase& c : kCases) {
    std::string text = ConsoleWriter::FormatReal(c.value, c.decimals);
    std::string padded =
        std::string(static_cast<size_t>(std::max(0, c.width - static_cast<int>(text.size()))),
                    ' ') +
        text;
    EXPECT_EQ(padded, c.text) << c.value << " in " << c.width << "." << c.decimals;
  }
}

TEST_F(ConsoleWriterTest, WriteIntegerRightAlignsAndNeverCuts) {
  console_.WriteInteger(-42, 5);
  console_.WriteText("|");
  console_.WriteInteger(123, 2);
  console_.WriteText("|");
  console_.WriteInteger(0, 0);
  console_.WriteText("|");
  console_.WriteInteger(INT32_MIN, 0);
  EXPECT_EQ(Row(1), "  -42|123|0|-2147483648");
}

TEST_F(ConsoleWriterTest, WriteRealUsesTheWidth) {
  console_.WriteReal(3.14159, 8, 3);
  EXPECT_EQ(Row(1), "   3.142");
  EXPECT_EQ(screen_.CursorColumn(), 9);
}

TEST_F(ConsoleWriterTest, WriteTextPadsOnTheLeftOnly) {
  console_.WriteText("AB", 5);
  console_.WriteText("CDEF", 2);
  EXPECT_EQ(Row(1), "   ABCDEF");
}

TEST_F(ConsoleWriterTest, SeventyNineCharactersTakeOneRowEightyTakeTwo) {
  console_.WriteText(std::string(79, 'x'));
  console_.EndLine();
  EXPECT_EQ(screen_.CursorRow(), 2);
  console_.WriteText(std::string(80, 'y'));
  EXPECT_EQ(screen_.CursorRow(), 3);  // wrapped right after column 80
  EXPECT_EQ(screen_.CursorColumn(), 1);
  console_.EndLine();
  EXPECT_EQ(screen_.CursorRow(), 4);  // so row 3 stays empty
  EXPECT_EQ(Row(3), "");
}

TEST_F(ConsoleWriterTest, TwentySixLineEndsScrollTwoRowsOff) {
  console_.ClearScreen();
  for (int line = 1; line <= 26; ++line) {
    console_.WriteText("L" + std::to_string(line));
    console_.EndLine();
  }
  EXPECT_EQ(screen_.CursorRow(), 25);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(Row(1), "L3");  // the rows of the first two line ends went off the top
  EXPECT_EQ(Row(24), "L26");
  EXPECT_EQ(Row(25), "");
}

TEST_F(ConsoleWriterTest, WrappingOnTheBottomRowScrolls) {
  console_.MoveCursor(75, 25);
  console_.WriteText("0123456789");
  EXPECT_EQ(Row(24), std::string(74, ' ') + "012345");
  EXPECT_EQ(Row(25), "6789");
  EXPECT_EQ(screen_.CursorColumn(), 5);
  EXPECT_EQ(screen_.CursorRow(), 25);
}

TEST_F(ConsoleWriterTest, MoveCursorOutsideTheScreenDoesNothing) {
  console_.MoveCursor(10, 5);
  const int kBad[][2] = {{1, 26}, {0, 1}, {81, 1}, {1, 0}, {-3, -3}};
  for (const auto& position : kBad) {
    console_.MoveCursor(position[0], position[1]);
    EXPECT_EQ(screen_.CursorColumn(), 10);
    EXPECT_EQ(screen_.CursorRow(), 5);
  }
  console_.MoveCursor(80, 25);
  EXPECT_EQ(screen_.CursorColumn(), 80);
}

TEST_F(ConsoleWriterTest, ClearScreenBlanksAndHomes) {
  console_.WriteText("junk");
  console_.MoveCursor(40, 20);
  console_.ClearScreen();
  EXPECT_EQ(PictureText(screen_), std::string(25, '\n'));
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.CursorRow(), 1);
}

TEST_F(ConsoleWriterTest, BackspaceAndBellCharacters) {
  console_.WriteText("AB\bC");
  EXPECT_EQ(Row(1), "AC");
  console_.MoveCursor(1, 2);
  console_.WriteText("\b\aX");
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

TEST_F(ConsoleWriterTest, ControlCharactersAtTheScreensEdges) {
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
    console_.ClearScreen();
    for (int row = 1; row <= kScreenRows; ++row) {
      console_.MoveCursor(60, row);
      console_.WriteText("R" + std::to_string(row));
    }
    console_.MoveCursor(c.column, c.row);
    console_.WriteText(c.text);
    console_.WriteText("X");
    EXPECT_EQ(screen_.At(c.x_column, c.x_row), 'X');
    EXPECT_EQ(Label(1), "R" + std::to_string(1 + c.rows_up));
    EXPECT_EQ(Label(25), c.rows_up > 0 ? "" : "R25");  // a blank row came in at the bottom
  }
}

TEST_F(ConsoleWriterTest, ReadLineEchoesAndEndsWithALineEnd) {
  display_.PushText("abc\r");
  console_.MoveCursor(46, 25);
  ShortString line = console_.ReadLine();
  EXPECT_EQ(line.Str(), "abc");
  EXPECT_EQ(Row(24), std::string(45, ' ') + "abc");  // Enter on row 25 scrolled
  EXPECT_EQ(screen_.CursorRow(), 25);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_GE(display_.ShowCount(), 1);  // shown before waiting
}

struct EditCase {
  const char* name;
  std::string keys;  // the second line's keys; the first line typed was "HELLO"
  const char* line;
  const char* row;  // what row 2 shows
};

TEST_F(ConsoleWriterTest, ReadLineEditing) {
  const EditCase kCases[] = {
      {"backspace", "AB\bC\r", "AC", "AC"},
      {"ctrl-s", "AB\x13\r", "A", "A"},
      {"backspace on empty", "\b\bA\r", "A", "A"},
      {"escape",
       "ABC\x1b"
       "D\r",
       "D", "D"},
      {"ctrl-a", "ABC\x01\r", "", ""},
      {"ctrl-d one by one", "\x04\x04\r", "HE", "HE"},
      {"ctrl-d at position", "XY\x04\r", "XYL", "XYL"},
      {"ctrl-f rest", "H\x06\r", "HELLO", "HELLO"},
      {"ctrl-f past the end", "HELLO!\x06\x04\r", "HELLO!", "HELLO!"},
      {"other controls ignored",
       "A\x1a\x02\x09\x10"
       "B\r",
       "AB", "AB"},
      {"high codes typed", "\x84\xff\r", "\x84\xff", "\x84\xff"},
  };
  for (const EditCase& c : kCases) {
    TextScreen screen;
    VirtualDisplay display;
    TestEnd end;
    ConsoleWriter console(screen, display, end);
    display.PushText("HELLO\r");
    display.PushText(c.keys);
    EXPECT_EQ(console.ReadLine().Str(), "HELLO");
    EXPECT_EQ(console.ReadLine().Str(), c.line) << c.name;
    std::string row(screen.Row(2));
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.row) << c.name;
  }
}

TEST_F(ConsoleWriterTest, ReadLineIgnoresExtendedKeys) {
  display_.PushText("A");
  display_.PushExtended(0x48);  // up arrow
  display_.PushExtended(0x3B);  // F1
  display_.PushText("B\r");
  EXPECT_EQ(console_.ReadLine().Str(), "AB");
  EXPECT_EQ(Row(1), "AB");
}

TEST_F(ConsoleWriterTest, ReadLineTakesAtMost126Characters) {
  display_.PushText(std::string(130, 'k') + "\r");
  ShortString line = console_.ReadLine();
  EXPECT_EQ(line.Length(), 126);
  EXPECT_EQ(line.Capacity(), 255);
  // 126 characters from column 1 fill row 1 and 46 columns of row 2; Enter moves to row 3.
  EXPECT_EQ(Row(2), std::string(46, 'k'));
  EXPECT_EQ(screen_.CursorRow(), 3);
}

TEST_F(ConsoleWriterTest, ReadLineCutsToTheCapacity) {
  display_.PushText("ABCDEFGH\r");
  ShortString line = console_.ReadLine(6);
  EXPECT_EQ(line.Str(), "ABCDEF");
  EXPECT_EQ(Row(1), "ABCDEFGH");
}

TEST_F(ConsoleWriterTest, BackspaceAfterAWrapErasesOnTheRowAbove) {
  console_.MoveCursor(79, 1);
  display_.PushText("XY\b\bZ\r");
  EXPECT_EQ(console_.ReadLine().Str(), "Z");
  EXPECT_EQ(Row(1), std::string(78, ' ') + "Z");
  EXPECT_EQ(Row(2), "");
}

TEST_F(ConsoleWriterTest, ReadKeyCodeGivesExtendedKeysInTwoParts) {
  display_.PushExtended(0x50);
  display_.PushText("a");
  EXPECT_TRUE(console_.KeyWaiting());
  EXPECT_EQ(console_.ReadKeyCode(), 0);
  EXPECT_TRUE(console_.KeyWaiting());  // the scan code is still to come
  EXPECT_EQ(console_.ReadKeyCode(), 0x50);
  EXPECT_EQ(console_.ReadKeyCode(), 'a');
  EXPECT_FALSE(console_.KeyWaiting());
}

TEST_F(ConsoleWriterTest, CtrlBreakAtAKeyReadWritesCaretCAndEnds255) {
  console_.WriteText("prompt");
  display_.PushBreak();
  display_.PushText("typed ahead");
  EXPECT_EQ(EndCode([&] { console_.ReadLine(); }), kBreakExitCode);
  EXPECT_EQ(Row(1), "prompt^C");
  EXPECT_EQ(screen_.CursorRow(), 2);
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(display_.Shown().Row(1), screen_.Row(1));  // the last picture reached the display
}

TEST_F(ConsoleWriterTest, CtrlBreakIsNoticedAtTheNextWrite) {
  console_.WriteText("one");
  display_.PressBreak();
  EXPECT_EQ(EndCode([&] { console_.WriteText("two"); }), kBreakExitCode);
  EXPECT_EQ(Row(1), "one^C");
}

TEST_F(ConsoleWriterTest, CtrlBreakEmptiesTheKeyBuffer) {
  display_.PushText("abc");
  display_.PressBreak();
  EXPECT_EQ(EndCode([&] { console_.EndLine(); }), kBreakExitCode);
  EXPECT_EQ(display_.KeysLeft(), 0u);
}

TEST_F(ConsoleWriterTest, InputFailureIsRuntimeError100) {
  EXPECT_EQ(EndCode([&] { console_.ReadKeyCode(); }), kRuntimeErrorInput);
  EXPECT_EQ(Row(1), "Runtime error 100 at keyboard input.");
}

TEST_F(ConsoleWriterTest, OutputFailureIsRuntimeError101) {
  display_.FailShowAfter(0);
  display_.PushText("x");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndCode([&] { console_.ReadKeyCode(); }), kRuntimeErrorOutput);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Runtime error 101 at screen output.\n");
}

// The integer path of FormatReal against the decimal expansion it replaces, over values of
// every kind a report writes and the hard cases of the two roundings: exact halves at the
// last kept decimal, ties at the 18th digit, carries into a new digit, the bounds of the
// integer path, single-precision values widened, neighbours one unit apart, and random
// magnitudes. Every value with both signs and 0 to 20 decimals.
TEST(ConsoleWriterFormat, IntegerPathGivesTheExpansionsDigits) {
  std::vector<double> values = {0.0,
                                0.5,
                                1.5,
                                2.5,
                                0.25,
                                0.125,
                                0.0625,
                                1.0 / 1024,
                                12.5,
                                99.95,
                                9.9996,
                                999.9995,
                                0.45,
                                0.55,
                                1e-5,
                                0.99999e-5,
                                1e17,
                                0.99999999999999999e17,
                                9007199254740993.0,  // 2^53 + 1 (stored as 2^53)
                                123456789012345.678,
                                31249.96875,
                                1562.5,
                                3.99875,
                                0.1,
                                0.2,
                                0.3,
                                1.0 / 3,
                                2.0 / 3,
                                100.0,
                                1000.0,
                                99999999999999999.0,
                                0.000123456789012345678};
  // Halves of the last decimal: k + 0.5 units of 10^-d, as close as a double gets.
  for (int d = 0; d <= 6; ++d) {
    for (int k = 0; k < 200; k += 7) {
      values.push_back((k + 0.5) / std::pow(10.0, d));
    }
  }
  // Exact binary fractions, which the report's single-precision fields often are.
  for (int n = 1; n <= 30; ++n) {
    for (int k = 1; k < 64; k += 3) values.push_back(std::ldexp(static_cast<double>(k), -n));
  }
  // Ties of the 18-digit rounding: an integer plus 2^-n has n decimals ending in 5, so some
  // have exactly 19 significant digits (1 + 2^-18 = 1.000003814697265625).
  for (double whole : {0.0, 1.0, 2.0, 3.0, 7.0, 10.0, 17.0, 100.0, 999.0, 12345.0, 8388607.0}) {
    for (int n = 1; n <= 52; ++n) values.push_back(whole + std::ldexp(1.0, -n));
  }
  // Neighbours one unit apart near the top of the integer path.
  for (double v : {1e16, 5e15, 2.5e16, 7.205759403792794e16}) {
    double x = v;
    for (int i = 0; i < 20; ++i) {
      values.push_back(x);
      x = std::nextafter(x, 1e300);
    }
  }
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 4000; ++i) {
    const double exponent = std::uniform_real_distribution<double>(-7, 18)(random);
    const double v = std::pow(10.0, exponent);
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<float>(v)));
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::round(v * 1000) / 1000);
  }
  for (double v : values) {
    for (double signed_value : {v, -v}) {
      for (int decimals = 0; decimals <= 20; ++decimals) {
        ASSERT_EQ(ConsoleWriter::FormatReal(signed_value, decimals),
                  ConsoleWriter::FormatRealExpanded(signed_value, decimals))
            << std::hexfloat << signed_value << " with " << decimals << " decimals";
      }
    }
  }
}

}  // namespace
}  // namespace velt
