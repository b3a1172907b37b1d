// The text form of an issue: one 96-byte forecast record per line, LF or CRLF line ends, as
// the data tool loads it and dumps it. Also the record file layout of a forecast file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/input_file.h"
#include "platform/records/record_file.h"
#include "store/forecast_record.h"

namespace velt::tool {

// A forecast file: 96-byte records keyed by their first 12 bytes.
inline constexpr RecordFileLayout kForecastFileLayout{kForecastRecordLength, 0, kTickerKeyLength};

// What is wrong with one line (its bytes without the line end) as a record; empty when it is
// a record.
std::string RecordLineProblem(std::string_view bytes);

// The most bytes of one line that a reader keeps: far more than a record line (96 bytes and
// a CR), so that a longer line is named as too long without being held.
inline constexpr size_t kLongestLineKept = 4096;

// What is wrong with a line longer than kLongestLineKept.
std::string TooLongLineProblem();

// A text file's lines one at a time, read a block at a time, by the rules of the text form:
// lines end at LF, a CR before the LF is not part of the line, and a last line without an
// end counts when it is not empty. At most a block and kLongestLineKept bytes are held: of a
// longer line only its first kLongestLineKept bytes are given, with LineTooLong(), and the
// rest of it is read past.
class TextLineReader {
 public:
  // Opens `path`, or standard input for "-".
  bool Open(const std::string& path, std::string* error);
  // The next line, valid until the next call; false at the end of the text or when reading
  // failed (then Failed() and Error()).
  bool Next(std::string_view* line);
  bool LineTooLong() const { return too_long_; }  // of the line last given
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  int64_t LineNumber() const { return line_; }  // of the line last given, 1-based
  const FileIdentity& Identity() const { return in_.Identity(); }
  bool IsRegularFile() const { return in_.IsRegularFile(); }

 private:
  bool Fill();
  void SkipRestOfLine();

  InputFile in_;
  std::string buffer_;
  std::string long_line_;  // the kept start of the last line when it was too long
  size_t start_ = 0;       // the first byte of buffer_ not yet given
  bool at_end_ = false;
  bool failed_ = false;
  bool too_long_ = false;
  std::string error_;
  int64_t line_ = 0;
};

}  // namespace velt::tool
