// The load command: read and check every line, then write the whole file in one go.
#include "tools/load_command.h"

#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

constexpr char kLoadHelp[] =
    "usage: forecast-data load TEXT DATAFILE\n"
    "\n"
    "Builds the data file DATAFILE from TEXT, which holds one 96-byte forecast record per\n"
    "line (LF or CRLF line ends). Every line must be 96 bytes and no key (the first 12\n"
    "bytes: ticker and date) may appear twice. Nothing is written unless every line is\n"
    "good; then DATAFILE is replaced atomically (a temporary file in the same folder,\n"
    "synced and renamed over it). Each bad line is named by its number on standard error.\n"
    "\n"
    "Exit status: 0 written, 1 bad input or a write failure, 2 usage error.\n";

}  // namespace

int RunLoadCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, {}, &parsed, &error)) return UsageError(err, "load", error, kLoadUsage);
  if (parsed.help) {
    out << kLoadHelp;
    return kExitOk;
  }
  if (parsed.operands.size() != 2) {
    return UsageError(err, "load", "expects TEXT and DATAFILE", kLoadUsage);
  }
  const std::string& text_path = parsed.operands[0];
  const std::string& data_path = parsed.operands[1];

  std::string text;
  if (!ReadWholeFile(text_path, &text, &error)) {
    err << kToolName << " load: " << error << '\n';
    return kExitFailure;
  }
  std::vector<TextRecord> records;
  std::vector<LineProblem> problems;
  if (!ReadTextRecords(text, &records, &problems)) {
    for (const LineProblem& problem : problems) {
      err << kToolName << " load: " << text_path;
      if (problem.line > 0) err << ": line " << problem.line;
      err << ": " << problem.message << '\n';
    }
    err << kToolName << " load: " << data_path << " not written\n";
    return kExitFailure;
  }
  std::vector<std::string_view> views;
  views.reserve(records.size());
  for (const TextRecord& record : records) views.push_back(record.bytes);
  const RecordFileResult result = RecordFile::Create(data_path, kForecastFileLayout, views, &error);
  if (result != RecordFileResult::kOk) {
    err << kToolName << " load: " << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  out << kToolName << " load: " << records.size() << " records written to " << data_path << '\n';
  return kExitOk;
}

}  // namespace velt::tool
