// Tests of the terminal input decoder: one table of byte strings and the keys they give, run
// whole, byte by byte and cut short; and a long paste.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace velt {
namespace {

// The events of an input as text: a key as its hex code ("61"), an extended key as "00+" and
// its scan code ("00+48"), the break as "BRK", separated by blanks.
std::string EventText(const DecodeResult& result) {
  char text[8];
  if (result.input == DecodedInput::kBreak) return "BRK";
  if (result.key.code == 0) {
    std::snprintf(text, sizeof text, "00+%02X", result.key.scan);
  } else {
    std::snprintf(text, sizeof text, "%02X", result.key.code);
  }
  return text;
}

void Append(std::string& events, const DecodeResult& result) {
  if (result.input == DecodedInput::kNothing) return;
  if (!events.empty()) events += ' ';
  events += EventText(result);
}

// Decodes what `pending` holds as far as it can; with `final` set, nothing more will come.
void Drain(std::string& pending, bool final, std::string& events,
           const KeySequences* terminal = nullptr) {
  while (!pending.empty()) {
    DecodeResult result = DecodeKey(pending, !final, terminal);
    if (result.status == DecodeStatus::kNeedMore) {
      ASSERT_FALSE(final) << "kNeedMore although no more bytes come";
      return;
    }
    ASSERT_GE(result.used, 1u);
    ASSERT_LE(result.used, pending.size());
    Append(events, result);
    pending.erase(0, result.used);
  }
}

// All bytes at once, then the escape delay.
std::string DecodeWhole(std::string_view input, const KeySequences* terminal = nullptr) {
  std::string pending(input);
  std::string events;
  Drain(pending, false, events, terminal);
  Drain(pending, true, events, terminal);
  return events;
}

// One byte at a time as a slow line would bring them, then the escape delay.
std::string DecodeByteByByte(std::string_view input, const KeySequences* terminal = nullptr) {
  std::string pending;
  std::string events;
  for (char c : input) {
    pending += c;
    Drain(pending, false, events, terminal);
  }
  Drain(pending, true, events, terminal);
  return events;
}

struct TestCase {
  const char* input;
  const char* events;
};

// clang-format off
constexpr TestCase kTestCase[] = {
    // Printable ASCII passes as itself.
    {"a", "61"},
    {"Q!~ ", "51 21 7E 20"},
    // Control bytes: Backspace (both forms), Enter (CR), Tab, the editing keys. LF (Ctrl-J)
    // is a control key of its own, not Enter.
    {"\x7f", "08"},
    {"\x08", "08"},
    {"\r", "0D"},
    {"\n", "0A"},
    {"q\n", "71 0A"},
    {"\t", "09"},
    {"\x01\x04\x06\x13\x1a", "01 04 06 13 1A"},
    {"\x1c\x1f", "1C 1F"},
    // Ctrl-C is the break, not a key; NUL gives nothing.
    {"\x03", "BRK"},
    {"a\x03" "b", "61 BRK 62"},
    // Esc alone, two Escs, Esc before a control key or a character beyond ASCII.
    {"\x1b", "1B"},
    {"\x1b\x1b", "1B 1B"},
    {"\x1b\r", "1B 0D"},
    {"\x1b\xc3\xa4", "1B 84"},
    // Esc and a printable character in one burst: Alt with that key, the PC's extended key.
    {"\x1bx", "00+2D"},
    {"ab\x1b" "c", "61 62 00+2E"},
    {"\x1b" "C", "00+2E"},                            // Alt-Shift-C is Alt-C
    {"\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm", "00+10 00+19 00+1E 00+26 00+2C 00+32"},
    {"\x1b" "1\x1b" "0\x1b-\x1b=", "00+78 00+81 00+82 00+83"},
    {"\x1b!\x1b)\x1b+", "00+78 00+81 00+83"},       // shifted forms: the same keys
    {"\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/", "00+1B 00+27 00+28 00+29 00+2B 00+33 00+34 00+35"},
    {"\x1b ", "20"},                                 // Alt-Space is a blank, as on the PC
    // The Linux console's F1 to F5; another key of that form is dropped whole.
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "00+3B 00+3C 00+3D 00+3E 00+3F"},
    {"\x1b[[Zx", "78"},
    // Cursor keys in CSI and SS3 form, modifiers ignored.
    {"\x1b[A", "00+48"},
    {"\x1b[B", "00+50"},
    {"\x1b[C", "00+4D"},
    {"\x1b[D", "00+4B"},
    {"\x1bOA", "00+48"},
    {"\x1bOD", "00+4B"},
    {"\x1b[1;5A", "00+48"},
    {"\x1b[1;2D", "00+4B"},
    // Home and End in all their forms.
    {"\x1b[H", "00+47"},
    {"\x1bOH", "00+47"},
    {"\x1b[1~", "00+47"},
    {"\x1b[7~", "00+47"},
    {"\x1b[F", "00+4F"},
    {"\x1bOF", "00+4F"},
    {"\x1b[4~", "00+4F"},
    {"\x1b[8~", "00+4F"},
    {"\x1b[1;5H", "00+47"},
    // The editing block.
    {"\x1b[5~", "00+49"},
    {"\x1b[6~", "00+51"},
    {"\x1b[2~", "00+52"},
    {"\x1b[3~", "00+53"},
    {"\x1b[3;5~", "00+53"},
    // Function keys F1 to F12.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", "00+3B 00+3C 00+3D 00+3E"},
    {"\x1b[1;2P", "00+3B"},
    {"\x1b[11~\x1b[14~", "00+3B 00+3E"},
    {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~", "00+3F 00+40 00+41 00+42"},
    {"\x1b[20~\x1b[21~\x1b[23~\x1b[24~", "00+43 00+44 00+85 00+86"},
    {"\x1b[24;5~", "00+86"},
    // Unknown complete sequences are dropped whole, never leaking their bytes.
    {"\x1b[16~", ""},
    {"\x1b[99~", ""},
    {"\x1b[2J", ""},
    {"\x1b[?1;2c", ""},
    {"\x1b[<0;10;20M", ""},
    {"\x1bOE", ""},
    {"\x1b[I\x1b[O", ""},
    {"x\x1b[Zy", "78 79"},
    // Bracketed-paste markers are dropped; what they hold is typed.
    {"\x1b[200~ab\x1b[201~", "61 62"},
    // A sequence cut by a byte that cannot be in it: the part before it is dropped.
    {"\x1b[1\x03", "BRK"},
    {"\x1b[1;\x1b[A", "00+48"},
    // UTF-8 with a code page 437 form gives that code.
    {"\xc3\xa4", "84"},                            // a umlaut
    {"\xc3\x84\xc3\xb6\xc3\x9f", "8E 94 E1"},      // A umlaut, o umlaut, sharp s
    {"\xe2\x94\x80\xe2\x96\x88", "C4 DB"},         // box line, full block
    {"\xc2\xa0", "FF"},                            // no-break space
    {"\xe2\x82\xa7", "9E"},                        // peseta sign
    // UTF-8 without one is dropped whole.
    {"\xe2\x82\xac", ""},                          // euro sign
    {"a\xf0\x9f\x98\x80" "b", "61 62"},            // an emoji between letters
    {"\xc2\x85", ""},                              // a C1 control
    // Invalid UTF-8 is dropped byte by byte, and what follows is still read.
    {"\x80" "a", "61"},                            // a lone continuation byte
    {"\xc3" "a", "61"},                            // a lead byte without its continuation
    {"\xc0\xaf" "a", "61"},                        // overlong slash
    {"\xe0\x80\xaf", ""},                          // overlong, three bytes
    {"\xed\xa0\x80", ""},                          // a surrogate
    {"\xf4\x90\x80\x80", ""},                      // beyond 10FFFFh
    {"\xff\xfe" "a", "61"},                        // bytes UTF-8 never uses
    {"\xe2\x94" "\xc3\xa4", "84"},                 // a cut character, then a whole one
};
// clang-format on

TEST(DecodeKey, TableWholeInput) {
  for (const TestCase& test : kTestCase) {
    std::string_view input(test.input);
    EXPECT_EQ(DecodeWhole(input), test.events) << "input: " << ::testing::PrintToString(input);
  }
}

TEST(DecodeKey, TableByteByByteGivesTheSameKeys) {
  for (const TestCase& test : kTestCase) {
    std::string_view input(test.input);
    EXPECT_EQ(DecodeByteByByte(input), test.events) << "input: " << ::testing::PrintToString(input);
  }
}

TEST(DecodeKey, NulGivesNothing) { EXPECT_EQ(DecodeWhole(std::string_view("\0x", 2)), "78"); }

TEST(DecodeKey, ReportsBytesUsedForEachInput) {
  DecodeResult up = DecodeKey("\x1b[1;5Arest", true);
  EXPECT_EQ(up.status, DecodeStatus::kFound);
  EXPECT_EQ(up.used, 6u);
  EXPECT_EQ(up.key, (KeyEvent{0, scan::kUp}));
  DecodeResult umlaut = DecodeKey("\xc3\xa4z", true);
  EXPECT_EQ(umlaut.used, 2u);
  EXPECT_EQ(umlaut.key, (KeyEvent{0x84, 0}));
  DecodeResult invalid = DecodeKey("\x80z", true);
  EXPECT_EQ(invalid.status, DecodeStatus::kNotKey);
  EXPECT_EQ(invalid.used, 1u);
  DecodeResult paste = DecodeKey("\x1b[200~x", true);
  EXPECT_EQ(paste.status, DecodeStatus::kFound);
  EXPECT_EQ(paste.input, DecodedInput::kNothing);
  EXPECT_EQ(paste.used, 6u);
  DecodeResult brk = DecodeKey("\x03", true);
  EXPECT_EQ(brk.input, DecodedInput::kBreak);
  EXPECT_EQ(DecodeKey("", false).status, DecodeStatus::kNeedMore);
}

// Every beginning of a sequence or character waits for more while more may come; once none
// comes, a lone Esc is the Esc key and any other cut-short input gives nothing at all.
struct CutShort {
  const char* input;
  const char* events_when_cut;
};

constexpr CutShort kCutShort[] = {
    {"\x1b", "1B"},   {"\x1b[", ""},    {"\x1bO", ""},        {"\x1b[1", ""},
    {"\x1b[1;5", ""}, {"\x1b[[", ""},   {"\x1b[24", ""},      {"\x1b[200", ""},
    {"\xc3", ""},     {"\xe2\x94", ""}, {"\xf0\x9f\x98", ""},
};

TEST(DecodeKey, CutShortInputWaitsThenGivesNoStrayKeys) {
  for (const CutShort& test : kCutShort) {
    std::string_view input(test.input);
    EXPECT_EQ(DecodeKey(input, true).status, DecodeStatus::kNeedMore)
        << ::testing::PrintToString(input);
    EXPECT_EQ(DecodeWhole(input), test.events_when_cut) << ::testing::PrintToString(input);
  }
}

TEST(DecodeKey, LongParameterListStillEndsAtItsFinalByte) {
  std::string input = "\x1b[" + std::string(100, '1') + ";5A" + "z";
  EXPECT_EQ(DecodeWhole(input), "00+48 7A");
  EXPECT_EQ(DecodeWhole("\x1b[" + std::string(100, '2') + "~z"), "7A");
}

TEST(DecodeKey, LongPasteArrivesWhole) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 4000; ++i) {
    const char c = (i % 61 == 60) ? '\r' : static_cast<char>('!' + i % 90);  // CR ends a line
    text += c;
    char code[4];
    std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(c));
    if (!expected.empty()) expected += ' ';
    expected += code;
  }
  text += "\xc3\xa4";
  expected += " 84";
  EXPECT_EQ(DecodeWhole("\x1b[200~" + text + "\x1b[201~"), expected);
}

