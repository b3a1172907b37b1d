// Tests of the terminal input decoder: one table of byte strings and the keys they give, run
// whole, byte by byte and cut short; UTF-8 at every edge of its ranges; the escape delay
// between Esc and a later key; a long paste; the terminal's own key strings.
#include "platform/keys/key_decoder.h"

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
    // Ctrl-C is the break, not a key; NUL (Ctrl-Space) is the PC's Ctrl-2, an extended key.
    {"\x03", "BRK"},
    {"a\x03" "b", "61 BRK 62"},
    // Esc alone, and Esc before a character beyond ASCII.
    {"\x1b", "1B"},
    {"\x1b\xc3\xa4", "1B 84"},
    // Esc and a control byte in one burst: Shift-Tab (the Linux console's Esc Tab), Alt with
    // Backspace (both forms); Ctrl-C stays the break; Esc with another Ctrl key is Alt with
    // that key (Ctrl-A: A, Ctrl-@: 2, Ctrl-[ is Esc itself, Ctrl-\ ] ^ _: \ ] 6 -).
    {"\x1b\t", "00+0F"},
    {"q1\x1b\tz", "71 31 00+0F 7A"},
    {"\x1b\x7f\x1b\x08", "00+0E 00+0E"},
    {"a\x1b\x03" "b", "61 BRK 62"},
    {"\x1b\x01\x1b\n\x1b\x1a\x1b\x1f" "a", "00+1E 00+24 00+2C 00+82 61"},
    {"\x1b\x02\x1b\x0c\x1b\x0e\x1b\x19", "00+30 00+26 00+31 00+15"},
    {"\x1b\x1c\x1b\x1d\x1b\x1e", "00+2B 00+1B 00+7D"},
    // Esc and Enter, Esc and Esc: the Esc key, then the second key on its own.
    {"\x1b\r", "1B 0D"},
    {"abc\x1b\r", "61 62 63 1B 0D"},
    {"\x1b\x1b", "1B 1B"},
    {"abc\x1b\x1b", "61 62 63 1B 1B"},
    {"\x1b\x1b\r", "1B 1B 0D"},
    {"\x1b\n", "00+24"},                         // Ctrl-J is no Enter: Alt-J
    // Esc and a whole key string in one burst (Alt as Esc-prefix terminals send it): Alt with
    // that key, whatever form the key takes; nothing for one without an Alt combination.
    {"\x1b\x1b[A", "00+98"},
    {"q1\x1b\x1b[Az", "71 31 00+98 7A"},
    {"\x1b\x1bOA\x1b\x1b[1;5A", "00+98 00+98"},
    {"\x1b\x1b[B\x1b\x1b[C\x1b\x1b[D", "00+A0 00+9D 00+9B"},
    {"\x1b\x1b[H\x1b\x1b[F\x1b\x1b[5~\x1b\x1b[6~", "00+97 00+9F 00+99 00+A1"},
    {"\x1b\x1b[1~\x1b\x1b[8~\x1b\x1b[2~\x1b\x1b[3~", "00+97 00+9F 00+A2 00+A3"},
    {"\x1b\x1bOP\x1b\x1b[15~\x1b\x1b[21~", "00+68 00+6C 00+71"},
    {"\x1b\x1b[23~\x1b\x1b[24;5~", "00+8B 00+8C"},
    {"\x1b\x1b[[A\x1b\x1b[[E", "00+68 00+6C"},
    {"x\x1b\x1b[Zy", "78 00+A5 79"},               // Alt-Shift-Tab: the PC's Alt-Tab
    {"x\x1b\x1b[1;2Zy", "78 00+A5 79"},
    {"x\x1b\x1b[99~y", "78 79"},                   // an unknown sequence: dropped whole
    {"\x1b\x1b[200~ab\x1b[201~", "61 62"},
    // Esc, Esc and what begins no key string: the Esc key, then the second Esc with what
    // follows it.
    {"\x1b\x1bx", "1B 00+2D"},
    {"\x1b\x1b\x1b[A", "1B 00+98"},
    {"\x1b\x1b\t", "1B 00+0F"},
    {"\x1b\x1b\x01", "1B 00+1E"},
    // Esc and a printable character in one burst: Alt with that key, the PC's extended key.
    {"\x1bx", "00+2D"},
    {"ab\x1b" "c", "61 62 00+2E"},
    {"\x1b" "C", "00+2E"},                            // Alt-Shift-C is Alt-C
    {"\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm", "00+10 00+19 00+1E 00+26 00+2C 00+32"},
    {"\x1b" "1\x1b" "0\x1b-\x1b=", "00+78 00+81 00+82 00+83"},
    {"\x1b!\x1b)\x1b+", "00+78 00+81 00+83"},       // shifted forms: the same keys
    {"\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/", "00+1B 00+27 00+28 00+29 00+2B 00+33 00+34 00+35"},
    {"\x1b ", "20"},                                 // Alt-Space is a blank, as on the PC
    // Esc [ and Esc O with nothing of a sequence after them: Alt-[ and Alt-O, then that byte.
    {"\x1b[\x03", "00+1A BRK"},
    {"\x1bO\x7f", "00+18 08"},
    {"\x1b[\x1b[A", "00+1A 00+48"},
    {"\x1b[1\x03", "BRK"},                       // a sequence begun: dropped, not Alt-[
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
    // The keypad's centre (5 without Num Lock) in normal and application mode.
    {"\x1b[E", "00+4C"},
    {"\x1bOE", "00+4C"},
    {"\x1b[1;5E", "00+4C"},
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
    // Shift-Tab as xterm sends it (back tab).
    {"\x1b[Z", "00+0F"},
    {"\x1b[1;2Z", "00+0F"},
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
    {"\x1b[I\x1b[O", ""},
    {"x\x1b[Yy", "78 79"},
    // Number 0 and no number are no key of the CSI n ~ form (rows whose n is 0 have none).
    {"x\x1b[0~y", "78 79"},
    {"x\x1b[~y", "78 79"},
    {"x\x1b[0;5~y", "78 79"},
    {"x\x1b[00~y", "78 79"},
    {"x\x1b[01~y", "78 00+47 79"},               // 1 with a leading zero: Home
    // The final byte's range, 40h-7Eh, at both ends and just outside: 3Fh (?) and 20h-2Fh
    // belong to the sequence, 7Fh and control bytes cut it.
    {"x\x1b[@y", "78 79"},                         // CSI @: the first final byte
    {"x\x1b[1@y", "78 79"},
    {"x\x1bO@y", "78 79"},
    {"x\x1b[?Ay", "78 79"},                        // 3Fh: a parameter byte
    {"x\x1b[ @y", "78 79"},                        // 20h: an intermediate byte
    {"x\x1b[/~y", "78 79"},
    {"x\x1b[5~y", "78 00+49 79"},                  // 7Eh: the last final byte
    {"x\x1b[5\x7fy", "78 08 79"},                  // 7Fh cuts the sequence: DEL on its own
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

