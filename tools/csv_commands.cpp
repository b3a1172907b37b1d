// The CSV commands: import checks each row and value and writes its record into the new file
// as it is read, so the CSV is never held whole; export checks every record before writing
// any of the CSV.
#include "tools/csv_commands.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_file.h"
#include "platform/record_file.h"
#include "platform/record_file_writer.h"
#include "tools/csv.h"
#include "tools/data_file_reader.h"
#include "tools/forecast_csv.h"
#include "tools/message_text.h"
#include "tools/problem_report.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

// Converts between a CSV of decoded values and a record file, with kCsvColumns as the list of
// columns that both directions share: export writes it as the header and import requires it. An
// import passes each row through CsvRecordReader, RecordOfRow and RecordFileWriter in turn, and
// gathers faults in one ProblemReport that decides at the end between Commit and Abandon. The
// writer detects duplicate keys, but the row that first held such a key is known only from a
// second pass, made by FindFirstRows. Export goes the other way through ForEach and
// CsvValuesFromRecord and builds its whole text in memory.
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
    "appear twice. Every bad value is named by its row (the header is row 1) and column\n"
    "(the first 100; the rest are counted); a row of more than 4096 bytes is named as too\n"
    "long. Nothing is written unless every row is good, and then DATAFILE is replaced\n"
    "atomically. DATAFILE must be a regular file, a symlink to one (that file is replaced)\n"
    "or not exist yet, and must not be CSV itself.\n"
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

// Column 0 stands for the row as a whole and adds nothing. Columns count from 1, hence the minus
// one for the table: row 5 and column 2 give "row 5, column 2 (date)". A column past the table, as
// a syntax error in an overlong row can have, is given by number alone.
std::string Location(int64_t row, int column) {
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

// Every data row of a CSV as the import sees it, read a record at a time: `row` with its
// record when its values encode, or its problems.
class CsvRecordReader {
 public:
  // Opens the CSV; nothing of it is read until the first Next.
  bool Open(const std::string& path, std::string* error) { return input_.Open(path, error); }
  const FileIdentity& Identity() const { return input_.Identity(); }
  bool IsRegularFile() const { return input_.IsRegularFile(); }
  const std::string& ReadError() const { return read_error_; }
  CsvReader::Step Next(CsvRow* row, CsvError* error) {
    // The mark is skipped before the first record is read, since its bytes would otherwise be part
    // of the first header field and the header would not match.
    if (!started_) reader_.SkipByteOrderMark();
    started_ = true;
    return reader_.Next(row, error);
  }

 private:
  InputFile input_;
  std::string read_error_;
  bool started_ = false;
  // The callback holds this, so the object has to stay where it was built while it is being read.
  // A failed read leaves its message in read_error_, which ReadError gives after a kFailed step.
  CsvReader reader_{
      [this](char* into, size_t room) { return input_.Read(into, room, &read_error_); }};
};

// The record of one data row, or false with its problems added to `problems`.
bool RecordOfRow(const CsvRow& row, std::string* record, ProblemReport* problems) {
  // Tested before the column count, because the rest of an overlong row is skipped and its number
  // of fields says nothing.
  if (row.too_long) {
    problems->Add({row.row,
                   0,
                   "more than " + std::to_string(kLongestCsvRecord) +
                       " bytes; a row of values is far shorter (the rest of the row is skipped)",
                   {}});
    return false;
  }
  if (row.fields.size() != kCsvColumns.size()) {
    problems->Add({row.row,
                   0,
                   std::to_string(row.fields.size()) + " columns; the header has " +
                       std::to_string(kCsvColumns.size()),
                   {}});
    return false;
  }
  std::vector<CsvValueProblem> value_problems;
  if (RecordFromCsvValues(row.fields, record, &value_problems)) return true;
  for (CsvValueProblem& problem : value_problems) {
    problems->Add({row.row, problem.column, std::move(problem.message), {}});
  }
  return false;
}

// The row on which each of `keys` first stands as a good record, read again from the CSV
// (only when some named problem is a duplicate key, and only from a regular file).
void FindFirstRows(const std::string& csv_path, std::map<std::string, int64_t, std::less<>>* keys) {
  CsvRecordReader reader;
  std::string error;
  // With no duplicate key to look up, the file is not opened a second time. If it cannot be
  // opened, the rows stay 0 and the caller prints them as "?".
  if (keys->empty() || !reader.Open(csv_path, &error)) return;
  size_t left = keys->size();
  CsvRow row;
  CsvError csv_error;
  bool header = true;
  while (left > 0 && reader.Next(&row, &csv_error) == CsvReader::Step::kRecord) {
    if (std::exchange(header, false)) continue;
    std::string record;
    ProblemReport ignored;
    // Rows that failed in the first pass did not reach the writer, so they cannot be the first
    // holder of a key and are passed over. Their problems were reported in that pass, hence the
    // throwaway report.
    if (!RecordOfRow(row, &record, &ignored)) continue;
    const auto found = keys->find(std::string_view(record).substr(0, kTickerKeyLength));
    // Zero means not found yet, so a later row does not overwrite the first: for one key on rows
    // 2, 5 and 9 the entry stays 2.
    if (found != keys->end() && found->second == 0) {
      found->second = row.row;
      --left;
    }
  }
}

}  // namespace

