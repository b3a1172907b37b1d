// The export-csv command: a data file's records as CSV of decoded values, each record checked
// to come back byte for byte through import-csv before any of the CSV is written.
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "store/forecast_record.h"
#include "tools/commands/commands.h"
#include "tools/formats/csv.h"
#include "tools/formats/forecast_csv.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/message_text.h"
#include "tools/output/text_output.h"

namespace velt::tool {

namespace {

constexpr char kExportCsvHelp[] =
    "Writes the records of the data file DATAFILE as CSV in key order to the file CSV, or to\n"
    "standard output when CSV is - or not given: the header row that forecast-data\n"
    "import-csv reads, then one row of decoded values per record, CRLF line ends. Importing\n"
    "the output gives the same records byte for byte. A record that could not come back so\n"
    "(a field that does not convert, a number not written as plain digits of the field's\n"
    "width, a date that is not a calendar date, a ticker that is empty, not upper case, not\n"
    "printable ASCII or holding a blank, a damaged record) is named on standard error with\n"
    "its field, and then no CSV is written at all. CSV must be a regular file, a symlink to\n"
    "one or not exist yet, and must not be DATAFILE.\n"
    "\n"
    "Exit status: 0 written, 1 a record that cannot be exported, a bad file or a write\n"
    "failure, 2 usage error.\n";

int RunExportCsv(const CommandCall& call) {
  std::ostream& out = call.Out();
  std::ostream& err = call.Err();
  constexpr std::string_view kName = "export-csv";
  std::string error;
  const std::string& path = call.Operand(0);
  const std::string output_path = call.OperandOr(1, "-");

  RecordFile file;
  if (!OpenForecastData(kName, path, &file, err)) return kExitFailure;
  TextOutput output;
  if (!output.Open(output_path, out, IdentityOf(path), path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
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
          RecordMessage(call, path, number, stored.key) << ": " << problem;
        }
        return true;
      },
      &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, kName, path, result, error);
    return kExitFailure;
  }
  if (bad > 0) {
    call.Error() << bad << " of " << Counted(number, "record")
                 << " cannot be exported as values that import back the same; no CSV written";
    return kExitFailure;
  }
  output.Stream() << csv;
  output.Good();
  if (!output.Finish(&error)) {
    call.Error() << error;
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

extern const CommandSpec kExportCsvCommand = {
    .name = "export-csv",
    .summary = "write a data file's records as CSV of decoded values",
    .operands = "DATAFILE [CSV]",
    .min_operands = 1,
    .max_operands = 2,
    .operands_named = "DATAFILE and perhaps CSV",
    .description = kExportCsvHelp,
    .run = RunExportCsv,
};

}  // namespace velt::tool