TEST(DecodeKey, NulIsCtrl2AndEscNulIsAlt2) {
  EXPECT_EQ(DecodeWhole(std::string_view("\0x", 2)), "00+03 78");
  EXPECT_EQ(DecodeByteByByte(std::string_view("\0x", 2)), "00+03 78");
  EXPECT_EQ(DecodeWhole(std::string_view("\x1b\0x", 3)), "00+79 78");
}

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
    {"\x1b", "1B"},
    {"\x1b[", "00+1A"},  // Alt-[ and Alt-O
    {"\x1bO", "00+18"},
    {"\x1b[1", ""},
    {"\x1b[1;5", ""},
    {"\x1b[[", ""},
    {"\x1b[24", ""},
    {"\x1b[200", ""},
    {"\xc3", ""},
    {"\xe2\x94", ""},
    {"\xf0\x9f\x98", ""},
    {"\x1b\x1b", "1B 1B"},
    {"\x1b\x1b[", "1B 00+1A"},
    {"\x1b\x1bO", "1B 00+18"},
    {"\x1b\x1b[1;3", ""},
    {"\x1b\x1b[[", ""},
};

TEST(DecodeKey, CutShortInputWaitsThenGivesNoStrayKeys) {
  for (const CutShort& test : kCutShort) {
    std::string_view input(test.input);
    EXPECT_EQ(DecodeKey(input, true).status, DecodeStatus::kNeedMore)
        << ::testing::PrintToString(input);
    EXPECT_EQ(DecodeWhole(input), test.events_when_cut) << ::testing::PrintToString(input);
  }
}

