// For tests: a whole CSV text parsed at once by the reader the commands use a block at a time.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "tools/formats/csv.h"

namespace velt::tool {

// Parses the whole of `text` with a CsvReader. False and `error` where it breaks the quoting
// rules or a record is longer than kLongestCsvRecord.
inline bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, CsvError* error) {
  rows->clear();
  size_t offset = 0;
  CsvReader reader([&](char* into, size_t room) {
    const size_t count = std::min(room, text.size() - offset);
    std::memcpy(into, text.data() + offset, count);
    offset += count;
    return static_cast<long>(count);
  });
  CsvRow row;
  for (;;) {
    switch (reader.Next(&row, error)) {
      case CsvReader::Step::kRecord:
        if (row.too_long) {
          *error = {row.row, 0,
                    "a record of more than " + std::to_string(kLongestCsvRecord) + " bytes"};
          return false;
        }
        rows->push_back(std::move(row));
        break;
      case CsvReader::Step::kEnd:
        return true;
      case CsvReader::Step::kBroken:
      case CsvReader::Step::kFailed:
        return false;
    }
  }
}

}  // namespace velt::tool
