// For tests: an issue's text made from records, and the whole text read at once into records,
// the reference that the load command's line-by-line reader (TextLineReader) is checked
// against by the tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/forecast_record.h"
#include "tools/formats/text_records.h"

namespace velt::tool {

struct TextRecord {
  std::string bytes;  // the record's 96 bytes
  int line = 0;       // 1-based line number in the text
};

struct LineProblem {
  int64_t line = 0;  // 0: the text as a whole
  std::string message;
};

// Reads every line of `text` as a record. Returns true with `records` in key order when every
// line is a record and no key appears twice; otherwise false with one problem per bad line,
// in line order (a line holding a key seen before names the earlier line too).
inline bool ReadTextRecords(std::string_view text, std::vector<TextRecord>* records,
                            std::vector<LineProblem>* problems) {
  records->clear();
  problems->clear();
  std::map<std::string, int, std::less<>> first_line_of_key;
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    ++line;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view bytes = text.substr(start, end - start);
    start = end + 1;
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    if (std::string problem = RecordLineProblem(bytes); !problem.empty()) {
      problems->push_back({line, std::move(problem)});
      continue;
    }
    const std::string_view key = bytes.substr(0, kTickerKeyLength);
    const auto [seen, inserted] = first_line_of_key.emplace(key, line);
    if (!inserted) {
      problems->push_back({line, "duplicate key \"" + std::string(key) + "\" (first on line " +
                                     std::to_string(seen->second) + ")"});
      continue;
    }
    records->push_back({std::string(bytes), line});
  }
  if (line == 0) problems->push_back({0, "no records: the text is empty"});
  if (!problems->empty()) {
    records->clear();
    return false;
  }
  std::sort(records->begin(), records->end(), [](const TextRecord& a, const TextRecord& b) {
    return a.bytes.compare(0, kTickerKeyLength, b.bytes, 0, kTickerKeyLength) < 0;
  });
  return true;
}

// The text of `records`: each followed by "\n".
inline std::string RecordsText(const std::vector<std::string>& records) {
  std::string text;
  text.reserve(records.size() * (kForecastRecordLength + 1));
  for (const std::string& record : records) {
    text += record;
    text += '\n';
  }
  return text;
}

}  // namespace velt::tool
