// The RFC 4180 reader and writer of the data tool's CSV commands.
#include "tools/csv.h"

namespace velt::tool {

// Converts CSV text to rows in one pass from left to right, and fields back to records. ParseCsv
// moves a single index through the text: the outer loop makes a row per turn, the inner one a
// field, and the character that stops a field decides whether the row goes on. On a failure the
// rows finished before the bad one stay in the output.
bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error) {
  rows->clear();
  size_t i = 0;
  int line = 1;
  int row_number = 0;
  while (i < text.size()) {
    CsvRow row;
    row.row = ++row_number;
    row.line = line;
    bool row_ended = false;
    while (!row_ended) {
      const int column = static_cast<int>(row.fields.size()) + 1;
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        bool closed = false;
        while (i < text.size()) {
          const char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (!closed) {
          *error = {row.row, column, "a quoted field is not closed before the end of the text"};
          return false;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') &&
            !(text[i] == '\r' && i + 1 == text.size())) {
          *error = {row.row, column,
                    "a closing double quote is followed by something else than "
                    "a comma or a line end"};
          return false;
        }
      } else {
        // A CR ends the field only before an LF or at the end of the text; elsewhere it is kept as
        // data.
        while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'))) {
          if (text[i] == '"') {
            *error = {row.row, column,
                      "a double quote inside a field that does not begin with one"};
            return false;
          }
          field += text[i++];
        }
      }
      row.fields.push_back(std::move(field));
      if (i >= text.size()) {
        row_ended = true;
      } else if (text[i] == ',') {
        // After a trailing comma the loop comes round once more and pushes an empty field, so "a,"
        // has two fields.
        ++i;
      } else {
        // A CR that is the last character also adds 2, which leaves the index one past the size;
        // the tests with < and >= still stop there.
        i += text[i] == '\r' ? 2u : 1u;  // CRLF or LF
        ++line;
        row_ended = true;
      }
    }
    rows->push_back(std::move(row));
  }
  return true;
}

std::string QuoteCsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += QuoteCsvField(fields[i]);
  }
  record += "\r\n";
  return record;
}

}  // namespace velt::tool
