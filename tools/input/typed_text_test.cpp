// Tests of a ticker argument read as typed at the viewer's prompt: ASCII as it stands, a
// character of code page 437 as its cell value (either side of the table's ends: the first
// and last letters above ASCII, and a character just past them that it cannot show), and
// what the prompt puts no character in the line for.
#include "tools/input/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velt::tool {
namespace {

TEST(TypedText, EachCharacterAsThePromptPutsItInTheLine) {
  struct Case {
    const char* name;
    std::string typed;
    std::string line;
  };
  const Case kCases[] = {
      {"ASCII", "abc XYZ ~", "abc XYZ ~"},
      {"a blank first", " A", " A"},
      {"A with diaeresis",
       "\xc3\x84"
       "BC",
       "\x8e"
       "BC"},
      {"C with cedilla, the first above ASCII", "\xc3\x87", "\x80"},
      {"no-break space, the last", "\xc2\xa0", "\xff"},
      {"a box corner", "\xe2\x95\x94", "\xc9"},
      {"A with ring above, next to the diaeresis", "\xc3\x85", "\x8f"},
      {"A with tilde: no glyph",
       "A\xc3\x83"
       "B",
       "AB"},
      {"a snowman: no glyph", "\xe2\x98\x83", ""},
      {"a lone continuation byte",
       "A\x84"
       "B",
       "AB"},
      {"UTF-8 cut short", "AB\xc3", "AB"},
      {"an overlong form",
       "\xc0\x81"
       "A",
       "A"},
      {"a line feed, a tab and DEL: keys", "A\nB\tC\x7f", "ABC"},
      {"an escape sequence: a key", "A\x1b[2JB", "AB"},
      {"NUL", std::string("A\0B", 3), "AB"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TypedText(c.typed), c.line) << c.name;
  }
}

}  // namespace
}  // namespace velt::tool