// Faults of the files themselves end the import at once with their own message; faults of the
// CSV's content are collected and end in one report, so that a single run shows many of them.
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
  const std::string prefix = std::string(kToolName) + ' ' + kName + ": ";

  CsvRecordReader reader;
  if (!reader.Open(csv_path, &error)) {
    err << prefix << error << '\n';
    return kExitFailure;
  }
  // The target is compared with the open input before the writer begins, because a commit over the
  // CSV would replace the user's source.
  if (!TargetIsNotInput(reader.Identity(), csv_path, data_path, &error)) {
    err << prefix << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  RecordFileWriter writer;
  if (writer.Begin(data_path, kForecastFileLayout, &error) != RecordFileResult::kOk) {
    err << prefix << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  // Each row is checked and its record written as it is read; bad rows are counted (only the
  // first ones held) and the good ones still written, so every later duplicate key is found.
  ProblemReport problems;
  long records = 0;
  long data_rows = 0;
  CsvRow row;
  CsvError csv_error;
  CsvReader::Step step = reader.Next(&row, &csv_error);
  if (step == CsvReader::Step::kEnd) {
    problems.Add({0, 0, "the CSV is empty", {}});
  } else if (step == CsvReader::Step::kRecord &&
             (row.too_long || !std::equal(row.fields.begin(), row.fields.end(), kCsvColumns.begin(),
                                          kCsvColumns.end()))) {
    problems.Add({1, 0, "the header row must be " + HeaderText(), {}});
  } else {
    while (step == CsvReader::Step::kRecord) {
      step = reader.Next(&row, &csv_error);
      if (step != CsvReader::Step::kRecord) break;
      ++data_rows;
      std::string record;
      if (!RecordOfRow(row, &record, &problems)) continue;
      const RecordFileResult added = writer.Add(record, &error);
      if (added == RecordFileResult::kOk) {
        ++records;
      } else if (added == RecordFileResult::kBadRecord) {  // the length is right: a duplicate
        // The message stays empty and the key goes along instead, because the row that first held
        // it is not known yet; NameDuplicates supplies the text after the second pass.
        problems.Add({row.row, 1, {}, record.substr(0, static_cast<size_t>(kTickerKeyLength))});
      } else {
        err << prefix << data_path << ": " << error << '\n';
        return kExitFailure;
      }
    }
    if (step == CsvReader::Step::kBroken) {
      problems.Add({csv_error.row, csv_error.column, csv_error.message, {}});
    } else if (data_rows == 0 && problems.Empty()) {
      problems.Add({0, 0, "no records: the CSV holds only its header", {}});
    }
  }
  // Tested before the problems: a read that fails right after the header has just added "no
  // records", and returning here keeps that misleading message from being printed.
  if (step == CsvReader::Step::kFailed) {
    err << prefix << reader.ReadError() << '\n';
    return kExitFailure;
  }
  if (!problems.Empty()) {
    writer.Abandon();
    std::map<std::string, int64_t, std::less<>> first_rows = problems.DuplicateKeys();
    if (reader.IsRegularFile()) FindFirstRows(csv_path, &first_rows);
    problems.NameDuplicates(first_rows, [](const std::string& key, int64_t first) {
      return "duplicate key \"" + key + "\" (ticker and date first on row " +
             (first > 0 ? std::to_string(first) : std::string("?")) + ")";
    });
    problems.Write(err, prefix + csv_path, [](const InputProblem& problem) {
      return Location(problem.line, problem.column);
    });
    err << prefix << data_path << " not written\n";
    return kExitFailure;
  }
  if (writer.Commit(&error) != RecordFileResult::kOk) {
    err << prefix << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  out << prefix << records << " records written to " << PrintableText(data_path) << '\n';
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
        // The key is compared only for a record of full length, so that a record of the wrong size
        // is not blamed for its key as well.
        if (stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
            stored.record.substr(0, kTickerKeyLength) != stored.key) {
          problems.push_back("it is stored under another key than its first 12 bytes");
        }
        // The conversion stands left of the && so that it runs even when the key was already found
        // wrong; its findings then join the key's in the same list.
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
  // The text built so far is dropped: a CSV without the bad records would import as a smaller data
  // file with no sign of the loss.
  if (bad > 0) {
    err << kToolName << ' ' << kName << ": " << bad << " of " << number
        << " records cannot be exported as values that import back the same; no CSV written\n";
    return kExitFailure;
  }
  out << csv;
  // Flushing first brings out a write error that buffering could otherwise hide until after the
  // exit status was chosen.
  out.flush();
  if (!out) {
    err << kToolName << ' ' << kName << ": cannot write the output\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velt::tool
