// Tests of the text form at its edges: a line one byte short of a record, a record and
// one byte more; CRLF, a last line without its end, an empty line; the line reader's longest
// line kept and one byte more, wherever in a block the line falls, and the lines after it.
#include "tools/formats/text_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/record_texts.h"
#include "tests/support/temp_folder.h"

namespace velt::tool {
namespace {

// A 96-byte record of `ticker` (six bytes) dated 930326, its other bytes digits.
std::string RecordOf(const std::string& ticker) { return ticker + "930326" + std::string(84, '5'); }

TEST(RecordLineProblem, OnlyNinetySixBytesAreARecord) {
  const std::pair<size_t, const char*> kCases[] = {
      {0, "0 bytes; a record has 96"},
      {1, "1 byte; a record has 96"},
      {2, "2 bytes; a record has 96"},
      {95, "95 bytes; a record has 96"},
      {96, ""},
      {97, "97 bytes; a record has 96"},
  };
  for (const auto& [size, problem] : kCases) {
    EXPECT_EQ(RecordLineProblem(std::string(size, 'x')), problem) << size;
  }
}

TEST(ReadTextRecords, LinesRecordsAndProblems) {
  const std::string a = RecordOf("AAA   "), b = RecordOf("BBB   ");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;   // in key order, when every line is good
    std::vector<std::string> problems;  // "LINE: MESSAGE"
  };
  const Case kCases[] = {
      {"empty", "", {}, {"0: no records: the text is empty"}},
      {"one with LF", a + "\n", {a}, {}},
      {"one with CRLF", a + "\r\n", {a}, {}},
      {"one without an end", a, {a}, {}},
      {"a last line without an end", b + "\r\n" + a, {a, b}, {}},  // sorted by key
      {"a CR alone at the end", a + "\r", {a}, {}},
      {"an empty line", a + "\n\n" + b + "\n", {}, {"2: 0 bytes; a record has 96"}},
      {"an empty last line", a + "\n\n", {}, {"2: 0 bytes; a record has 96"}},
      {"one byte short", a.substr(1) + "\n", {}, {"1: 95 bytes; a record has 96"}},
      {"one byte more", a + "x\r\n", {}, {"1: 97 bytes; a record has 96"}},
      {"a key twice",
       a + "\n" + b + "\n" + a + "\n",
       {},
       {"3: duplicate key \"AAA   930326\" (first on line 1)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<TextRecord> records;
    std::vector<LineProblem> problems;
    EXPECT_EQ(ReadTextRecords(c.text, &records, &problems), c.problems.empty());
    std::vector<std::string> bytes, named;
    for (const TextRecord& record : records) bytes.push_back(record.bytes);
    for (const LineProblem& problem : problems) {
      named.push_back(std::to_string(problem.line) + ": " + problem.message);
    }
    EXPECT_EQ(bytes, c.records);
    EXPECT_EQ(named, c.problems);
  }
}

// What a TextLineReader gives for a file of `text`: each line's length (or its first bytes
// for a long one) with whether it was too long, until the end.
struct Line {
  std::string bytes;
  bool too_long;
  int64_t number;
  bool operator==(const Line&) const = default;
};

std::vector<Line> ReadLines(const std::string& text) {
  velt::testing::TempFolder folder("velt-lines-");
  std::string error;
  EXPECT_TRUE(WriteWholeFile(folder / "text", text, &error)) << error;
  TextLineReader reader;
  EXPECT_TRUE(reader.Open(folder / "text", &error)) << error;
  std::vector<Line> lines;
  std::string_view line;
  while (reader.Next(&line)) {
    lines.push_back({std::string(line), reader.LineTooLong(), reader.LineNumber()});
  }
  EXPECT_FALSE(reader.Failed()) << reader.Error();
  return lines;
}

TEST(TextLineReader, RecordLinesCrlfAndALastLineWithoutItsEnd) {
  const std::string a = RecordOf("AAA   ");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"nothing", "", {}},
      {"one line end", "\n", {""}},
      {"a record with CRLF", a + "\r\n", {a}},
      {"a record without an end", a, {a}},
      {"two, the last without an end", a + "\r\n" + a, {a, a}},
      {"an empty line between", a + "\n\n" + a + "\n", {a, "", a}},
      {"a CR inside a line stays", "x\ry\r\n", {"x\ry"}},
      {"only the CR before the LF goes", "x\r\r\n", {"x\r"}},
      {"a CR at the end of the text", "x\r", {"x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Line> expected;
    for (const std::string& line : c.lines) {
      expected.push_back({line, false, static_cast<int64_t>(expected.size()) + 1});
    }
    EXPECT_EQ(ReadLines(c.text), expected);
  }
}

// A line of more than 4096 bytes is named as too long, given as its first 4096 bytes, and
// read past, whether it lies inside the first block read or runs over the end of one.
TEST(TextLineReader, TheLongestLineKeptAndOneByteMoreAnywhereInTheText) {
  const std::string x4096(kLongestLineKept, 'x');
  ASSERT_EQ(kLongestLineKept, 4096u);  // the length the load's messages name
  struct Case {
    const char* name;
    std::string line;  // with its line end, if any
    bool too_long;
  };
  const Case kCases[] = {
      {"4096 and LF", x4096 + "\n", false},
      {"4096 and CRLF", x4096 + "\r\n", false},
      {"4096 and a CR at the end", x4096 + "\r", false},
      {"4096 at the end", x4096, false},
      {"4097 and LF", x4096 + "y\n", true},
      {"4097 and CRLF", x4096 + "y\r\n", true},
      {"4097 at the end", x4096 + "y", true},
      {"4096 and a CR inside", x4096 + "\rz\n", true},
      {"far longer", std::string(100000, 'x') + "\n", true},
  };
  // Lines before the one tried: none, or 675 records, so that it runs over the end of
  // the first 64 KiB block read.
  std::string before;
  for (int i = 0; i < 675; ++i) before += RecordOf("AAA   ") + "\n";
  for (const Case& c : kCases) {
    for (const std::string& lead : {std::string(), before}) {
      SCOPED_TRACE(std::string(c.name) + (lead.empty() ? "" : ", across a block's end"));
      const bool ends = c.line.back() == '\n';
      const std::vector<Line> lines = ReadLines(lead + c.line + (ends ? "next\n" : ""));
      const size_t at = lead.empty() ? 0 : 675;
      ASSERT_EQ(lines.size(), at + (ends ? 2 : 1));
      EXPECT_EQ(lines[at].too_long, c.too_long);
      EXPECT_EQ(lines[at].bytes.size(), 4096u);
      EXPECT_TRUE(lines[at].bytes == x4096);  // its first 4096 bytes, the CR or "y" left out
      EXPECT_EQ(lines[at].number, static_cast<int64_t>(at) + 1);
      if (ends) {
        EXPECT_EQ(lines[at + 1], (Line{"next", false, static_cast<int64_t>(at) + 2}));
      }
    }
  }
}

TEST(TooLongLineProblem, NamesTheLimit) {
  EXPECT_EQ(TooLongLineProblem(),
            "more than 4096 bytes; a record has 96 (the rest of the line is skipped)");
}

}  // namespace
}  // namespace velt::tool
