// Tests of the screen model and the virtual display's script.
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/screen/virtual_display.h"

namespace velt {
namespace {

TEST(TextScreen, IgnoresPositionsOutsideTheGrid) {
  TextScreen screen;
  screen.SetCursor(5, 6);
  const uint64_t version = screen.Version();
  screen.SetCursor(81, 1);
  screen.SetCursor(1, 26);
  screen.Put(0, 1, 'x');
  screen.Put(1, 26, 'x');
  EXPECT_EQ(screen.Version(), version);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.At(0, 1), 0);
  EXPECT_EQ(PictureText(screen), std::string(25, '\n'));
}

TEST(TextScreen, ScrollUpMovesRowsAndBlanksTheBottom) {
  TextScreen screen;
  screen.Put(1, 1, 'a');
  screen.Put(80, 2, 'b');
  screen.Put(3, 25, 'c');
  screen.ScrollUp();
  EXPECT_EQ(screen.At(80, 1), 'b');
  EXPECT_EQ(screen.At(3, 24), 'c');
  EXPECT_EQ(screen.Row(25), std::string(80, ' '));
}

TEST(TextScreen, PutRunKeepsWhatFitsUpToColumn80) {
  struct Case {
    int column;
    int row;
    const char* codes;
    int kept_from;     // the first column changed; 0 when nothing is
    const char* kept;  // what the row holds from there
  };
  const Case kCases[] = {
      {1, 3, "abc", 1, "abc"},    // from the first column
      {78, 3, "abc", 78, "abc"},  // ends at column 80 exactly
      {79, 3, "abc", 79, "ab"},   // one past it: dropped
      {80, 3, "abc", 80, "a"},    // the last column alone
      {81, 3, "abc", 0, ""},      // past the grid: nothing
      {0, 3, "abc", 0, ""},       // before the first column
      {1, 0, "abc", 0, ""},       // above the first row
      {1, 26, "abc", 0, ""},      // below the last
      {5, 3, "", 0, ""},          // nothing to put: no change either
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row) + " " + c.codes);
    TextScreen screen;
    const uint64_t version = screen.Version();
    screen.PutRun(c.column, c.row, c.codes);
    std::string row(80, ' ');
    if (c.kept_from > 0) row.replace(static_cast<size_t>(c.kept_from - 1), strlen(c.kept), c.kept);
    EXPECT_EQ(screen.Row(3), row);
    EXPECT_EQ(screen.Version() != version, c.kept_from > 0);
    // No other row changed: the picture is row 3's text and 25 line ends (npos + 1 is 0 for
    // a blank row).
    const size_t row_text = row.find_last_not_of(' ') + 1;
    EXPECT_EQ(PictureText(screen).size(), 25 + row_text);
  }
}

TEST(TextScreen, PictureTextIsUtf8WithoutTrailingBlanks) {
  TextScreen screen;
  screen.Put(1, 1, 0x8E);  // A umlaut
  screen.Put(3, 1, 0xC4);  // box horizontal
  screen.Put(5, 1, ' ');
  screen.Put(1, 2, 0x01);  // a control value shows its glyph
  std::string picture = PictureText(screen);
  EXPECT_EQ(picture.substr(0, picture.find('\n')), "\xC3\x84 \xE2\x94\x80");
  EXPECT_EQ(picture.substr(picture.find('\n') + 1, 4), "\xE2\x98\xBA\n");
}

TEST(VirtualDisplay, ScriptedKeysThenFailure) {
  VirtualDisplay display;
  display.PushText("a");
  display.PushExtended(0x48);
  KeyEvent key;
  ASSERT_EQ(display.ReadKey(&key), KeyRead::kKey);
  EXPECT_EQ(key, (KeyEvent{'a', 0}));
  ASSERT_EQ(display.ReadKey(&key), KeyRead::kKey);
  EXPECT_EQ(key, (KeyEvent{0, 0x48}));
  EXPECT_EQ(display.ReadKey(&key), KeyRead::kFailed);
}

TEST(VirtualDisplay, ABreakIsTakenOnce) {
  VirtualDisplay display;
  display.PressBreak();
  EXPECT_TRUE(display.TakeBreak());
  EXPECT_FALSE(display.TakeBreak());
  display.PushBreak();
  display.PushText("z");
  EXPECT_TRUE(display.KeyWaiting());  // a scripted break arrives when the keyboard is looked at
  EXPECT_TRUE(display.TakeBreak());
}

}  // namespace
}  // namespace velt
