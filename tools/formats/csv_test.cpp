// Tests of the RFC 4180 reader and writer: quoting, doubled quotes, line ends inside quoted
// fields, CRLF and LF, a missing last line end, each broken rule with its row and column, and
// quoting that reads back to the same fields; the same texts fed a byte at a time; a record
// of exactly the longest length held and one byte more; a byte order mark cut short.
#include "tools/formats/csv.h"
#include "tests/support/csv_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velt::tool {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Fields(const std::vector<CsvRow>& rows) {
  Rows fields;
  for (const CsvRow& row : rows) fields.push_back(row.fields);
  return fields;
}

// Every record of `text` read by a CsvReader whose source gives at most `chunk` bytes a call,
// after the byte order mark is skipped; reading stops at the first broken record.
std::vector<CsvRow> ReadAll(std::string_view text, size_t chunk, bool skip_mark = false) {
  size_t offset = 0;
  CsvReader reader([&](char* into, size_t room) {
    const size_t count = std::min({room, chunk, text.size() - offset});
    std::memcpy(into, text.data() + offset, count);
    offset += count;
    return static_cast<long>(count);
  });
  if (skip_mark) reader.SkipByteOrderMark();
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvError error;
  while (reader.Next(&row, &error) == CsvReader::Step::kRecord) rows.push_back(row);
  return rows;
}

