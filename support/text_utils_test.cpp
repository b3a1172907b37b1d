// Tests of trimming, padding, the code page 437 case tables, ParseLong and PauseForKey.
#include "support/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/virtual_display.h"
#include "tests/support/test_end.h"

namespace velt {
namespace {

// A blank here is only the space character. In "A\t " the last space goes and trimming stops at
// the tab, leaving "A\t". Leading spaces stay, and a text of nothing but spaces becomes empty.
TEST(TrimRight, DropsTrailingBlanksOnly) {
  const std::pair<const char*, const char*> kCases[] = {
      {"", ""}, {"   ", ""}, {"  A  ", "  A"}, {"A\t", "A\t"}, {"A\t ", "A\t"}, {"!  ", "!"}};
  for (const auto& [in, out] : kCases) EXPECT_EQ(TrimRight(ShortString(in)).Str(), out) << in;
  const ShortString text("kept  ");
  TrimRight(text);
  EXPECT_EQ(text.Str(), "kept  ");  // the argument is not changed
}

TEST(PadRight, ExtendsButNeverShortens) {
  EXPECT_EQ(PadRight(ShortString("XYZ"), 6).Str(), "XYZ   ");
  EXPECT_EQ(PadRight(ShortString("SEVENCH"), 6).Str(), "SEVENCH");
  EXPECT_EQ(PadRight(ShortString(""), 6).Str(), "      ");
  EXPECT_EQ(PadRight(ShortString("AB"), 0).Str(), "AB");
  // This overload takes the fill character before the width, so "AB" padded to 4 gains two stars.
  EXPECT_EQ(PadRight(ShortString("AB"), '*', 4).Str(), "AB**");
  // The result is a new text of capacity 255, whatever the argument's capacity.
  const ShortString padded = PadRight(ShortString("AB", 3), '*', 6);
  // The argument is full at 3 characters, so a result that took over its capacity would be cut to
  // "AB*".
  EXPECT_EQ(padded.Str(), "AB****");
  EXPECT_EQ(padded.Capacity(), 255);
  EXPECT_EQ(TrimRight(ShortString("AB  ", 4)).Capacity(), 255);
}

// An accented small letter whose capital has its own code maps to that code, as 84h to 8Eh. One
// without such a capital falls back to the plain letter, as 83h to 41h. The codes 60h and 7Bh sit
// just outside a to z and check the range's ends.
TEST(UpCaseChar, FollowsTheCodePageTable) {
  const std::pair<uint8_t, uint8_t> kCases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {0x60, 0x60}, {0x7B, 0x7B},
      {0x80, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41},
      {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49},
      {0x8C, 0x49}, {0x8D, 0x49}, {0x8E, 0x8E}, {0x8F, 0x8F}, {0x90, 0x90}, {0x91, 0x92},
      {0x92, 0x92}, {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55},
      {0x98, 0x59}, {0x99, 0x99}, {0x9F, 0x9F}, {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F},
      {0xA3, 0x55}, {0xA4, 0xA5}, {0xA5, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xA8, 0xA8},
      {0xFF, 0xFF}, {0x00, 0x00}};
  for (const auto& [in, out] : kCases) EXPECT_EQ(UpCaseChar(in), out) << std::hex << int{in};
}

// This does not undo UpCaseChar for every letter: 83h goes up to 41h, which comes down as a plain
// "a". Codes 40h and 5Bh check the two ends of A to Z.
TEST(LowCaseChar, FollowsTheCodePageTable) {
  const std::pair<uint8_t, uint8_t> kCases[] = {
      {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'z', 'z'},   {0x5B, 0x5B},
      {0x7F, 0x7F}, {0x40, 0x40}, {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86},
      {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4},
      {0x81, 0x81}, {0x9B, 0x9B}, {0xA4, 0xA4}, {0xA6, 0xA6}};
  for (const auto& [in, out] : kCases) EXPECT_EQ(LowCaseChar(in), out) << std::hex << int{in};
  // Exactly eight codes of 80h to A5h change.
  int changed = 0;
  // Each comparison adds 0 or 1. The sweep also catches a changed code that the table above does
  // not list.
  for (int c = 0x80; c <= 0xA5; ++c) changed += LowCaseChar(static_cast<uint8_t>(c)) != c;
  EXPECT_EQ(changed, 8);
}

TEST(UpperCaseText, KeepsLengthAndNonLetters) {
  // A hex escape runs on through every following hex digit. It ends here because "z" and "Z" are
  // not hex digits; a letter from a to f in that place would become part of the escape.
  EXPECT_EQ(UpperCaseText(ShortString("ab1 .-\x84z")).Str(), "AB1 .-\x8EZ");
  EXPECT_EQ(LowerCaseText(ShortString("AB1 \x8E")).Str(), "ab1 \x84");
  EXPECT_EQ(UpperCaseText(ShortString("")).Length(), 0);
  EXPECT_EQ(UpperCaseText(ShortString("abc", 6)).Capacity(), 255);
  EXPECT_EQ(LowerCaseText(ShortString("ABC", 6)).Capacity(), 255);
}

struct ParseCase {
  const char* text;
  bool ok;
  int32_t value;  // the number, or the error position
};

// Error positions count from 1 and include leading blanks, so "  x" fails at 3. A number that
// breaks off fails one past its end: " -$" has 3 characters and gives 4. Decimal stops at
// 2147483647 with either sign, while hexadecimal fills all 32 bits, so "$80000000" gives INT32_MIN
// and "$ffffffff" gives -1.
TEST(ParseLong, ConvertsOrGivesTheErrorPosition) {
  const ParseCase kCases[] = {
      // decimal, with blanks around
      {"  42  ", true, 42},
      {"0042", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {"-17", true, -17},
      {"2147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      // empty and blank texts fail at length plus 1 of the trimmed copy
      {"", false, 1},
      {"    ", false, 1},
      // inner characters fail at their position
      {"4 2", false, 2},
      {"12a", false, 3},
      {"1.5", false, 2},
      {"+-1", false, 2},
      {"  x", false, 3},
      {"5$", false, 2},
      // a sign or "$" with nothing after it
      {"+", false, 2},
      {"-", false, 2},
      {"$", false, 2},
      {" -$", false, 4},
      // overflow fails at the digit that overflows
      {"2147483648", false, 10},
      {"-2147483648", false, 11},
      {"99999999999", false, 10},
      // hexadecimal
      {"$7FFFFFFF", true, 2147483647},
      {"$ffffffff", true, -1},
      {"-$10", true, -16},
      {"$0000000001", true, 1},
      {"$100000000", false, 10},
      {"$1G", false, 3},
      {"$80000000", true, INT32_MIN},
  };
  for (const ParseCase& c : kCases) {
    // No row expects -999, so a call that leaves the value unwritten fails the check below.
    int32_t value = -999;
    EXPECT_EQ(ParseLong(ShortString(c.text), &value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.value) << "'" << c.text << "'";
  }
}

TEST(ParseLong, ErrorPositionCanReach256) {
  // With the "-" the text has 255 characters, the most a ShortString holds. The missing digit
  // would stand at 256, a position too large for one byte.
  std::string blanks(254, ' ');
  int32_t value = 0;
  EXPECT_FALSE(ParseLong(ShortString(blanks + "-"), &value));
  EXPECT_EQ(value, 256);
}

// The console is built from the three members above it, so it must stay declared after them.
class PauseForKeyTest : public ::testing::Test {
 protected:
  TextScreen screen_;
  VirtualDisplay display_;
  testing::TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
};

TEST_F(PauseForKeyTest, ConsumesTheKeyAndEveryKeyTypedAhead) {
  display_.PushText("abc");
  PauseForKey(console_, ShortString(""));
  EXPECT_EQ(display_.KeysLeft(), 0u);
  EXPECT_EQ(PictureText(screen_), std::string(25, '\n'));  // an empty prompt writes nothing
}

TEST_F(PauseForKeyTest, AFunctionKeyCountsAsOneKey) {
  display_.PushExtended(0x3B);
  PauseForKey(console_, ShortString(""));
  EXPECT_EQ(display_.KeysLeft(), 0u);
  EXPECT_FALSE(console_.KeyWaiting());  // its scan code was taken too
}

TEST_F(PauseForKeyTest, WritesAPromptWithoutALineEnd) {
  display_.PushKey('x');
  PauseForKey(console_, ShortString("Go on"));
  EXPECT_EQ(screen_.Row(1).substr(0, 6), "Go on ");
  // "Go on" fills columns 1 to 5; a line end after it would have put the cursor back in column 1.
  EXPECT_EQ(screen_.CursorColumn(), 6);
}

// The first capacity, 12, is exactly the length of "#_930329.OPT", so the cut falls right before
// ".extra".
TEST(ShortString, KeepsTheLeadingCharactersOfALongerText) {
  const std::pair<int, const char*> kCases[] = {{12, "#_930329.OPT"},
                                                {6, "#_9303"},
                                                {127, "#_930329.OPT.extra"},
                                                {255, "#_930329.OPT.extra"}};
  for (const auto& [capacity, text] : kCases) {
    EXPECT_EQ(ShortString("#_930329.OPT.extra", capacity).Str(), text) << capacity;
  }
  ShortString full(std::string(300, 'x'));
  EXPECT_EQ(full.Length(), 255);
  EXPECT_FALSE(full.Append('y'));
  EXPECT_EQ(ShortString("ab", 6), ShortString("ab", 255));  // capacity does not count
}

// Assignment copies only the characters that fit and leaves the target's capacity alone, whereas
// copy construction takes the capacity too.
TEST(ShortString, AssignmentKeepsTheDeclaredCapacityAndCopiesKeepTheirs) {
  ShortString six(std::string_view(), 6);
  six = ShortString("0123456789");
  EXPECT_EQ(six.Str(), "012345");  // cut to the variable's capacity
  EXPECT_EQ(six.Capacity(), 6);
  EXPECT_FALSE(six.Append('x'));
  ShortString wide;
  wide = ShortString("ab", 3);
  EXPECT_EQ(wide.Capacity(), 255);  // a wide variable stays wide
  // Had the assignment brought capacity 3 along, "c" would still fit but "d" would be refused.
  EXPECT_TRUE(wide.Append('c') && wide.Append('d'));
  EXPECT_EQ(wide.Str(), "abcd");
  const ShortString copy(six);
  EXPECT_EQ(copy.Capacity(), 6);  // a copy is of the copied text's type
  six = six;                      // NOLINT: self-assignment leaves the text as it was
  EXPECT_EQ(six.Str(), "012345");
}

}  // namespace
}  // namespace velt
