// The text form of an issue: one 96-byte forecast record per line, LF or CRLF line ends, as
// the data tool loads it and dumps it. Also the record file layout of a forecast file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "store/forecast_record.h"

namespace velt::tool {

// A forecast file: 96-byte records keyed by their first 12 bytes.
inline constexpr RecordFileLayout kForecastFileLayout{kForecastRecordLength, 0, kTickerKeyLength};

struct TextRecord {
  std::string bytes;  // the record's 96 bytes
  int line = 0;       // 1-based line number in the text
};

struct LineProblem {
  int line = 0;  // 0: the text as a whole
  std::string message;
};

// Reads every line of `text` as a record. Returns true with `records` in key order when every
// line is a record and no key appears twice; otherwise false with one problem per bad line,
// in line order (a line holding a key seen before names the earlier line too).
bool ReadTextRecords(std::string_view text, std::vector<TextRecord>* records,
                     std::vector<LineProblem>* problems);

// The text of `records`: each followed by "\n".
std::string RecordsText(const std::vector<std::string>& records);

}  // namespace velt::tool