// An Esc whose next key comes after the escape delay is the Esc key, and that key is itself:
// Esc then Tab is no Shift-Tab, Esc then Up no Alt-Up.
TEST(DecodeKey, EscAndALaterKeyStayTwoKeys) {
  for (const std::string_view later : {"\t", "\x1b[A", "\r", "x", "\x1b", "\x01", "\x1b[Z"}) {
    std::string pending = "\x1b";
    std::string events;
    Drain(pending, false, events);
    EXPECT_EQ(events, "");
    Drain(pending, true, events);
    pending = later;
    Drain(pending, false, events);
    Drain(pending, true, events);
    EXPECT_EQ(events, "1B " + DecodeWhole(later)) << ::testing::PrintToString(later);
  }
}

// UTF-8 at every edge of its rules, decoded step by step with nothing more to come: a
// character's code page 437 code ("84"), a whole character without one ("-3": dropped, three
// bytes used), or a byte that starts no character ("x": one byte dropped, the next one read
// on its own). Each range is tried just inside and just outside both of its ends.
std::string Utf8Steps(std::string_view input) {
  std::string steps;
  while (!input.empty()) {
    const DecodeResult result = DecodeKey(input, false);
    if (!steps.empty()) steps += ' ';
    if (result.status == DecodeStatus::kNotKey) {
      steps += 'x';
    } else if (result.input == DecodedInput::kNothing) {
      steps += "-" + std::to_string(result.used);
    } else {
      steps += EventText(result);
    }
    if (result.used == 0) return steps + " (no progress)";
    input.remove_prefix(result.used);
  }
  return steps;
}

// clang-format off
constexpr TestCase kUtf8Edges[] = {
    // Lead bytes: 80h-BFh continue, C0h and C1h only begin overlong forms, F5h-FFh nothing.
    {"\x7e", "7E"},                          // the last ASCII character
    {"\x80" "a", "x 61"},
    {"\xbf" "a", "x 61"},
    {"\xc0\x80", "x x"},                     // overlong NUL
    {"\xc1\xbf", "x x"},                     // overlong 7Fh
    {"\xc2\x80", "-2"},                      // 80h, the first two-byte character (a C1 control)
    {"\xc2\xa0", "FF"},                      // no-break space
    {"\xc3\x87\xc3\xbf", "80 98"},           // C cedilla, y diaeresis
    {"\xdf\xbf", "-2"},                      // 7FFh, the last two-byte character
    {"\xe0\xa0\x80", "-3"},                  // 800h, the first three-byte character
    {"\xe0\x9f\xbf", "x x x"},               // overlong 7FFh
    {"\xe0\xbf\xbf", "-3"},
    {"\xe1\x80\x80", "-3"},
    {"\xec\xbf\xbf", "-3"},
    {"\xed\x80\x80", "-3"},
    {"\xed\x9f\xbf", "-3"},                  // D7FFh, the last before the surrogates
    {"\xed\xa0\x80", "x x x"},               // D800h, the first surrogate
    {"\xed\xbf\xbf", "x x x"},               // DFFFh, the last surrogate
    {"\xee\x80\x80", "-3"},                  // E000h, the first after them
    {"\xef\xbf\xbf", "-3"},                  // FFFFh, the last three-byte character
    {"\xf0\x90\x80\x80", "-4"},              // 10000h, the first four-byte character
    {"\xf0\x8f\xbf\xbf", "x x x x"},          // overlong FFFFh
    {"\xf0\xbf\xbf\xbf", "-4"},
    {"\xf1\x80\x80\x80", "-4"},
    {"\xf3\xbf\xbf\xbf", "-4"},
    {"\xf4\x80\x80\x80", "-4"},
    {"\xf4\x8f\xbf\xbf", "-4"},              // 10FFFFh, the last character
    {"\xf4\x90\x80\x80", "x x x x"},          // 110000h
    {"\xf5\x80\x80\x80", "x x x x"},
    {"\xf7\xbf\xbf\xbf", "x x x x"},
    {"\xf8\x88\x80\x80\x80", "x x x x x"},
    {"\xfe\xff", "x x"},
    // Continuation bytes are 80h-BFh, in every place after the lead.
    {"\xc2\x7f", "x 08"},                    // DEL after the lead: Backspace on its own
    {"\xc2\xc0\x80", "x x x"},
    {"\xc3\xbf", "98"},
    {"\xe2\x94\x80", "C4"},                  // box line
    {"\xe2\x94\x7f", "x x 08"},
    {"\xe2\x94\xc0", "x x x"},
    {"\xe2\x7f\x80", "x 08 x"},
    {"\xe2\xc0\x80", "x x x"},
    {"\xe2\x96\xa0", "FE"},                  // black square
    {"\xe2\x96\x91", "B0"},                  // light shade
    {"\xf0\x9f\x98\x80", "-4"},
    {"\xf0\x9f\x98\x7f", "x x x 08"},
    {"\xf0\x9f\x98\xc0", "x x x x"},
    {"\xf0\x9f\x7f\x80", "x x 08 x"},
    {"\xf0\x9f\xc0\x80", "x x x x"},
    {"\xf0\x7f\x98\x80", "x 08 x x"},
    // Cut short, with nothing more to come: every byte on its own.
    {"\xc3", "x"},
    {"\xe2\x94", "x x"},
    {"\xf4\x8f\xbf", "x x x"},
};
// clang-format on

