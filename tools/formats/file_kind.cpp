// The start of a file told apart: database header, issue text line, CSV header row.
#include "tools/formats/file_kind.h"

#include "store/forecast_record.h"
#include "tools/formats/csv_dialects.h"

namespace velt::tool {

namespace {

// Sorts the first bytes of a file by tests in a fixed order: database header, emptiness,
// spreadsheet, line length, then CSV. The first test that fits returns, so the order decides
// between two that would fit. The header's size is given because its sixteenth byte is a NUL,
// where a view made from the bare literal would stop.
constexpr std::string_view kDatabaseHeader("SQLite format 3\0", 16);

// The first line of `start`, without its line end.
std::string_view FirstLine(std::string_view start) {
  // Without a line feed find() gives npos, and the whole of `start` is the line.
  std::string_view line = start.substr(0, start.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool LooksLikeCsvLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Has to come before the tests below: 96 bytes count as a record even when they start with
  // "ticker" or are all commas.
  if (line.size() == static_cast<size_t>(kForecastRecordLength)) return false;
  return line.starts_with("ticker") || line.find(GuessDelimiter(line)) != std::string_view::npos;
}

std::string NotADataFileText(std::string_view start) {
  if (start.starts_with(kDatabaseHeader)) return {};
  if (start.empty()) return "is empty, not a data file";
  if (std::string spreadsheet = NotCsvProblem(start); !spreadsheet.empty()) {
    return "is not a data file; it " + spreadsheet +
           ", then make a data file of it with forecast-data import-csv";
  }
  const std::string_view line = FirstLine(start);
  if (line.size() == static_cast<size_t>(kForecastRecordLength)) {
    return "is not a data file; it looks like an issue's text: make a data file of it with "
           "forecast-data load";
  }
  if (LooksLikeCsvLine(line)) {
    return "is not a data file; it looks like a CSV: make a data file of it with forecast-data "
           "import-csv";
  }
  return "is not a data file (made by forecast-data load or import-csv)";
}

}  // namespace velt::tool
