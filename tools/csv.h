// Comma-separated values as RFC 4180 has them: fields parted by commas, records by CRLF (LF
// is taken too), and a field that holds a comma, a double quote or a line end enclosed in
// double quotes, with each double quote inside it doubled. Parsing is strict and names the
// row and column where the text breaks the rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velt::tool {

struct CsvRow {
  std::vector<std::string> fields;
  int row = 0;   // 1-based record number (the header is row 1)
  int line = 0;  // 1-based line on which the record begins
};

struct CsvError {
  int row = 0;
  int column = 0;  // 1-based field number within the row
  std::string message;
};

// Parses the whole of `text`. A line end after the last record is optional; an empty text
// has no rows. False and `error` at the first field that breaks the quoting rules: a double
// quote inside an unquoted field, anything but a comma or a line end after a closing quote,
// or a quoted field left open at the end of the text.
bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error);

// The field as it is written in a record: unchanged, or enclosed in double quotes (its own
// doubled) when it holds a comma, a double quote, CR or LF.
std::string QuoteCsvField(std::string_view field);

// One record: the fields quoted as needed, parted by commas, ended by CRLF.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace velt::tool
