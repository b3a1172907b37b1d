// The import-csv command: it learns the CSV's delimiter, checks each row and value and writes
// its record into the new file as it is read, so the CSV is never held whole.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/input_file.h"
#include "platform/records/record_file.h"
#include "platform/records/record_file_writer.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/formats/csv.h"
#include "tools/formats/csv_dialects.h"
#include "tools/formats/forecast_csv.h"
#include "tools/formats/text_records.h"
#include "tools/output/data_file_output.h"
#include "tools/output/problem_report.h"
#include "tools/output/progress_line.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

constexpr char kImportCsvHelp[] =
    "Builds the data file DATAFILE from CSV (- for standard input): RFC 4180, CRLF or\n"
    "LF line ends, fields quoted with double quotes where needed. The first row is\n"
    "the header:\n"
    "\n"
    "  ticker,date,volume_hundreds,percent1,...,percent6,change1,...,change6,\n"
    "  last,high,low,prev_close\n"
    "\n"
    "then one row per record: the ticker (1 to 6 characters, no blank; lower case is\n"
    "taken as upper case), the forecast date as six digits YYMMDD (a calendar date of\n"
    "1900 to 1999, so 000229 is none), the volume in hundreds of shares (0 to\n"
    "999999), the six forecast percents (-5000 to 4999), the six forecast dollar\n"
    "changes (-1562.5 to 1562.46875) and last, high, low and previous close (0 to\n"
    "31249.96875). Dollar amounts are decimal and must be whole numbers of 32nds of a\n"
    "dollar (50, 49.75, 0.03125). No ticker and date may appear twice. A value with\n"
    "blanks around it is refused, not trimmed.\n"
    "\n"
    "What spreadsheets write is taken: fields parted by semicolons (with a decimal\n"
    "comma in dollar amounts) or tabs are recognised from the header row, or named by\n"
    "--delimiter (',', ';' or tab); a UTF-8 byte order mark is passed over; empty\n"
    "rows at the end are skipped. A spreadsheet's own file (.xlsx, .ods, .xls) is\n"
    "named as such.\n"
    "\n"
    "Every bad value is named by its row (the header is row 1) and column (the first\n"
    "100; the rest are counted); a row of more than 4096 bytes is named as too long.\n"
    "Nothing is written unless every row is good, and then DATAFILE is replaced\n"
    "atomically. DATAFILE must be a regular file, a symlink to one (that file is\n"
    "replaced) or not exist yet, and must not be CSV itself. An import that takes\n"
    "longer than about a second shows the records so far and their rate on standard\n"
    "error when that is a terminal. A summary line goes to standard output; --quiet\n"
    "leaves out both.\n";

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

// Every data row of a CSV as the import sees it, read a record at a time: `row` with its
// record when its values encode, or its problems.
class CsvRecordReader {
 public:
  // Opens the CSV (standard input for "-"); nothing of it is read until the first Start or
  // Next.
  bool Open(const std::string& path, std::string* error) { return OpenInput(path, &input_, error); }
  const FileIdentity& Identity() const { return input_.Identity(); }
  bool IsRegularFile() const { return input_.IsRegularFile(); }
  const std::string& ReadError() const { return read_error_; }
  // Up to `count` bytes of the start of the text (after a byte order mark), still to read.
  std::string_view Start(size_t count) {
    Begin();
    return reader_.Ahead(count);
  }
  void SetDelimiter(char delimiter) { reader_.SetDelimiter(delimiter); }
  CsvReader::Step Next(CsvRow* row, CsvError* error) {
    Begin();
    return reader_.Next(row, error);
  }

 private:
  void Begin() {
    if (!started_) reader_.SkipByteOrderMark();
    started_ = true;
  }

  InputFile input_;
  std::string read_error_;
  bool started_ = false;
  CsvReader reader_{
      [this](char* into, size_t room) { return input_.Read(into, room, &read_error_); }};
};

// The record of one data row, or false with its problems added to `problems`.
bool RecordOfRow(const CsvRow& row, std::string* record, ProblemReport* problems,
                 bool decimal_comma) {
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
                   Counted(static_cast<int64_t>(row.fields.size()), "column") +
                       "; the header has " + std::to_string(kCsvColumns.size()),
                   {}});
    return false;
  }
  std::vector<CsvValueProblem> value_problems;
  if (RecordFromCsvValues(row.fields, record, &value_problems, decimal_comma)) return true;
  for (CsvValueProblem& problem : value_problems) {
    problems->Add({row.row, problem.column, std::move(problem.message), {}});
  }
  return false;
}

// The row on which each of `keys` first stands as a good record, read again from the CSV
// (only when some named problem is a duplicate key, and only from a regular file).
void FindFirstRows(const std::string& csv_path, char delimiter,
                   std::map<std::string, int64_t, std::less<>>* keys) {
  CsvRecordReader reader;
  std::string error;
  if (keys->empty() || !reader.Open(csv_path, &error)) return;
  reader.SetDelimiter(delimiter);
  size_t left = keys->size();
  CsvRow row;
  CsvError csv_error;
  bool header = true;
  while (left > 0 && reader.Next(&row, &csv_error) == CsvReader::Step::kRecord) {
    if (std::exchange(header, false)) continue;
    std::string record;
    ProblemReport ignored;
    if (!RecordOfRow(row, &record, &ignored, delimiter == ';')) continue;
    const auto found = keys->find(std::string_view(record).substr(0, kTickerKeyLength));
    if (found != keys->end() && found->second == 0) {
      found->second = row.row;
      --left;
    }
  }
}

constexpr std::string_view kDelimiterChoices[] = {",", ";", "tab", "\t"};
constexpr char kDelimiters[] = {',', ';', '\t', '\t'};  // the choices' characters, in order
constexpr OptionRow kDelimiterOption =
    ChoiceOption("delimiter", "D", kDelimiterChoices, "',', ';' or tab");