// The terminal's own key strings, as terminfo gives them, come before the built-in forms: a
// terminal whose keys send something else still gives the PC's codes, a string that is the
// start of one waits for the rest, and what is in neither is dropped whole.
TEST(DecodeKey, TheTerminalsOwnKeyStringsGiveThePcCodes) {
  KeySequences terminal;
  terminal.Add("\x1b[G", scan::kKeypadCenter);  // the Linux console's keypad 5
  terminal.Add("\x1b[[A", scan::kF1);
  terminal.Add("\x1b[25~", 0x54);         // a made-up key with a scan code of its own
  terminal.Add("\x1b[11;9~", scan::kF5);  // a longer string that shares a beginning
  terminal.Add("x", scan::kF1);           // not an escape sequence: not kept
  terminal.Add("", scan::kF1);
  EXPECT_EQ(terminal.Size(), 4u);
  const TestCase kCases[] = {
      {"\x1b[G", "00+4C"},
      {"\x1b[[A", "00+3B"},
      {"\x1b[25~a", "00+54 61"},
      {"\x1b[11;9~", "00+3F"},
      {"\x1b[11~", "00+3B"},  // the built-in rxvt form still works
      {"\x1b[A\x1bx", "00+48 00+2D"},
      {"\x1b[99~b", "62"},
      {"x", "78"},
  };
  for (const TestCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string_view(c.input)));
    EXPECT_EQ(DecodeWhole(c.input, &terminal), c.events);
    EXPECT_EQ(DecodeByteByByte(c.input, &terminal), c.events);
  }
  EXPECT_EQ(DecodeKey("\x1b[11;", true, &terminal).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b", true, &terminal).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeWhole("\x1b", &terminal), "1B");
}

}  // namespace
}  // namespace velt
