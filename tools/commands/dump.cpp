// The dump command: every record in key order, streamed to standard output or written into a
// file that replaces its target only when every record was good; one that load could not
// take back is named on standard error instead.
#include "platform/records/record_file.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/formats/text_records.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/output_file.h"
#include "tools/output/records_output.h"

namespace velt::tool {

namespace {

constexpr char kDumpHelp[] =
    "Writes the records of the data file DATAFILE in key order, one per line ended by\n"
    "LF: the text that forecast-data load reads, so the two round-trip. The text goes\n"
    "to the file TEXT, or to standard output when TEXT is - or not given. TEXT must\n"
    "be a regular file, a symlink to one or not exist yet, and must not be DATAFILE.\n"
    "A record that is not 96 bytes, whose key is not its first 12 bytes, or that\n"
    "holds a line end is not written but named on standard error. The file TEXT is\n"
    "replaced in one step, and only when every record was good and the whole text is\n"
    "written; otherwise it stands as it was. Standard output gets the records as they\n"
    "are read, the good ones around a bad one too. A file written is said on standard\n"
    "output (\"N records written to TEXT\"); --quiet leaves it out.\n";

int RunDump(const CommandCall& call) {
  const std::string& path = call.DataFilePath();
  RecordFile& file = call.DataFile();
  OutputFile output;
  if (!OpenRecordsOutput(call, 1, &output)) return kExitFailure;
  // A file gets nothing more after a bad record: it is not put in place.
  const bool to_file = !output.ToStandardOutput();
  int number = 0;
  int bad = 0;
  std::string error;
  const RecordFileResult result = file.ForEach(
      [&](const StoredRecord& stored) {
        ++number;
        const bool good = stored.key_is_blob && IsWholeRecord(stored) &&
                          stored.record.find_first_of("\r\n") == std::string_view::npos;
        if (good) {
          if (to_file && bad > 0) return true;
          output.Stream() << stored.record << '\n';
          return output.Good();  // a failed write ends the dump
        }
        ++bad;
        RecordMessage(call, path, number, stored.key)
            << " is damaged or holds a line end; not written";
        return true;
      },
      &error);
  if (to_file && (result != RecordFileResult::kOk || bad > 0)) {
    output.Abandon();
    if (result != RecordFileResult::kOk) {
      ReportFileError(call.Err(), call.Row().name, path, result, error);
    }
    call.Error() << output.Name() << " not written";
    return kExitFailure;
  }
  // Only standard output is left to finish after a failed read: what was read of the file
  // stands before the error.
  if (!FinishRecordsOutput(call, &output, number)) return kExitFailure;
  if (result != RecordFileResult::kOk) {
    ReportFileError(call.Err(), call.Row().name, path, result, error);
    return kExitFailure;
  }
  return bad == 0 ? kExitOk : kExitFailure;
}

}  // namespace

constexpr OptionRow kDumpOptions[] = {kQuietOption};

extern const CommandRow kDumpCommand = {
    .name = "dump",
    .summary = "write a data file's records as text, in key order",
    .operands = "DATAFILE [TEXT]",
    .min_operands = 1,
    .max_operands = 2,
    .operands_named = "DATAFILE and perhaps TEXT",
    .options = kDumpOptions,
    .data_file = 0,
    .opens_data_file = true,
    .description = kDumpHelp,
    .exit_status = "0 every record written, 1 a bad file or record or a write failure",
    .run = RunDump,
};

}  // namespace velt::tool