int RunImportCsv(const CommandCall& call) {
  std::ostream& err = call.Err();
  const std::string_view name = call.Row().name;
  std::string error;
  const std::string& csv_path = call.Operand(0);
  const std::string& data_path = call.Operand(1);
  const bool quiet = call.Quiet();
  // 0: from the header row.
  char delimiter = call.Has(kDelimiterOption) ? kDelimiters[call.Choice(kDelimiterOption, 0)] : 0;

  CsvRecordReader reader;
  if (!reader.Open(csv_path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  if (!InputIsNotStandardOutput(reader.Identity(), csv_path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  RecordFileWriter writer;
  if (!BeginDataFile(call, reader.Identity(), csv_path, data_path, &writer)) return kExitFailure;
  // Each row is checked and its record written as it is read; bad rows are counted (only the
  // first ones held) and the good ones still written, so every later duplicate key is found.
  ProblemReport problems;
  ProgressLine progress(err, name, !quiet);
  long records = 0;
  long data_rows = 0;
  int64_t empty_rows = 0;       // empty rows not yet followed by a row of values
  int64_t first_empty_row = 0;  // the first of them
  CsvRow row;
  CsvError csv_error;
  const std::string_view start = reader.Start(kLongestCsvRecord);
  if (delimiter == 0) delimiter = GuessDelimiter(start);
  reader.SetDelimiter(delimiter);
  const bool decimal_comma = delimiter == ';';
  CsvReader::Step step = CsvReader::Step::kEnd;
  if (std::string not_csv = NotCsvProblem(start); !not_csv.empty()) {
    problems.Add({0, 0, std::move(not_csv), {}});
  } else if ((step = reader.Next(&row, &csv_error)) == CsvReader::Step::kEnd) {
    problems.Add({0, 0, "the CSV is empty", {}});
  } else if (step == CsvReader::Step::kRecord && !HeaderProblem(row, delimiter).empty()) {
    problems.Add({1, 0, HeaderProblem(row, delimiter), {}});
  } else {
    while (step == CsvReader::Step::kRecord) {
      step = reader.Next(&row, &csv_error);
      if (step != CsvReader::Step::kRecord) break;
      progress.Count(row.row);
      if (IsEmptyRow(row)) {  // skipped when only empty rows follow
        if (empty_rows++ == 0) first_empty_row = row.row;
        continue;
      }
      if (empty_rows > 0) {
        problems.Add({first_empty_row,
                      0,
                      empty_rows == 1 ? std::string("an empty row among the records (only empty "
                                                    "rows at the end are skipped)")
                                      : Counted(empty_rows, "empty row") +
                                            " from here among the records (only empty rows at "
                                            "the end are skipped)",
                      {}});
        empty_rows = 0;
      }
      ++data_rows;
      std::string record;
      if (!RecordOfRow(row, &record, &problems, decimal_comma)) continue;
      const RecordFileResult added = writer.Add(record, &error);
      if (added == RecordFileResult::kOk) {
        ++records;
      } else if (added == RecordFileResult::kBadRecord) {  // the length is right: a duplicate
        problems.Add({row.row, 1, {}, record.substr(0, static_cast<size_t>(kTickerKeyLength))});
      } else {
        call.Error() << data_path << ": " << error;
        return kExitFailure;
      }
    }
  }
  if (step == CsvReader::Step::kBroken) {
    // A quote followed by another delimiter most often means the wrong one was taken.
    const bool other_delimiter =
        csv_error.found != delimiter &&
        (csv_error.found == ',' || csv_error.found == ';' || csv_error.found == '\t');
    problems.Add(
        {csv_error.row,
         csv_error.column,
         csv_error.message + (other_delimiter
                                  ? "; if the file is parted by " + DelimiterName(csv_error.found) +
                                        ", give " + DelimiterOption(csv_error.found)
                                  : std::string()),
         {}});
  } else if (step != CsvReader::Step::kFailed && data_rows == 0 && problems.Empty()) {
    problems.Add({0, 0, "no records: the CSV holds only its header", {}});
  }
  progress.Clear();
  if (step == CsvReader::Step::kFailed) {
    call.Error() << reader.ReadError();
    return kExitFailure;
  }
  if (!problems.Empty()) {
    writer.Abandon();
    std::map<std::string, int64_t, std::less<>> first_rows = problems.DuplicateKeys();
    if (reader.IsRegularFile() && !IsStandardStream(csv_path)) {
      FindFirstRows(csv_path, delimiter, &first_rows);
    }
    problems.NameDuplicates(first_rows, [](const std::string& key, int64_t first) {
      return "duplicate key \"" + key + "\" (ticker and date first on row " +
             (first > 0 ? std::to_string(first) : std::string("?")) + ")";
    });
    problems.Write(err, call.Prefix() + InputName(csv_path), [](const InputProblem& problem) {
      return Location(problem.line, problem.column);
    });
    call.Error() << data_path << " not written";
    return kExitFailure;
  }
  return CommitDataFile(call, &writer, data_path, records);
}

}  // namespace

constexpr OptionRow kImportCsvOptions[] = {kDelimiterOption, kQuietOption};

extern const CommandRow kImportCsvCommand = {
    .name = "import-csv",
    .summary = "build a data file from a CSV of decoded values",
    .operands = "CSV DATAFILE",
    .min_operands = 2,
    .max_operands = 2,
    .operands_named = "CSV and DATAFILE",
    .options = kImportCsvOptions,
    .data_file = 1,
    .description = kImportCsvHelp,
    .exit_status = "0 written, 1 bad input or a write failure",
    .run = RunImportCsv,
};

}  // namespace velt::tool
