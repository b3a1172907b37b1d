// Tests of the screen model and the virtual display's script.
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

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
