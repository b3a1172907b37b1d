// The export-csv command: a data file's records as CSV of decoded values, each record checked
// to come back byte for byte through import-csv. The CSV is streamed, never held: into a file
// that replaces its target only when every record was good, or to standard output after a
// first pass that only checks, so that no CSV is written when one record cannot be exported.
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "store/forecast_record.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/formats/csv.h"
#include "tools/formats/forecast_csv.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/output_file.h"
#include "tools/output/records_output.h"

namespace velt::tool {

namespace {

constexpr char kExportCsvHelp[] =
    "Writes the records of the data file DATAFILE as CSV in key order to the file\n"
    "CSV, or to standard output when CSV is - or not given: the header row that\n"
    "forecast-data import-csv reads, then one row of decoded values per record, CRLF\n"
    "line ends. Importing the output gives the same records byte for byte. A record\n"
    "that could not come back so (a field that does not convert, a number not written\n"
    "as plain digits of the field's width, a date that is not a calendar date, a\n"
    "ticker that is empty, not upper case, not printable ASCII or holding a blank, a\n"
    "damaged record) is named on standard error with its field, and then no CSV is\n"
    "written at all. CSV must be a regular file, a symlink to one or not exist yet,\n"
    "and must not be DATAFILE.\n"
    "\n"
    "The CSV is never held in memory. The file CSV is written beside its target and\n"
    "replaced in one step only when every record was good and the whole CSV is\n"
    "written; after any failure the old file stands as it was. To standard output the\n"
    "records are read twice: once to check them all, writing nothing, then again to\n"
    "write them as they are read. A file written is said on standard output (\"N\n"
    "records written to CSV\"); --quiet leaves it out.\n";

// The CSV values of `stored`, or false with what keeps it from coming back byte for byte.
bool ExportValues(const StoredRecord& stored, std::vector<std::string>* values,
                  std::vector<std::string>* problems) {
  if (!stored.key_is_blob) problems->push_back("its key is not stored as bytes (BLOB)");
  if (stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
      stored.record.substr(0, kTickerKeyLength) != stored.key) {
    problems->push_back("it is stored under another key than its first 12 bytes");
  }
  return CsvValuesFromRecord(stored.record, values, problems) && problems->empty();
}

// What one pass over the records found.
struct ExportPass {
  RecordFileResult result = RecordFileResult::kOk;
  std::string error;  // the read failure's detail
  int records = 0;
  int bad = 0;
};

// Reads every record in key order, names on standard error each one that cannot be exported,
// and writes the rows of the good ones to `csv` until the first bad one (nullptr: only checks).
// A failed write ends the pass (the output keeps its reason).
ExportPass RunPass(RecordFile& file, const CommandCall& call, const std::string& path,
                   OutputFile* csv) {
  ExportPass pass;
  std::vector<std::string> values;
  std::vector<std::string> problems;
  pass.result = file.ForEach(
      [&](const StoredRecord& stored) {
        ++pass.records;
        values.clear();
        problems.clear();
        if (ExportValues(stored, &values, &problems)) {
          if (csv == nullptr || pass.bad > 0) return true;
          csv->Stream() << CsvRecord(values);
          return csv->Good();
        }
        ++pass.bad;
        for (const std::string& problem : problems) {
          RecordMessage(call, path, pass.records, stored.key) << ": " << problem;
        }
        return true;
      },
      &pass.error);
  return pass;
}

int RunExportCsv(const CommandCall& call) {
  std::ostream& err = call.Err();
  const std::string_view name = call.Row().name;
  const std::string& path = call.DataFilePath();
  RecordFile& file = call.DataFile();
  OutputFile output;
  if (!OpenRecordsOutput(call, 1, &output)) return kExitFailure;
  const bool to_file = !output.ToStandardOutput();
  auto refused = [&](const ExportPass& pass, std::string_view consequence) {
    call.Error() << pass.bad << " of " << Counted(pass.records, "record")
                 << " cannot be exported as values that import back the same; " << consequence
                 << '\n';
    return kExitFailure;
  };
  if (!to_file) {  // standard output cannot be taken back: every record is checked first
    const ExportPass check = RunPass(file, call, path, nullptr);
    if (check.result != RecordFileResult::kOk) {
      ReportFileError(err, name, path, check.result, check.error);
      return kExitFailure;
    }
    if (check.bad > 0) return refused(check, "no CSV written");
  }
  {
    const std::vector<std::string> header(kCsvColumns.begin(), kCsvColumns.end());
    output.Stream() << CsvRecord(header);
  }
  const ExportPass pass = output.Good() ? RunPass(file, call, path, &output) : ExportPass{};
  if (pass.result != RecordFileResult::kOk || pass.bad > 0) {
    output.Abandon();
    if (pass.result != RecordFileResult::kOk) {
      ReportFileError(err, name, path, pass.result, pass.error);
      if (to_file) call.Error() << output.Name() << " not written";
      return kExitFailure;
    }
    // To standard output only when the file changed between the two passes.
    return refused(pass, to_file ? "no CSV written"
                                 : "the file changed after it was checked; the CSV written "
                                   "stops before the first of them");
  }
  return FinishRecordsOutput(call, &output, pass.records) ? kExitOk : kExitFailure;
}

}  // namespace

constexpr OptionRow kExportCsvOptions[] = {kQuietOption};

extern const CommandRow kExportCsvCommand = {
    .name = "export-csv",
    .summary = "write a data file's records as CSV of decoded values",
    .operands = "DATAFILE [CSV]",
    .min_operands = 1,
    .max_operands = 2,
    .operands_named = "DATAFILE and perhaps CSV",
    .options = kExportCsvOptions,
    .data_file = 0,
    .opens_data_file = true,
    .description = kExportCsvHelp,
    .exit_status = "0 written, 1 a record that cannot be exported, a bad file or a write failure",
    .run = RunExportCsv,
};

}  // namespace velt::tool
