// Tests of the console rules: wrapping, scrolling, the width of numbers, the line editor's
// echo and the Ctrl-Break and console-failure ends, on the virtual display.
#include "support/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/virtual_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

using testing::ProgramEnded;
using testing::TestEnd;

// The writer keeps references to the screen, display and end, so these members are declared before
// `console_` and outlive it. A program end reaches the tests as a ProgramEnded exception, which
// EndCode turns into an exit code.
class ConsoleWriterTest : public ::testing::Test {
 protected:
  std::string Row(int row) const {
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    std::string text(screen_.Row(row));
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

TEST_F(ConsoleWriterTest, WriteIntegerRightAlignsAndNeverCuts) {
  console_.WriteInteger(-42, 5);
  console_.WriteText("|");
  // Three digits in a width of 2: the number is written whole, with no blanks.
  console_.WriteInteger(123, 2);
  console_.WriteText("|");
  console_.WriteInteger(0, 0);
  console_.WriteText("|");
  console_.WriteInteger(INT32_MIN, 0);
  EXPECT_EQ(Row(1), "  -42|123|0|-2147483648");
}

TEST_F(ConsoleWriterTest, WriteRealUsesTheWidth) {
  // "3.142" has five characters, so three blanks lead it and the cursor stops at column 9.
  console_.WriteReal(3.14159, 8, 3);
  EXPECT_EQ(Row(1), "   3.142");
  EXPECT_EQ(screen_.CursorColumn(), 9);
}

TEST_F(ConsoleWriterTest, WritesPaddedTextAndEndsLinesInTheCells) {
  console_.WriteText("AB", 4);
  console_.EndLine();
  // One character more than a row holds: 80 fill row 2 and the last wraps to row 3, leaving the
  // cursor at column 2.
  console_.WriteText(std::string(81, 'z'));
  EXPECT_EQ(Row(1), "  AB");
  EXPECT_EQ(Row(2), std::string(80, 'z'));
  EXPECT_EQ(Row(3), "z");
  EXPECT_EQ(screen_.CursorColumn(), 2);
  EXPECT_EQ(screen_.CursorRow(), 3);
}

TEST_F(ConsoleWriterTest, MoveCursorOutsideTheScreenDoesNothing) {
  console_.MoveCursor(10, 5);
  // Each pair breaks at least one bound: row 26, column 0, column 81, row 0, then both negative.
  const int kBad[][2] = {{1, 26}, {0, 1}, {81, 1}, {1, 0}, {-3, -3}};
  for (const auto& position : kBad) {
    console_.MoveCursor(position[0], position[1]);
    EXPECT_EQ(screen_.CursorColumn(), 10);
    EXPECT_EQ(screen_.CursorRow(), 5);
  }
  // The far corner is still inside the screen, so this move takes effect.
  console_.MoveCursor(80, 25);
  EXPECT_EQ(screen_.CursorColumn(), 80);
}

TEST_F(ConsoleWriterTest, ClearScreenBlanksAndHomes) {
  console_.WriteText("junk");
  console_.MoveCursor(40, 20);
  console_.ClearScreen();
  // Each of the 25 blank rows adds only its line end to the picture text.
  EXPECT_EQ(PictureText(screen_), std::string(25, '\n'));
  EXPECT_EQ(screen_.CursorColumn(), 1);
  EXPECT_EQ(screen_.CursorRow(), 1);
}

TEST_F(ConsoleWriterTest, ReadLineEchoesAndEndsWithALineEnd) {
  display_.PushText("abc\r");
  // Starts on the last row so that Enter has to scroll: the echoed line moves up to row 24 and the
  // cursor stays on row 25.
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
  // Ctrl-D and Ctrl-F copy from "HELLO" at the current length, whatever was typed before it: after
  // "XY" the length is 2, so Ctrl-D brings back the 'L' at index 2. "HELLO!" is already longer
  // than the previous line, so neither key adds anything.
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
    // A fresh console for each case keeps the previous line at "HELLO" and puts the edited line on
    // row 2.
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
  // As a character 0x48 would be 'H' and 0x3B ';', so a scan code not skipped by ReadLine would
  // show up in the line.
  display_.PushExtended(0x48);  // up arrow
  display_.PushExtended(0x3B);  // F1
  display_.PushText("B\r");
  EXPECT_EQ(console_.ReadLine().Str(), "AB");
  EXPECT_EQ(Row(1), "AB");
}

TEST_F(ConsoleWriterTest, ReadLineTakesAtMost126Characters) {
  // The last four characters are neither stored nor echoed, yet Enter still ends the full line.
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
  // The row keeps all eight characters because the cut to 6 happens only when the line is
  // finished.
  EXPECT_EQ(Row(1), "ABCDEFGH");
}

TEST_F(ConsoleWriterTest, BackspaceAfterAWrapErasesOnTheRowAbove) {
  console_.MoveCursor(79, 1);
  // X lands in column 79 and Y in column 80, which wraps the cursor to row 2. The two backspaces
  // must cross back to row 1, so that Z replaces X in column 79.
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
  // The pending scan code alone makes this true; the display is not asked.
  EXPECT_TRUE(console_.KeyWaiting());  // the scan code is still to come
  EXPECT_EQ(console_.ReadKeyCode(), 0x50);
  EXPECT_EQ(console_.ReadKeyCode(), 'a');
  EXPECT_FALSE(console_.KeyWaiting());
}

// The break is met while ReadLine reads a key, so "^C" follows the prompt directly and the text
// typed ahead is never echoed.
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
  // The break check runs before the cells are touched, so nothing of "two" appears.
  EXPECT_EQ(EndCode([&] { console_.WriteText("two"); }), kBreakExitCode);
  EXPECT_EQ(Row(1), "one^C");
}

TEST_F(ConsoleWriterTest, CtrlBreakEmptiesTheKeyBuffer) {
  display_.PushText("abc");
  display_.PressBreak();
  EXPECT_EQ(EndCode([&] { console_.EndLine(); }), kBreakExitCode);
  // The three keys were never read; BreakEnd discards them before it ends the run.
  EXPECT_EQ(display_.KeysLeft(), 0u);
}

TEST_F(ConsoleWriterTest, InputFailureIsRuntimeError100) {
  // No key was queued, so the read fails and WaitKey reports it as a runtime error.
  EXPECT_EQ(EndCode([&] { console_.ReadKeyCode(); }), kRuntimeErrorInput);
  EXPECT_EQ(Row(1), "Runtime error 100 at keyboard input.");
}

TEST_F(ConsoleWriterTest, OutputFailureIsRuntimeError101) {
  // The very first Show fails, inside the Flush that precedes the key read, so the queued "x" does
  // not matter. RuntimeError's own Show fails as well, which sends the message to stderr.
  display_.FailShowAfter(0);
  display_.PushText("x");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(EndCode([&] { console_.ReadKeyCode(); }), kRuntimeErrorOutput);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Runtime error 101 at screen output.\n");
}

}  // namespace
}  // namespace velt
