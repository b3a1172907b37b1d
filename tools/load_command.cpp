// The load command: each line is checked and written into the new file as it is read, so the
// text is never held whole; the new file replaces the old only when every line was good.
#include "tools/load_command.h"

#include <map>
#include <string_view>
#include <vector>

#include "platform/record_file.h"
#include "platform/record_file_writer.h"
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

// The line on which each of `keys` first stands as a record, read again from the text (only
// when some key came twice, so the keys seen need not be held while loading).
void FindFirstLines(const std::string& text_path, std::map<std::string, int, std::less<>>* keys) {
  TextLineReader reader;
  std::string error;
  if (!reader.Open(text_path, &error)) return;
  size_t left = keys->size();
  std::string_view line;
  while (left > 0 && reader.Next(&line)) {
    if (!RecordLineProblem(line).empty()) continue;
    const auto found = keys->find(line.substr(0, kTickerKeyLength));
    if (found != keys->end() && found->second == 0) {
      found->second = reader.LineNumber();
      --left;
    }
  }
}

}  // namespace

int RunLoadCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {"load", kLoadUsage, kLoadHelp, 2, 2, "TEXT and DATAFILE"}, &parsed, out,
                    err, &exit_code)) {
    return exit_code;
  }
  std::string error;
  const std::string& text_path = parsed.operands[0];
  const std::string& data_path = parsed.operands[1];

  TextLineReader reader;
  if (!reader.Open(text_path, &error)) {
    err << kToolName << " load: " << error << '\n';
    return kExitFailure;
  }
  RecordFileWriter writer;
  if (writer.Begin(data_path, kForecastFileLayout, &error) != RecordFileResult::kOk) {
    err << kToolName << " load: " << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  // Bad lines are gathered (only they are held) and the good ones still written after the
  // first bad one, so that every later duplicate key is found too.
  std::vector<LineProblem> problems;
  std::map<std::string, int, std::less<>> duplicate_keys;  // key: its first line, 0 until found
  std::vector<size_t> duplicate_problems;                  // indexes into `problems`
  long records = 0;
  std::string_view line;
  while (reader.Next(&line)) {
    if (std::string problem = RecordLineProblem(line); !problem.empty()) {
      problems.push_back({reader.LineNumber(), std::move(problem)});
      continue;
    }
    const RecordFileResult added = writer.Add(line, &error);
    if (added == RecordFileResult::kOk) {
      ++records;
    } else if (added == RecordFileResult::kBadRecord) {  // the length is right: a duplicate
      const std::string key(line.substr(0, kTickerKeyLength));
      duplicate_keys.emplace(key, 0);
      duplicate_problems.push_back(problems.size());
      problems.push_back({reader.LineNumber(), key});
    } else {
      err << kToolName << " load: " << data_path << ": " << error << '\n';
      return kExitFailure;
    }
  }
  if (reader.Failed()) {
    err << kToolName << " load: cannot read " << text_path << '\n';
    return kExitFailure;
  }
  if (reader.LineNumber() == 0) problems.push_back({0, "no records: the text is empty"});
  if (!problems.empty()) {
    writer.Abandon();
    FindFirstLines(text_path, &duplicate_keys);
    for (size_t index : duplicate_problems) {
      LineProblem& problem = problems[index];
      const int first = duplicate_keys.find(problem.message)->second;
      problem.message = "duplicate key \"" + problem.message + "\" (first on line " +
                        (first > 0 ? std::to_string(first) : std::string("?")) + ")";
    }
    for (const LineProblem& problem : problems) {
      err << kToolName << " load: " << text_path;
      if (problem.line > 0) err << ": line " << problem.line;
      err << ": " << problem.message << '\n';
    }
    err << kToolName << " load: " << data_path << " not written\n";
    return kExitFailure;
  }
  if (writer.Commit(&error) != RecordFileResult::kOk) {
    err << kToolName << " load: " << data_path << ": " << error << '\n';
    return kExitFailure;
  }
  out << kToolName << " load: " << records << " records written to " << data_path << '\n';
  return kExitOk;
}

}  // namespace velt::tool
