// Tests of the line editor's rules without a screen: the line each run of keys leaves, the
// echo each key asks for, the previous line brought back, and the limits of the line.
#include "support/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velt {
namespace {

// Types `keys` (Enter not among them) into a started line; returns the echo as text: a '<'
// for each character erased, then the characters put.
std::string Type(LineEditor& editor, const std::string& keys) {
  std::string shown;
  for (char key : keys) {
    LineEcho echo;
    EXPECT_FALSE(editor.Key(static_cast<uint8_t>(key), &echo)) << "key " << int(key);
    shown.append(static_cast<size_t>(echo.erase), '<');
    shown += echo.put;
  }
  return shown;
}

struct EditCase {
  const char* name;
  std::string keys;  // the second line's keys; the first line typed was "HELLO"
  const char* line;
  const char* echo;
};

TEST(LineEditor, KeysChangeTheLineAndSayWhatToEcho) {
  const EditCase kCases[] = {
      {"backspace", "AB\bC", "AC", "AB<C"},
      {"ctrl-s", "AB\x13", "A", "AB<"},
      {"backspace on empty", "\b\bA", "A", "A"},
      {"escape", "ABC\x1b", "", "ABC<<<"},
      {"escape on empty", "\x1b", "", ""},
      {"ctrl-a", "AB\x01X", "X", "AB<<X"},
      {"ctrl-d one by one", "\x04\x04", "HE", "HE"},
      {"ctrl-d at position", "XY\x04", "XYL", "XYL"},
      {"ctrl-d at the previous line's end", "HELLO\x04", "HELLO", "HELLO"},
      {"ctrl-d one short of it", "HELL\x04", "HELLO", "HELLO"},
      {"ctrl-f rest", "H\x06", "HELLO", "HELLO"},
      {"ctrl-f past the end", "HELLO!\x06", "HELLO!", "HELLO!"},
      {"other controls ignored", "A\x1a\x02\x09\x1f", "A", "A"},
      {"space is typed", " ", " ", " "},
      {"high codes typed", "\x84\xff", "\x84\xff", "\x84\xff"},
  };
  for (const EditCase& c : kCases) {
    LineEditor editor;
    editor.Start();
    Type(editor, "HELLO");
    LineEcho echo;
    EXPECT_TRUE(editor.Key('\r', &echo));
    EXPECT_EQ(echo.erase, 0);
    EXPECT_EQ(echo.put, "");
    EXPECT_EQ(editor.Finish(255).Str(), "HELLO");
    editor.Start();
    EXPECT_EQ(Type(editor, c.keys), c.echo) << c.name;
    EXPECT_EQ(editor.Finish(255).Str(), c.line) << c.name;
  }
}

TEST(LineEditor, NoPreviousLineBringsBackNothing) {
  LineEditor editor;
  editor.Start();
  EXPECT_EQ(Type(editor, "\x04\x06"), "");
  EXPECT_EQ(editor.Finish(255).Str(), "");
}

TEST(LineEditor, TakesAtMost126CharactersAndEchoesOnlyThose) {
  for (int typed : {kLineInputLimit - 1, kLineInputLimit, kLineInputLimit + 1}) {
    LineEditor editor;
    editor.Start();
    const std::string echo = Type(editor, std::string(static_cast<size_t>(typed), 'k'));
    const size_t kept = static_cast<size_t>(std::min(typed, kLineInputLimit));
    EXPECT_EQ(echo, std::string(kept, 'k')) << typed;
    EXPECT_EQ(editor.Finish(255).Length(), static_cast<int>(kept)) << typed;
  }
}

TEST(LineEditor, FinishCutsToTheCapacityButRemembersTheWholeLine) {
  LineEditor editor;
  editor.Start();
  Type(editor, "ABCDEFGH");
  const ShortString line = editor.Finish(6);
  EXPECT_EQ(line.Str(), "ABCDEF");
  EXPECT_EQ(line.Capacity(), 6);
  editor.Start();
  Type(editor, "\x06");
  EXPECT_EQ(editor.Finish(255).Str(), "ABCDEFGH");
}

TEST(LineEditor, StartEmptiesALineLeftUnfinished) {
  LineEditor editor;
  editor.Start();
  Type(editor, "ABC");
  editor.Start();
  EXPECT_EQ(Type(editor, "D"), "D");
  EXPECT_EQ(editor.Finish(255).Str(), "D");
}

}  // namespace
}  // namespace velt
