// The dump command: every record in key order, to standard output or a file; one that load
// could not take back is named on standard error instead.
#include "tools/dump_command.h"

#include "platform/record_file.h"
#include "tools/data_file_reader.h"
#include "tools/text_output.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

// Writes a record file out as lines of text, leaving out the records that would not survive being
// read back. RunDumpCommand opens the data file first and the output second; ForEach then hands it
// one stored record at a time, which is either streamed or counted as bad. Bad records do not stop
// the run, but they turn the exit status to failure at the end.
constexpr char kDumpHelp[] =
    "usage: forecast-data dump DATAFILE [TEXT]\n"
    "\n"
    "Writes the records of the data file DATAFILE in key order, one per line ended by LF:\n"
    "the text that forecast-data load reads, so the two round-trip. The text goes to the\n"
    "file TEXT, or to standard output when TEXT is - or not given. TEXT must be a regular\n"
    "file, a symlink to one or not exist yet, and must not be DATAFILE. A record that is not\n"
    "96 bytes, whose key is not its first 12 bytes, or that holds a line end is not written\n"
    "but named on standard error.\n"
    "\n"
    "Exit status: 0 every record written, 1 a bad file or record or a write failure, 2 usage\n"
    "error.\n";

}  // namespace

int RunDumpCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {"dump", kDumpUsage, kDumpHelp, 1, 2, "DATAFILE and perhaps TEXT"},
                    &parsed, out, err, &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& path = parsed.operands[0];
  const std::string output_path = parsed.operands.size() > 1 ? parsed.operands[1] : "-";

  RecordFile file;
  if (!OpenForecastData("dump", path, &file, err)) return kExitFailure;
  TextOutput output;
  // The data file's identity goes along so that the output can be refused when it is that same
  // file, which is still to be read.
  if (!output.Open(output_path, out, IdentityOf(path), path, &error)) {
    err << kToolName << " dump: " << error << '\n';
    return kExitFailure;
  }
  int number = 0;
  int bad = 0;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        ++number;
        // The text holds one record per line, so a line end inside a record would split it on
        // reading. The key is not written separately, so it has to equal the record's first bytes.
        const bool good = stored.key_is_blob &&
                          stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
                          stored.record.substr(0, kTickerKeyLength) == stored.key &&
                          stored.record.find_first_of("\r\n") == std::string_view::npos;
        if (good) {
          output.Stream() << stored.record << '\n';
          return output.Good();  // a failed write ends the dump
        }
        ++bad;
        err << kToolName << " dump: " << path << ": record " << number << " (key \"" << stored.key
            << "\") is damaged or holds a line end; not written\n";
        return true;
      },
      &error);
  // Finish comes before the look at result, so that an iteration stopped by a failed write is
  // reported as the output's failure.
  if (!output.Finish(&error)) {
    err << kToolName << " dump: " << error << '\n';
    return kExitFailure;
  }
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, "dump", path, result, error);
    return kExitFailure;
  }
  return bad == 0 ? kExitOk : kExitFailure;
}

}  // namespace velt::tool
