// Comma-separated values as RFC 4180 has them: fields parted by commas, records by CRLF (LF
// is taken too), and a field that holds a comma, a double quote or a line end enclosed in
// double quotes, with each double quote inside it doubled. A reader may part fields by a
// semicolon or a tab instead (what spreadsheets write in many locales). Parsing is strict
// and names the row and column where the text breaks the rules. Records are read one at a
// time from a source of bytes, a chunk at a time, and a record longer than any a CSV
// command writes is named as too long and read past without being held.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::tool {

// The most bytes of one record that a reader holds: its quotes and the line ends inside its
// quoted fields counted, the line end that closes it not.
inline constexpr size_t kLongestCsvRecord = 4096;

struct CsvRow {
  std::vector<std::string> fields;  // none when too_long
  int64_t row = 0;                  // 1-based record number (the header is row 1)
  int64_t line = 0;                 // 1-based line on which the record begins
  bool too_long = false;            // more than kLongestCsvRecord bytes: its fields dropped
};

struct CsvError {
  int64_t row = 0;
  int column = 0;  // 1-based field number within the row
  std::string message;
  char found = 0;  // after a closing quote: the byte that stood where a delimiter belongs
};

// How messages name a delimiter: "','", "';'", "tab".
std::string DelimiterName(char delimiter);

// The records of a text one at a time. Holds one chunk of the text and at most one record of
// kLongestCsvRecord bytes, whatever the text holds.
class CsvReader {
 public:
  // Fills up to `room` bytes at `into`: their count, 0 at the end of the text, -1 when
  // reading failed.
  using Source = std::function<long(char* into, size_t room)>;
  explicit CsvReader(Source source, char delimiter = ',')
      : source_(std::move(source)), delimiter_(delimiter) {}
  void SetDelimiter(char delimiter) { delimiter_ = delimiter; }

  enum class Step {
    kRecord,  // `row` is the next record
    kEnd,     // no more records
    kBroken,  // `error`: a field breaks the quoting rules; nothing more is read
    kFailed,  // the source failed
  };
  // The next record. kBroken at the first field that breaks the quoting rules: a double quote
  // inside an unquoted field, anything but the delimiter or a line end after a closing quote, or a
  // quoted field left open at the end of the text. A line end after the last record is
  // optional; an empty text has no records.
  Step Next(CsvRow* row, CsvError* error);
  // Passes over a UTF-8 byte order mark at the start of the text, if one stands there.
  void SkipByteOrderMark();
  // Up to `count` bytes of the text from where the reader stands, none of them taken (they
  // stay for Next); fewer at the end of the text. Valid until the next call.
  std::string_view Ahead(size_t count);

 private:
  static constexpr int kEnd = -1;
  int Peek(size_t ahead);  // a byte (0 to 255) or kEnd
  void Take();
  bool Refill(size_t wanted);

  Source source_;
  char delimiter_;
  std::string buffer_;
  size_t position_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  int64_t rows_ = 0;
  int64_t line_ = 1;
  size_t record_bytes_ = 0;
};

// The one rule of every CSV the data tool writes (export-csv, top --csv, accuracy --csv) for
// text it takes from a file, a ticker or a date: printable ASCII only, 20h to 7Eh. A record
// whose text holds any other byte (a control such as ESC, a byte of UTF-8 or of none) is
// refused, named on standard error, and then no CSV is written at all.
bool IsCsvText(std::string_view text);

// The field as it is written in a record: unchanged, or enclosed in double quotes (its own
// doubled) when it holds a comma, a double quote, CR or LF.
std::string QuoteCsvField(std::string_view field);

// One record: the fields quoted as needed, parted by commas, ended by CRLF.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace velt::tool
