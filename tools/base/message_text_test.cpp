// Tests of the escaping of the data tool's messages: each kind of byte that could drive a
// terminal is shown as \xHH while valid UTF-8 text stays, and a hostile key in a data file
// reaches check's and export-csv's messages only escaped, while dump's output stays exact.
#include "tools/base/message_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/base/exit_codes.h"
#include "tools/compute/sample_issue.h"

namespace velt::tool {
namespace {

TEST(PrintableText, EscapesWhatCouldDriveATerminalAndKeepsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  const Case kCases[] = {
      {"plain ASCII", "ABC   930326, 50%", "ABC   930326, 50%"},
      {"OSC title sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"OSC 52 clipboard write", "\x1b]52;c;aGk=\x1b\\", "\\x1b]52;c;aGk=\\x1b\\"},
      {"CSI", "\x1b[2J", "\\x1b[2J"},
      {"tab, CR, NUL", std::string("a\tb\rc\0d", 7), "a\\x09b\\x0dc\\x00d"},
      {"DEL", "x\x7fy", "x\\x7fy"},
      {"C1 control CSI as UTF-8",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"C1 control as a lone byte",
       "\x9b"
       "2J",
       "\\x9b2J"},
      {"e acute kept", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"no-break space kept", "\xc2\xa0", "\xc2\xa0"},
      {"euro sign and a four-byte character kept", "\xe2\x82\xac \xf0\x9f\x93\x88",
       "\xe2\x82\xac \xf0\x9f\x93\x88"},
      {"a lone continuation byte", "a\x80z", "a\\x80z"},
      {"an invalid byte", "\xff\xfe", "\\xff\\xfe"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
      {"a sequence cut by ESC", "\xe2\x1b", "\\xe2\\x1b"},
      // Every continuation byte is checked: a line feed in any place of a sequence ends it.
      {"three bytes, valid", "\xe1\x80\x80", "\xe1\x80\x80"},
      {"three bytes, a line feed third", "\xe1\x80\n", "\\xe1\\x80\\x0a"},
      {"three bytes, a line feed second", "\xe1\n\x80", "\\xe1\\x0a\\x80"},
      {"four bytes, valid", "\xf1\x80\x80\x80", "\xf1\x80\x80\x80"},
      {"four bytes, a line feed fourth", "\xf1\x80\x80\n", "\\xf1\\x80\\x80\\x0a"},
      {"four bytes, a line feed third", "\xf1\x80\n\x80", "\\xf1\\x80\\x0a\\x80"},
      {"four bytes, a lead byte third", "\xf1\x80\xc3\xa9", "\\xf1\\x80\xc3\xa9"},
      // The C1 controls end at U+009F; the separators and bidirectional controls are escaped
      // as controls are, their neighbours kept.
      {"U+009F", "\xc2\x9f", "\\xc2\\x9f"},
      {"U+2027 kept", "\xe2\x80\xa7", "\xe2\x80\xa7"},
      {"U+2028 line separator", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
      {"U+2029 paragraph separator", "\xe2\x80\xa9", "\\xe2\\x80\\xa9"},
      {"U+202A left-to-right embedding", "\xe2\x80\xaa", "\\xe2\\x80\\xaa"},
      {"U+202E right-to-left override", "\xe2\x80\xae", "\\xe2\\x80\\xae"},
      {"U+202F kept", "\xe2\x80\xaf", "\xe2\x80\xaf"},
      {"U+2065 kept", "\xe2\x81\xa5", "\xe2\x81\xa5"},
      {"U+2066 left-to-right isolate", "\xe2\x81\xa6", "\\xe2\\x81\\xa6"},
      {"U+2069 pop directional isolate", "\xe2\x81\xa9", "\\xe2\\x81\\xa9"},
      {"U+206A kept", "\xe2\x81\xaa", "\xe2\x81\xaa"},
      {"U+A028 kept (the same last bytes)", "\xea\x80\xa8", "\xea\x80\xa8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintableText(c.bytes), c.shown);
  }
}

TEST(MessageLine, OutsideTextNeverEndsTheLine) {
  struct Case {
    const char* name;
    std::string outside;  // written between the program's "key \"" and "\": bad"
    std::string shown;
  };
  const Case kCases[] = {
      {"plain", "ABC", "ABC"},
      {"a line feed", "A\nforecast-data: all good", "A\\x0aforecast-data: all good"},
      {"a line feed at the end", "A\n", "A\\x0a"},
      {"CR LF", "A\r\nB", "A\\x0d\\x0aB"},
      {"ESC and TAB", "\x1b[2J\t", "\\x1b[2J\\x09"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"a C1 control", "\xc2\x85", "\\xc2\\x85"},  // NEL, a line end to some terminals
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string expected = "forecast-data check: key \"" + c.shown + "\": bad\n";
    // As a std::string, a std::string_view and a char pointer alike.
    std::ostringstream as_string, as_view, as_pointer;
    MessageLine(as_string, "forecast-data check: ") << "key \"" << c.outside << "\": bad";
    MessageLine(as_view, "forecast-data check: ")
        << "key \"" << std::string_view(c.outside) << "\": bad";
    if (c.outside.find('\0') == std::string::npos) {
      MessageLine(as_pointer, "forecast-data check: ")
          << "key \"" << c.outside.c_str() << "\": bad";
      EXPECT_EQ(as_pointer.str(), expected);
    }
    EXPECT_EQ(as_string.str(), expected);
    EXPECT_EQ(as_view.str(), expected);
  }
}

TEST(MessageLine, TheProgramsOwnTextNumbersAndLineEnd) {
  std::ostringstream target;
  MessageLine(target) << "record " << 12 << ", " << int64_t{-3} << ' ' << size_t{7} << ':'
                      << "\n";  // the program's own end: not doubled
  MessageLine(target) << "a program tab\tand line feed\nwithin";  // still one line
  { MessageLine empty(target); }
  EXPECT_EQ(target.str(),
            "record 12, -3 7:\n"
            "a program tab\\x09and line feed\\x0awithin\n"
            "\n");
}

TEST(MessageStream, TakesMessageLinesWholeAndLooseBytesAsOneLine) {
  std::ostringstream target;
  {
    MessageStream messages(target);
    MessageLine(messages) << "first " << std::string("A\nB");
    messages << "loose \x1b" << '\n'
             << "caf\xc3"
             << "\xa9";  // written outside a message line
    MessageLine(messages) << "second";
    messages << "no end";
  }
  EXPECT_EQ(target.str(),
            "first A\\x0aB\n"
            "loose \\x1b\\x0acaf\xc3\xa9\n"
            "second\n"
            "no end\n");
}

// True when `text` holds no byte that a terminal takes as a control, line ends aside.
bool NoControlBytes(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) return false;
  }
  return true;
}

TEST(MessageStream, AHostileKeyReachesTheToolsMessagesOnlyEscaped) {
  testing::TempFolder folder("velt-messages-");
  const std::string text = folder / "issue.txt";
  const std::string data = folder / "#_930329.OPT";
  // The ticker sets the terminal's title; a bad field makes check name the record.
  std::string hostile = kSampleAbcRecord;
  hostile.replace(0, 6, "\x1b]0;x\x07");
  hostile.replace(18, 4, "XX12");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(text, hostile + "\n", &error)) << error;
  ASSERT_EQ(Tool({"load", text, data}).code, kExitOk);

