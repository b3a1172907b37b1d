// Splitting an issue's text into records, with every bad line named by its number.
#include "tools/text_records.h"

#include <algorithm>
#include <map>

namespace velt::tool {

// Turns an issue's text into records sorted by key, and records back into text. Reading goes on
// past a bad line, so one run names them all, but a single problem empties the records: a caller
// gets the full set or none. RecordsText ends lines with LF only, so CRLF ends do not survive a
// round trip.
bool ReadTextRecords(std::string_view text, std::vector<TextRecord>* records,
                     std::vector<LineProblem>* problems) {
  records->clear();
  problems->clear();
  std::map<std::string, int, std::less<>> first_line_of_key;
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    ++line;
    size_t end = text.find('\n', start);
    // The last line may lack its line end; a final one adds no empty line after it.
    if (end == std::string_view::npos) end = text.size();
    std::string_view bytes = text.substr(start, end - start);
    start = end + 1;
    // Dropped before the length check: 96 bytes and a CR pass.
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    if (bytes.size() != static_cast<size_t>(kForecastRecordLength)) {
      problems->push_back({line, std::to_string(bytes.size()) + " bytes; a record has " +
                                     std::to_string(kForecastRecordLength)});
      continue;
    }
    const std::string_view key = bytes.substr(0, kTickerKeyLength);
    // emplace keeps the existing entry, so a third copy also names the first line.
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

std::string RecordsText(const std::vector<std::string>& records) {
  std::string text;
  text.reserve(records.size() * (kForecastRecordLength + 1));
  for (const std::string& record : records) {
    text += record;
    text += '\n';
  }
  return text;
}

}  // namespace velt::tool
