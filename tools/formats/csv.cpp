// The RFC 4180 reader and writer of the data tool's CSV commands. The reader is a byte-wise
// scan over a buffer refilled a chunk at a time.
#include "tools/formats/csv.h"

#include <algorithm>
#include <cstring>

namespace velt::tool {

namespace {
constexpr size_t kChunk = 1 << 16;
}  // namespace

// Erasing the bytes already taken moves the reader's place to 0, so offsets and views into the
// buffer from before the call no longer hold. It loops because the source may give fewer bytes
// than asked.
bool CsvReader::Refill(size_t wanted) {
  buffer_.erase(0, position_);
  position_ = 0;
  while (buffer_.size() < wanted && !at_end_ && !failed_) {
    const size_t kept = buffer_.size();
    buffer_.resize(kept + kChunk);
    const long got = source_(buffer_.data() + kept, kChunk);
    // Cuts the buffer back to the bytes that really came; a failed read (-1) adds none.
    buffer_.resize(kept + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got < 0) failed_ = true;
    if (got == 0) at_end_ = true;
  }
  return buffer_.size() >= wanted;
}

// kEnd stands for a failed source as well as the end of the text, so callers test failed_ to tell
// them apart. The unsigned cast keeps a byte FFh (255) from looking like kEnd (-1).
inline int CsvReader::Peek(size_t ahead) {
  if (position_ + ahead >= buffer_.size() && !Refill(ahead + 1)) return kEnd;
  return static_cast<unsigned char>(buffer_[position_ + ahead]);
}

inline void CsvReader::Take() {
  ++position_;
  ++record_bytes_;
}

std::string DelimiterName(char delimiter) {
  if (delimiter == '\t') return "tab";
  return std::string("'") + delimiter + "'";
}

std::string_view CsvReader::Ahead(size_t count) {
  if (buffer_.size() - position_ < count) Refill(count);
  return std::string_view(buffer_).substr(position_, count);
}

void CsvReader::SkipByteOrderMark() {
  if (Peek(0) == 0xEF && Peek(1) == 0xBB && Peek(2) == 0xBF) position_ += 3;
}

CsvReader::Step CsvReader::Next(CsvRow* row, CsvError* error) {
  row->fields.clear();
  row->too_long = false;
  // Looked at before the row is counted, so a line end that closes the text starts no further
  // empty record.
  if (Peek(0) == kEnd) return failed_ ? Step::kFailed : Step::kEnd;
  row->row = ++rows_;
  row->line = line_;
  record_bytes_ = 0;
  std::string field;
  // Past kLongestCsvRecord bytes the record's fields are dropped and no more are kept.
  auto check_length = [&] {
    if (record_bytes_ > kLongestCsvRecord && !row->too_long) {
      row->too_long = true;
      row->fields = {};
      field = {};
    }
  };
  // The byte is already counted by Take when this runs. Once the record is too long, scanning goes
  // on without storing, so quoting is still checked and lines are still counted.
  auto keep = [&](char c) {
    check_length();
    if (!row->too_long) field += c;
  };
  int column = 0;
  for (;;) {
    ++column;
    field.clear();
    if (Peek(0) == '"') {
      Take();
      bool closed = false;
      for (int c = Peek(0); c != kEnd; c = Peek(0)) {
        Take();
        if (c == '"') {
          if (Peek(0) == '"') {
            keep('"');
            Take();
            continue;
          }
          closed = true;
          break;
        }
        if (c == '\n') ++line_;
        keep(static_cast<char>(c));
      }
      // Tested before `closed`: a source that fails inside quotes would otherwise be reported as
      // an unclosed field.
      if (failed_) return Step::kFailed;
      if (!closed) {
        *error = {row->row, column, "a quoted field is not closed before the end of the text"};
        return Step::kBroken;
      }
      const int next = Peek(0);
      if (next != kEnd && next != delimiter_ && next != '\n' &&
          !(next == '\r' && (Peek(1) == '\n' || Peek(1) == kEnd))) {
        const auto found = static_cast<char>(next);
        const std::string shown = found == '\t' || (found > ' ' && found < 0x7F)
                                      ? DelimiterName(found)
                                      : std::string("another byte");
        *error = {row->row, column,
                  "a closing double quote is followed by " + shown + ", not by the delimiter " +
                      DelimiterName(delimiter_) + " or a line end",
                  found};
        return Step::kBroken;
      }
    } else {
      // A CR ends the field only before LF or at the end of the text; in "a\rb" it is kept as
      // data.
      for (int c = Peek(0); c != kEnd && c != delimiter_ && c != '\n' &&
                            !(c == '\r' && (Peek(1) == kEnd || Peek(1) == '\n'));
           c = Peek(0)) {
        if (c == '"') {
          *error = {row->row, column, "a double quote inside a field that does not begin with one"};
          return Step::kBroken;
        }
        Take();
        keep(static_cast<char>(c));
      }
    }
    if (failed_) return Step::kFailed;
    // Quotes never pass through keep, so the length is tested again here: 4095 letters in quotes
    // reach keep at 4096 bytes, and only the closing quote makes 4097.
    check_length();
    if (!row->too_long) row->fields.push_back(std::move(field));
    const int next = Peek(0);
    if (next == kEnd) break;
    // Taken after the length check, so a closing line end never counts, while a delimiter counts
    // towards the next field's check.
    Take();
    // After a delimiter another field always follows, so "a," yields "a" and an empty field.
    if (next == delimiter_) continue;
    if (next == '\r' && Peek(0) == '\n') Take();  // CRLF
    ++line_;
    break;
  }
  return failed_ ? Step::kFailed : Step::kRecord;
}

bool IsCsvText(std::string_view text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') return false;  // a char below 0 is a byte of 80h or above
  }
  return true;
}

std::string QuoteCsvField(std::string_view field) {
  // Semicolons and tabs need no quotes, because CsvRecord parts fields by commas only.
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
