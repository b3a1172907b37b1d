// The forecast CSV's dialects: the delimiter guess, the files that are no CSV, the header's
// check.
#include "tools/formats/csv_dialects.h"

#include <algorithm>
#include <vector>

#include "tools/formats/forecast_csv.h"

namespace velt::tool {

// Tells how a forecast CSV is parted and puts into words why a file or header cannot be taken.
// GuessDelimiter and NotCsvProblem look only at the first bytes, while HeaderProblem and
// IsEmptyRow judge a row already read by a CsvReader. The problem functions return an empty string
// when they find nothing wrong. The functions keep no state, so the caller carries the delimiter
// from one to the next.
char GuessDelimiter(std::string_view start) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : start) {
    if (c == '"') quoted = !quoted;  // a doubled quote inside a field turns it back at once
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // The mix of > and >= settles the ties: one semicolon and one tab give the semicolon, while one
  // comma and one semicolon fall through to the comma.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

std::string CsvHeaderText() {
  std::string text;
  for (const std::string_view column : kCsvColumns) {
    if (!text.empty()) text += ',';
    text += column;
  }
  return text;
}

std::string NotCsvProblem(std::string_view start) {
  if (start.starts_with("PK\x03\x04")) {
    return "is a spreadsheet file (a zip archive, as .xlsx and .ods files are), not CSV; "
           "save the sheet as CSV";
  }
  if (start.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    return "is a spreadsheet file (the binary .xls form), not CSV; save the sheet as CSV";
  }
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    return "is UTF-16 text, not CSV in UTF-8; save the sheet as CSV (UTF-8)";
  }
  return {};
}

std::string DelimiterOption(char delimiter) {
  // A shell would end the command at a bare semicolon, hence the quotes; a tab goes by name.
  return delimiter == '\t' ? std::string("--delimiter tab")
                           : std::string("--delimiter '") + delimiter + "'";
}

namespace {

// The fields of `text` parted by `delimiter`, quotes not looked at.
std::vector<std::string> SplitAt(std::string_view text, char delimiter) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t end = text.find(delimiter, start);
    // At the last field `end` is npos, and substr cuts the huge count down to what is left.
    fields.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

std::string HeaderProblem(const CsvRow& row, char delimiter) {
  if (!row.too_long &&
      std::equal(row.fields.begin(), row.fields.end(), kCsvColumns.begin(), kCsvColumns.end())) {
    return {};
  }
  std::string line;
  // Joining the fields with the delimiter they were read with brings back the header line, so that
  // it can be split by the others. A too-long row has no fields and ends at the general message.
  for (const std::string& field : row.fields) {
    if (!line.empty()) line += delimiter;
    line += field;
  }
  for (const char other : kCsvDelimiters) {
    if (other == delimiter) continue;
    const std::vector<std::string> fields = SplitAt(line, other);
    if (std::equal(fields.begin(), fields.end(), kCsvColumns.begin(), kCsvColumns.end())) {
      return "the header row is parted by " + DelimiterName(other) + ", not by " +
             DelimiterName(delimiter) + "; give " + DelimiterOption(other) +
             " (or leave --delimiter out)";
    }
  }
  return "the header row must be " + CsvHeaderText() +
         (delimiter == ',' ? std::string() : " (parted by " + DelimiterName(delimiter) + ")");
}

bool IsEmptyRow(const CsvRow& row) {
  // all_of is true for no fields at all, so a too-long row, whose fields were dropped, must be
  // ruled out first.
  return !row.too_long && std::all_of(row.fields.begin(), row.fields.end(),
                                      [](const std::string& field) { return field.empty(); });
}

}  // namespace velt::tool
