// Tests of the dialect rules at their edges: the delimiter guess at every tie of two or three
// separators, with quotes hiding some and a second line that does not count; the first bytes
// of files that are no CSV, one byte short of each; the header's problems, a too-long row
// and an empty row.
#include "tools/formats/csv_dialects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/formats/forecast_csv.h"

namespace velt::tool {
namespace {

// Checks the dialect functions against tables of cases, each test running one function over its
// rows. The tables sit on the edges where a rule changes its answer: equal counts and one more, a
// whole signature and one byte less, a full header and one column less or more. Expected header
// texts are built by Joined from kCsvColumns, so they follow the column list when its names
// change. No state passes between the tests.
TEST(GuessDelimiter, TheMostFoundOutsideQuotesAndTiesInCommaSemicolonTabOrder) {
  struct Case {
    const char* name;
    std::string start;
    char delimiter;
  };
  // Most rows stand one separator away from another answer: "a;b\tc" is a tie and gives the
  // semicolon, and one more tab turns it to the tab.
  const Case kCases[] = {
      {"nothing", "", ','},
      {"no separator", "ticker", ','},
      {"one comma", "a,b", ','},
      {"one semicolon", "a;b", ';'},
      {"one tab", "a\tb", '\t'},
      {"comma = semicolon", "a,b;c", ','},
      {"semicolon one more than comma", "a;b;c,d", ';'},
      {"comma one more than semicolon", "a,b,c;d", ','},
      {"semicolon = tab", "a;b\tc", ';'},
      {"tab one more than semicolon", "a;b\tc\td", '\t'},
      {"semicolon one more than tab", "a;b;c\td", ';'},
      {"comma = tab", "a,b\tc", ','},
      {"tab one more than comma", "a\tb\tc,d", '\t'},
      {"all three equal", "a,b;c\td", ','},
      {"all three twice", "a,b,c;d;e\tf\tg", ','},
      {"quotes hide two commas", "\"a,b,c\";d", ';'},
      {"a doubled quote keeps the field open", "\"a\"\"b,c,d\";e", ';'},
      {"a quoted line end is no line end", "\"x\ny\";a;b\n", ';'},
      {"quotes hide every separator", "\"a;b\tc\"", ','},
      {"separators after the first line", "a,b\nc;d;e", ','},
      {"separators after a CRLF", "a;b\r\nc,d,e", ';'},
      {"a first line without separators", "ticker\na;b;c", ','},
  };
  // The case's name goes into the failure message, since the loop would otherwise not show which
  // row failed.
  for (const Case& c : kCases) EXPECT_EQ(GuessDelimiter(c.start), c.delimiter) << c.name;
}

TEST(DelimiterOption, NamesEachDelimiterAsTheOptionTakesIt) {
  EXPECT_EQ(DelimiterOption(','), "--delimiter ','");
  EXPECT_EQ(DelimiterOption(';'), "--delimiter ';'");
  EXPECT_EQ(DelimiterOption('\t'), "--delimiter tab");
}

TEST(NotCsvProblem, TheWholeSignatureAndNotOneByteLess) {
  const std::string zip = "PK\x03\x04";
  // The length is given so that the string holds exactly the eight signature bytes, and the
  // seven-byte case below is one short.
  const std::string xls("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  struct Case {
    std::string start;
    const char* words;  // in the problem; nullptr: no problem
  };
  const Case kCases[] = {
      {"", nullptr},
      {zip, "a zip archive"},
      {zip + "rest", "a zip archive"},
      {zip.substr(0, 3), nullptr},
      {"PK\x03\x05", nullptr},
      {xls, "binary .xls"},
      {xls.substr(0, 7), nullptr},
      {"\xFF\xFE", "UTF-16"},
      {"\xFE\xFF", "UTF-16"},
      {"\xFF", nullptr},
      {"\xFE", nullptr},
      {"\xFF\xFF", nullptr},
      {"\xEF\xBB\xBFticker,date", nullptr},  // UTF-8 with a byte order mark is CSV
      {"ticker,date", nullptr},
  };
  for (const Case& c : kCases) {
    // PrintToString escapes the bytes of the signatures that cannot be printed, which keeps the
    // trace readable.
    SCOPED_TRACE(::testing::PrintToString(c.start));
    const std::string problem = NotCsvProblem(c.start);
    if (c.words == nullptr) {
      // An exact comparison, because an empty string is how NotCsvProblem says that it knows no
      // reason against the file.
      EXPECT_EQ(problem, "");
    } else {
      // Only a telling part of the message is looked for, so the rest can be reworded without
      // touching this test.
      EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
    }
  }
}

// The header's names parted by `delimiter`, as one line.
std::string Joined(char delimiter, size_t count = kCsvColumns.size()) {
  // A `count` below the number of columns gives a header cut short: 18 leaves out the last of the
  // 19 names.
  std::string line;
  for (size_t i = 0; i < count; ++i)
    line += (i ? std::string(1, delimiter) : "") + std::string(kCsvColumns[i]);
  return line;
}

TEST(HeaderProblem, TheHeaderTheWrongDelimiterAndAnythingElse) {
  std::vector<std::string> header(kCsvColumns.begin(), kCsvColumns.end());
  // Put together here and not taken from CsvHeaderText, so a mistake in that function would show
  // as a difference.
  const std::string must_be = "the header row must be " + Joined(',');
  struct Case {
    const char* name;
    CsvRow row;
    char delimiter;
    std::string problem;
  };
  // Both start as copies of the right header and differ from it only in length. They show that a
  // match needs the same number of columns, not just the same names as far as one list goes.
  std::vector<std::string> short_header = header, long_header = header;
  short_header.pop_back();
  long_header.push_back("extra");
  std::vector<std::string> renamed = header;
  // Index 18 is the last column, so the comparison has to go through the whole row to notice the
  // change.
  renamed[18] = "prev";
  // Where only the fields of a row are given, its other members keep their defaults, so too_long
  // is false. A header read with the wrong delimiter is a row of one field that holds the whole
  // line, which is what Joined gives in those cases.
  const Case kCases[] = {
      {"the header", {header}, ',', ""},
      {"the header read with ';'", {header}, ';', ""},
      {"one column short", {short_header}, ',', must_be},
      {"one column more", {long_header}, ',', must_be},
      {"one name changed", {renamed}, ',', must_be},
      {"too long", {{}, 1, 1, true}, ',', must_be},
      {"not found with ';'", {renamed}, ';', must_be + " (parted by ';')"},
      {"not found with tab", {renamed}, '\t', must_be + " (parted by tab)"},
      {"semicolons read as commas",
       {{Joined(';')}},
       ',',
       "the header row is parted by ';', not by ','; give --delimiter ';' (or leave --delimiter "
       "out)"},
      {"tabs read as commas",
       {{Joined('\t')}},
       ',',
       "the header row is parted by tab, not by ','; give --delimiter tab (or leave --delimiter "
       "out)"},
      {"commas read as semicolons",
       {{Joined(',')}},
       ';',
       "the header row is parted by ',', not by ';'; give --delimiter ',' (or leave --delimiter "
       "out)"},
      // One quoted field holding the comma header, read with commas: not a wrong delimiter.
      {"the header quoted whole", {{Joined(',')}}, ',', must_be},
      {"semicolons one column short", {{Joined(';', 18)}}, ',', must_be},
  };
  for (const Case& c : kCases) EXPECT_EQ(HeaderProblem(c.row, c.delimiter), c.problem) << c.name;
}

TEST(IsEmptyRow, OnlyEmptyFieldsAndNeverATooLongRow) {
  struct Case {
    CsvRow row;
    bool empty;
  };
  // A row without fields counts as empty unless it is too long; the two cases differ only in that
  // flag. A single blank is content, so " " is not empty.
  const Case kCases[] = {
      {{{""}}, true},   {{{"", "", ""}}, true},    {{{}}, true}, {{{"", "x"}}, false},
      {{{" "}}, false}, {{{}, 1, 1, true}, false},  // a too-long row's fields were dropped, not
                                                    // empty
  };
  for (const Case& c : kCases) {
    // These cases have no names, so the number of fields and the too_long flag stand in for one
    // when a check fails.
    EXPECT_EQ(IsEmptyRow(c.row), c.empty) << c.row.fields.size() << " " << c.row.too_long;
  }
}

}  // namespace
}  // namespace velt::tool
