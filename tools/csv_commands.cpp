// The CSV commands: import checks every row and value before writing the file in one go;
// export checks every record before writing any of the CSV.
#include "tools/csv_commands.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "platform/record_file_writer.h"
#include "tools/csv.h"
#include "tools/data_file_reader.h"
#include "tools/forecast_csv.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

constexpr char kImportCsvHelp[] =
    "usage: forecast-data import-csv CSV DATAFILE\n"
    "\n"
    "Builds the data file DATAFILE from CSV (RFC 4180: commas, CRLF or LF line ends, fields\n"
    "quoted with double quotes where needed). The first row is the header:\n"
    "\n"
    "  ticker,date,volume_hundreds,percent1,...,percent6,change1,...,change6,\n"
    "  last,high,low,prev_close\n"
    "\n"
    "then one row per record: the ticker (1 to 6 characters, upper case), the forecast date\n"
    "as six digits YYMMDD, the volume in hundreds of shares (0 to 999999), the six forecast\n"
    "percents (-5000 to 4999), the six forecast dollar changes (-1562.5 to 1562.46875) and\n"
    "last, high, low and previous close (0 to 31249.96875). Dollar amounts are decimal and\n"
    "must be whole numbers of 32nds of a dollar (50, 49.75, 0.03125). No ticker and date may\n"
    "appear twice. Every bad value is named by its row (the header is row 1) and column;\n"
    "nothing is written unless every row is good, and then DATAFILE is replaced atomically.\n"
    "\n"
    "Exit status: 0 written, 1 bad input or a write failure, 2 usage error.\n";

constexpr char kExportCsvHelp[] =
    "usage: forecast-data export-csv DATAFILE\n"
    "\n"
    "Writes the records of the data file DATAFILE to standard output as CSV in key order: the\n"
    "header row that forecast-data import-csv reads, then one row of decoded values per\n"
    "record, CRLF line ends. Importing the output gives the same records byte for byte. A\n"
    "record that could not come back so (a field that does not convert, a number not written\n"
    "as plain digits of the field's width, a ticker that is empty, not upper case or not\n"
    "printable ASCII, a damaged record) is named on standard error with its field, and then\n"
    "no CSV is written at all.\n"
    "\n"
    "Exit status: 0 written, 1 a record that cannot be exported or a bad file, 2 usage error.\n";

std::string Location(int row, int column) {
  std::string text = "row " + std::to_string(row);
  if (column > 0 && column <= static_cast<int>(kCsvColumns.size())) {
    text += ", column " + std::to_string(column) + " (" +
            std::string(kCsvColumns[static_cast<size_t>(column - 1)]) + ")";
  } else if (column > 0) {
    text += ", column " + std::to_string(column);
  }
  return text;
}

std::string HeaderText() {
  std::string text;
  for (const std::string_view column : kCsvColumns) {
    if (!text.empty()) text += ',';
    text += column;
  }
  return text;
}

struct RowProblem {
  int row = 0;
  int column = 0;
  std::string message;
};

// The records of the CSV text in key order, or the problems of every bad row.
bool RecordsFromCsv(std::string_view text, std::vector<std::string>* records,
                    std::vector<RowProblem>* problems) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
  std::vector<CsvRow> rows;
  CsvError error;
  if (!ParseCsv(text, &rows, &error)) {
    problems->push_back({error.row, error.column, error.message});
    return false;
  }
  if (rows.empty()) {
    problems->push_back({0, 0, "the CSV is empty"});
    return false;
  }
  const std::vector<std::string>& header = rows[0].fields;
  if (!std::equal(header.begin(), header.end(), kCsvColumns.begin(), kCsvColumns.end())) {
    problems->push_back({1, 0, "the header row must be " + HeaderText()});
    return false;
  }
  if (rows.size() == 1) {
    problems->push_back({0, 0, "no records: the CSV holds only its header"});
    return false;
  }
  std::map<std::string, int, std::less<>> row_of_key;
  for (size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    if (row.fields.size() != kCsvColumns.size()) {
      problems->push_back({row.row, 0,
                           std::to_string(row.fields.size()) + " columns; the header has " +
                               std::to_string(kCsvColumns.size())});
      continue;
    }
    std::string record;
    std::vector<CsvValueProblem> value_problems;
    if (!RecordFromCsvValues(row.fields, &record, &value_problems)) {
      for (const CsvValueProblem& problem : value_problems) {
        problems->push_back({row.row, problem.column, problem.message});
      }
      continue;
    }
    const std::string key = record.substr(0, static_cast<size_t>(kTickerKeyLength));
    const auto [seen, inserted] = row_of_key.emplace(key, row.row);
    if (!inserted) {
      problems->push_back({row.row, 1,
                           "duplicate key \"" + key + "\" (ticker and date first on row " +
                               std::to_string(seen->second) + ")"});
      continue;
    }
    records->push_back(std::move(record));
  }
  if (!problems->empty()) return false;
  std::sort(records->begin(), records->end());
  return true;
}

}  // namespace

int RunImportCsvCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  constexpr char kName[] = "import-csv";
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {kName, kImportCsvUsage, kImportCsvHelp, 2, 2, "CSV and DATAFILE"},
                    &parsed, out, err, &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& csv_path = parsed.operands[0];
  const std::string& data_path = parsed.operands[1];

  std::string text;
  if (!ReadWholeFile(csv_path, &text, &error)) {
    err << kToolName << ' ' << kName << ": " << error << '\n';
    return kExitFailure;
  }
  std::vector<std::string> records;
  std::vector<RowProblem> problems;
  if (!RecordsFromCsv(text, &records, &problems)) {
    for (const RowProblem& problem : problems) {
      err << kToolName << ' ' << kName << ": " << csv_path;
      if (problem.row > 0) err << ": " << Location(problem.row, problem.column);
      err << ": " << problem.message << '\n';
    }
    err << kToolName << ' ' << kName << ": " << data_path << " not written\n";
    return kExitFailure;
  }
  const std::vector<std::string_view> views(records.begin(), records.end());
  const RecordFileResult result = CreateRecordFile(data_path, kForecastFileLayout, views, &error);
  if (result != RecordFileResult::kOk) {
    err << kToolName << ' ' << kName << ": " << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  out << kToolName << ' ' << kName << ": " << records.size() << " records written to " << data_path
      << '\n';
  return kExitOk;
}

int RunExportCsvCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  constexpr char kName[] = "export-csv";
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {kName, kExportCsvUsage, kExportCsvHelp, 1, 1, "DATAFILE"}, &parsed, out,
                    err, &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& path = parsed.operands[0];

  RecordFile file;
  if (!OpenForecastData(kName, path, &file, err)) return kExitFailure;
  std::string csv;
  {
    std::vector<std::string> header(kCsvColumns.begin(), kCsvColumns.end());
    csv = CsvRecord(header);
  }
  int number = 0;
  int bad = 0;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        ++number;
        std::vector<std::string> values;
        std::vector<std::string> problems;
        if (!stored.key_is_blob) problems.push_back("its key is not stored as bytes (BLOB)");
        if (stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
            stored.record.substr(0, kTickerKeyLength) != stored.key) {
          problems.push_back("it is stored under another key than its first 12 bytes");
        }
        if (CsvValuesFromRecord(stored.record, &values, &problems) && problems.empty()) {
          csv += CsvRecord(values);
          return true;
        }
        ++bad;
        for (const std::string& problem : problems) {
          err << kToolName << ' ' << kName << ": " << path << ": record " << number << " (key \""
              << stored.key << "\"): " << problem << '\n';
        }
        return true;
      },
      &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, kName, path, result, error);
    return kExitFailure;
  }
  if (bad > 0) {
    err << kToolName << ' ' << kName << ": " << bad << " of " << number
        << " records cannot be exported as values that import back the same; no CSV written\n";
    return kExitFailure;
  }
  out << csv;
  out.flush();
  if (!out) {
    err << kToolName << ' ' << kName << ": cannot write the output\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velt::tool
