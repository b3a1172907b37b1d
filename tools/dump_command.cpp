// The dump command: every record in key order; one that load could not take back is named
// on standard error instead.
#include "tools/dump_command.h"

#include "platform/record_file.h"
#include "tools/data_file_reader.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

constexpr char kDumpHelp[] =
    "usage: forecast-data dump DATAFILE\n"
    "\n"
    "Writes the records of the data file DATAFILE to standard output in key order, one per\n"
    "line ended by LF: the text that forecast-data load reads, so the two round-trip.\n"
    "A record that is not 96 bytes, whose key is not its first 12 bytes, or that holds a\n"
    "line end is not written but named on standard error.\n"
    "\n"
    "Exit status: 0 every record written, 1 a bad file or record, 2 usage error.\n";

}  // namespace

int RunDumpCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {"dump", kDumpUsage, kDumpHelp, 1, 1, "DATAFILE"}, &parsed, out, err,
                    &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& path = parsed.operands[0];

  RecordFile file;
  if (!OpenForecastData("dump", path, &file, err)) return kExitFailure;
  int number = 0;
  int bad = 0;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        ++number;
        const bool good = stored.key_is_blob &&
                          stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
                          stored.record.substr(0, kTickerKeyLength) == stored.key &&
                          stored.record.find_first_of("\r\n") == std::string_view::npos;
        if (good) {
          out << stored.record << '\n';
        } else {
          ++bad;
          err << kToolName << " dump: " << path << ": record " << number << " (key \"" << stored.key
              << "\") is damaged or holds a line end; not written\n";
        }
        return true;
      },
      &error);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, "dump", path, result, error);
    return kExitFailure;
  }
  out.flush();
  if (!out) {
    err << kToolName << " dump: cannot write the output\n";
    return kExitFailure;
  }
  return bad == 0 ? kExitOk : kExitFailure;
}

}  // namespace velt::tool