TEST(Csv, ParsesFieldsAsRfc4180HasThem) {
  struct Case {
    std::string text;
    Rows rows;
  };
  const std::vector<Case> kCases = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,,\r\n", {{"a", "", ""}}},
      {",\n", {{"", ""}}},
      {"\"a,b\",c\r\n", {{"a,b", "c"}}},
      {"\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
      {"\"two\r\nlines\",x\r\ny,z\r\n", {{"two\r\nlines", "x"}, {"y", "z"}}},
      {"\"\",\"\"\r\n", {{"", ""}}},
      {" a , b \r\n", {{" a ", " b "}}},  // blanks belong to the field
      {"a\rb,c\n", {{"a\rb", "c"}}},      // a CR alone is no line end
      {"a,b\r", {{"a", "b"}}},
      {"\"a\"\r", {{"a"}}},  // a CR at the end after a closing quote
      {"\"a\"\r\nb\r\n", {{"a"}, {"b"}}},
      {"a,\r\n", {{"a", ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_TRUE(ParseCsv(c.text, &rows, &error)) << error.message;
    EXPECT_EQ(Fields(rows), c.rows);
    // The same records when the source gives one byte at a time: every look ahead refills.
    EXPECT_EQ(Fields(ReadAll(c.text, 1)), c.rows);
  }
}

TEST(Csv, RowsKnowTheirNumberAndFirstLine) {
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv("h1,h2\n\"a\nb\",c\nd,e\n", &rows, &error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].row, 2);
  EXPECT_EQ(rows[1].line, 2);
  EXPECT_EQ(rows[2].row, 3);
  EXPECT_EQ(rows[2].line, 4);  // the quoted line end moved it down
}

TEST(Csv, BrokenQuotingIsNamedByRowAndColumn) {
  struct Case {
    std::string text;
    int row, column;
    std::string words;
  };
  const std::vector<Case> kCases = {
      {"a,b\nc,d\"e\n", 2, 2, "double quote inside"},
      {"a,\"b\"c\n", 1, 2, "closing double quote is followed"},
      {"a,b\nc,\"open\n", 2, 2, "not closed"},
      {"x\ny\n\"a\"\"\n", 3, 1, "not closed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_FALSE(ParseCsv(c.text, &rows, &error));
    EXPECT_EQ(error.row, c.row);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find(c.words), std::string::npos) << error.message;
  }
}

// The limit is the one import-csv's help names: 4096 bytes of a record, its quotes and
// delimiters counted, its own line end not.
TEST(Csv, ARecordOfTheLongestLengthIsHeldAndOneByteMoreIsNot) {
  const auto a = [](size_t count) { return std::string(count, 'a'); };
  struct Case {
    const char* name;
    std::string record;               // without its line end
    std::vector<std::string> fields;  // none: too long
  };
  const Case kCases[] = {
      {"4095 bytes", a(4095), {a(4095)}},
      {"4096 bytes", a(4096), {a(4096)}},
      {"4097 bytes", a(4097), {}},
      {"4096 with quotes", "\"" + a(4094) + "\"", {a(4094)}},
      {"4097 with quotes", "\"" + a(4095) + "\"", {}},
      {"4096 with a delimiter", a(2047) + "," + a(2048), {a(2047), a(2048)}},
      {"4097 with a delimiter", a(2048) + "," + a(2048), {}},
      {"4096 with a doubled quote", "\"" + a(4092) + "\"\"\"", {a(4092) + "\""}},
      {"4097 with a doubled quote", "\"" + a(4093) + "\"\"\"", {}},
  };
  for (const Case& c : kCases) {
    for (const std::string end : {"\r\n", "\n", ""}) {
      SCOPED_TRACE(std::string(c.name) + (end.empty() ? ", no line end" : ""));
      const bool too_long = c.fields.empty();
      const std::string text = "x,y\r\n" + c.record + (end.empty() ? "" : end + "z\r\n");
      const std::vector<CsvRow> rows = ReadAll(text, 1000);
      ASSERT_EQ(rows.size(), end.empty() ? 2u : 3u);
      EXPECT_EQ(rows[1].too_long, too_long);
      EXPECT_EQ(rows[1].fields, c.fields);
      if (!end.empty()) {
        EXPECT_EQ(rows[2].fields, std::vector<std::string>{"z"});  // read on after it
        EXPECT_EQ(rows[2].row, 3);
      }
      std::vector<CsvRow> parsed;
      CsvError error;
      EXPECT_EQ(ParseCsv(text, &parsed, &error), !too_long);
      if (too_long) {
        EXPECT_EQ(error.row, 2);
        EXPECT_EQ(error.message, "a record of more than 4096 bytes");
      }
    }
  }
}

TEST(Csv, OnlyAWholeByteOrderMarkIsSkipped) {
  struct Case {
    std::string text;
    Rows rows;
  };
  const Case kCases[] = {
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF"
       "a,b\n",
       {{"a", "b"}}},
      {"\xEF\xBB", {{"\xEF\xBB"}}},
      {"\xEF", {{"\xEF"}}},
      {"\xEF\xBB"
       "a",
       {{"\xEF\xBB"
         "a"}}},
      {"\xEF"
       "a\xBB\xBF",
       {{"\xEF"
         "a\xBB\xBF"}}},
      {"\xEF"
       "x"
       "\xBF",
       {{"\xEF"
         "x"
         "\xBF"}}},
      {"\xBB\xBF"
       "a",
       {{"\xBB\xBF"
         "a"}}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a",
       {{"\xEF\xBB\xBF"
         "a"}}},  // one mark only
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(Fields(ReadAll(c.text, 1 << 16, true)), c.rows);
    EXPECT_EQ(Fields(ReadAll(c.text, 1, true)), c.rows);
  }
}

TEST(Csv, AheadShowsBytesWithoutTakingThem) {
  const std::string text = "a;b\nc;d\n";
  size_t offset = 0;
  CsvReader reader(
      [&](char* into, size_t room) {
        const size_t count = std::min<size_t>({room, 2, text.size() - offset});
        std::memcpy(into, text.data() + offset, count);
        offset += count;
        return static_cast<long>(count);
      },
      ';');
  EXPECT_EQ(reader.Ahead(5), "a;b\nc");
  EXPECT_EQ(reader.Ahead(100), text);
  CsvRow row;
  CsvError error;
  ASSERT_EQ(reader.Next(&row, &error), CsvReader::Step::kRecord);
  EXPECT_EQ(row.fields, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reader.Ahead(100), "c;d\n");
}

TEST(Csv, QuotingOnlyWhereNeededAndReadsBack) {
  EXPECT_EQ(QuoteCsvField("ABC"), "ABC");
  EXPECT_EQ(QuoteCsvField("a\rb"), "\"a\rb\"");
  EXPECT_EQ(QuoteCsvField(" A B "), " A B ");
  EXPECT_EQ(QuoteCsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(QuoteCsvField("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(QuoteCsvField("a\nb"), "\"a\nb\"");
  const std::vector<std::string> fields = {"plain", "", "a,b", "\"", "x\r\ny", " sp "};
  const std::string record = CsvRecord(fields);
  EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ParseCsv(record + record, &rows, &error)) << error.message;
  EXPECT_EQ(Fields(rows), (Rows{fields, fields}));
}

}  // namespace
}  // namespace velt::tool
