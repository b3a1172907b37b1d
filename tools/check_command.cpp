// The check command: the layout through the record file's own open, then each record; a
// numeric field that ParseLong rejects is reported with the position where it failed.
#include "tools/check_command.h"

#include <cstdint>

#include "platform/record_file.h"
#include "store/forecast_record.h"
#include "support/short_string.h"
#include "support/text_utils.h"
#include "tools/data_file_reader.h"
#include "tools/message_text.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

// Checks a data file in one pass: once the arguments are parsed and the file is open, ForEach
// hands each stored record to RecordProblems, and every line that returns goes to standard error.
// A bad record is counted and the pass goes on, while a failure of the file itself ends the
// command without the summary line.
constexpr char kCheckHelp[] =
    "usage: forecast-data check DATAFILE\n"
    "\n"
    "Verifies the data file DATAFILE: its tables and layout (records of 96 bytes keyed by\n"
    "their first 12), that every record has 96 bytes and is stored under its own key, and\n"
    "that every numeric field converts as a number. Each problem is written to standard\n"
    "error with the record's number and key; a summary goes to standard output.\n"
    "\n"
    "Exit status: 0 the file is good, 1 anything is wrong, 2 usage error.\n";

// The problems of one stored record, each as one line of text.
std::vector<std::string> RecordProblems(const StoredRecord& stored) {
  std::vector<std::string> problems;
  if (!stored.key_is_blob) problems.push_back("its key is not stored as bytes (BLOB)");
  if (stored.record.size() != static_cast<size_t>(kForecastRecordLength)) {
    problems.push_back(std::to_string(stored.record.size()) + " bytes; a record has " +
                       std::to_string(kForecastRecordLength));
    // With a wrong length the field offsets mean nothing, and substr throws when an offset lies
    // past the end, so the key and field checks are left out. A key problem found above is still
    // reported.
    return problems;
  }
  if (stored.record.substr(0, kTickerKeyLength) != stored.key) {
    problems.push_back("stored under another key than its first 12 bytes \"" +
                       std::string(stored.record.substr(0, kTickerKeyLength)) + "\"");
  }
  for (const ForecastField& field : kForecastNumericFields) {
    const std::string_view text =
        stored.record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    int32_t value = 0;
    // On success the number is dropped, as only its validity matters; on failure the same variable
    // holds the position for the message.
    if (!ParseLong(ShortString(text), &value)) {
      problems.push_back(std::string(field.name) + " \"" + std::string(text) +
                         "\" is not a number (fails at position " + std::to_string(value) + ")");
    }
  }
  return problems;
}

}  // namespace

int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  int exit_code = kExitOk;
  // A false return ends the command with the code left in exit_code.
  if (!ParseCommand(args, {"check", kCheckUsage, kCheckHelp, 1, 1, "DATAFILE"}, &parsed, out, err,
                    &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& path = parsed.operands[0];

  RecordFile file;
  if (!OpenForecastData("check", path, &file, err)) return kExitFailure;
  int records = 0;
  int bad_records = 0;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        // Counted before the checks, so the first record is number 1 in the messages.
        ++records;
        const std::vector<std::string> problems = RecordProblems(stored);
        // Counts records, not problems: one record with three bad fields gives three lines but
        // adds one here.
        if (!problems.empty()) ++bad_records;
        for (const std::string& problem : problems) {
          err << kToolName << " check: " << path << ": record " << records << " (key \""
              << stored.key << "\"): " << problem << '\n';
        }
        return true;
      },
      &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, "check", path, result, error);
    return kExitFailure;
  }
  out << PrintableText(path) << ": " << records << " records, " << bad_records
      << " with problems\n";
  // Problems in the records alone are enough to fail the command, even though the whole file was
  // read.
  return bad_records == 0 ? kExitOk : kExitFailure;
}

}  // namespace velt::tool
