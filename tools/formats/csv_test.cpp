// Tests of the RFC 4180 reader and writer: quoting, doubled quotes, line ends inside quoted
// fields, CRLF and LF, a missing last line end, each broken rule with its row and column, and
// quoting that reads back to the same fields.
#include "tools/formats/csv.h"

#include <gtest/gtest.h>

namespace velt::tool {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Fields(const std::vector<CsvRow>& rows) {
  Rows fields;
  for (const CsvRow& row : rows) fields.push_back(row.fields);
  return fields;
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
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_TRUE(ParseCsv(c.text, &rows, &error)) << error.message;
    EXPECT_EQ(Fields(rows), c.rows);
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

TEST(Csv, QuotingOnlyWhereNeededAndReadsBack) {
  EXPECT_EQ(QuoteCsvField("ABC"), "ABC");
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