TEST(DecodeKey, Utf8AtEveryEdge) {
  for (const TestCase& test : kUtf8Edges) {
    std::string_view input(test.input);
    EXPECT_EQ(Utf8Steps(input), test.events) << "input: " << ::testing::PrintToString(input);
  }
}

// While more may come, a character's beginning waits, and a byte that cannot continue it is
// known at once: the same steps as above, byte by byte.
TEST(DecodeKey, Utf8EdgesByteByByteGiveTheSameKeys) {
  for (const TestCase& test : kUtf8Edges) {
    std::string_view input(test.input);
    EXPECT_EQ(DecodeByteByByte(input), DecodeWhole(input))
        << "input: " << ::testing::PrintToString(input);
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
  terminal.Add("\x1b[25~", 0x54);           // a made-up key with a scan code of its own
  terminal.Add("\x1b[11;9~", scan::kF5);    // a longer string that shares a beginning
  terminal.Add("\x1b\t", scan::kShiftTab);  // the Linux console's Shift-Tab
  terminal.Add("x", scan::kF1);             // not an escape sequence: not kept
  terminal.Add("", scan::kF1);
  EXPECT_EQ(terminal.Size(), 5u);
  const TestCase kCases[] = {
      {"\x1b[G", "00+4C"},
      {"\x1b[[A", "00+3B"},
      {"\x1b[25~a", "00+54 61"},
      {"\x1b[11;9~", "00+3F"},
      {"\x1b[11~", "00+3B"},  // the built-in rxvt form still works
      {"\x1b[A\x1bx", "00+48 00+2D"},
      {"\x1b[99~b", "62"},
      {"x", "78"},
      {"\x1b\t", "00+0F"},
      {"\x1b\x1b[G", ""},        // Alt with the keypad's centre: no such key
      {"\x1b\x1b[[A", "00+68"},  // Alt with the terminal's own F1
      {"\x1b\x1b[25~z", "7A"},   // Alt with a key that has no Alt combination
      {"\x1b\x1b[11;9~", "00+6C"},
  };
  for (const TestCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string_view(c.input)));
    EXPECT_EQ(DecodeWhole(c.input, &terminal), c.events);
    EXPECT_EQ(DecodeByteByByte(c.input, &terminal), c.events);
  }
  EXPECT_EQ(DecodeKey("\x1b[11;", true, &terminal).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b\x1b[11;", true, &terminal).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b", true, &terminal).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeWhole("\x1b", &terminal), "1B");
}

}  // namespace
}  // namespace velt