  const std::string shown_key = "\\x1b]0;x\\x07930326";
  struct Case {
    const char* command;
    std::string message;  // on standard error
  };
  const Case kCases[] = {
      {"check", "record 1 (key \"" + shown_key + "\"): PercentField1 \"XX12\" is not a number"},
      {"export-csv", "record 1 (key \"" + shown_key + "\"): TickerField \"\\x1b]0;x\\x07\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    const ToolRun run = Tool({c.command, data});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(NoControlBytes(run.err)) << run.err;
    EXPECT_TRUE(NoControlBytes(run.out)) << run.out;
  }
  // dump's output is data: byte for byte the record, escape sequence and all.
  const ToolRun dump = Tool({"dump", data});
  EXPECT_EQ(dump.code, kExitOk) << dump.err;
  EXPECT_EQ(dump.out, hostile + "\n");

  // An argument is shown escaped too, on standard output's status line as on standard error.
  const std::string odd = folder / "new\x1b[2J.OPT";
  const ToolRun load = Tool({"load", text, odd});
  EXPECT_EQ(load.code, kExitOk) << load.err;
  EXPECT_NE(load.out.find("new\\x1b[2J.OPT"), std::string::npos) << load.out;
  EXPECT_TRUE(NoControlBytes(load.out)) << load.out;
  const ToolRun missing = Tool({"check", folder / "gone\x9b.OPT"});
  EXPECT_NE(missing.err.find("gone\\x9b.OPT"), std::string::npos) << missing.err;
}

TEST(Counted, OneIsSingular) {
  EXPECT_EQ(Counted(0, "record"), "0 records");
  EXPECT_EQ(Counted(1, "record"), "1 record");
  EXPECT_EQ(Counted(2, "column"), "2 columns");
}

}  // namespace
}  // namespace velt::tool
