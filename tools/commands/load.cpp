// The load command: each line is checked and written into the new file as it is read, so the
// text is never held whole; the new file replaces the old only when every line was good.
#include <map>
#include <string_view>

#include "platform/records/record_file.h"
#include "platform/records/record_file_writer.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/formats/file_kind.h"
#include "tools/formats/text_records.h"
#include "tools/output/data_file_output.h"
#include "tools/output/problem_report.h"
#include "tools/output/progress_line.h"

namespace velt::tool {

namespace {

constexpr char kLoadHelp[] =
    "Builds the data file DATAFILE from TEXT (- for standard input), which holds one\n"
    "96-byte forecast record per line (LF or CRLF line ends). Every line must be 96\n"
    "bytes and no key (the first 12 bytes: ticker and date) may appear twice. Nothing\n"
    "is written unless every line is good; then DATAFILE is replaced atomically (a\n"
    "temporary file in the same folder, synced and renamed over it). Each bad line is\n"
    "named by its number on standard error (the first 100; the rest are counted).\n"
    "DATAFILE must be a regular file, a symlink to one (that file is replaced) or not\n"
    "exist yet, and must not be TEXT itself.\n"
    "\n"
    "A load that takes longer than about a second shows the records so far and their\n"
    "rate on standard error when that is a terminal. A summary line goes to standard\n"
    "output; --quiet leaves out both.\n";

// The line on which each of `keys` first stands as a record, read again from the text (only
// when some named problem is a duplicate key, so the keys seen need not be held while
// loading; and only from a regular file: a FIFO cannot be read twice).
void FindFirstLines(const std::string& text_path,
                    std::map<std::string, int64_t, std::less<>>* keys) {
  TextLineReader reader;
  std::string error;
  if (keys->empty() || !reader.Open(text_path, &error)) return;
  size_t left = keys->size();
  std::string_view line;
  while (left > 0 && reader.Next(&line)) {
    if (reader.LineTooLong() || !RecordLineProblem(line).empty()) continue;
    const auto found = keys->find(line.substr(0, kTickerKeyLength));
    if (found != keys->end() && found->second == 0) {
      found->second = reader.LineNumber();
      --left;
    }
  }
}

int RunLoad(const CommandCall& call) {
  std::ostream& err = call.Err();
  std::string error;
  const std::string& text_path = call.Operand(0);
  const std::string& data_path = call.Operand(1);
  const bool quiet = call.Quiet();
  TextLineReader reader;
  if (!reader.Open(text_path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  if (!InputIsNotStandardOutput(reader.Identity(), text_path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  RecordFileWriter writer;
  if (!BeginDataFile(call, reader.Identity(), text_path, data_path, &writer)) return kExitFailure;
  // Bad lines are counted (only the first ones held) and the good ones still written after
  // the first bad one, so that every later duplicate key is found too.
  // A CSV given to load has every line wrong: a few are named, then the command it was for.
  constexpr size_t kCsvLinesNamed = 3;
  ProblemReport problems_of_text;
  ProblemReport problems_of_csv(kCsvLinesNamed);
  ProblemReport* problems = nullptr;
  ProgressLine progress(err, call.Row().name, !quiet);
  long records = 0;
  std::string_view line;
  while (reader.Next(&line)) {
    progress.Count(reader.LineNumber());
    if (problems == nullptr) {
      problems = LooksLikeCsvLine(line) ? &problems_of_csv : &problems_of_text;
    }
    if (reader.LineTooLong()) {
      problems->Add({reader.LineNumber(), 0, TooLongLineProblem(), {}});
      continue;
    }
    if (std::string problem = RecordLineProblem(line); !problem.empty()) {
      problems->Add({reader.LineNumber(), 0, std::move(problem), {}});
      continue;
    }
    const RecordFileResult added = writer.Add(line, &error);
    if (added == RecordFileResult::kOk) {
      ++records;
    } else if (added == RecordFileResult::kBadRecord) {  // the length is right: a duplicate
      problems->Add({reader.LineNumber(), 0, {}, std::string(line.substr(0, kTickerKeyLength))});
    } else {
      call.Error() << data_path << ": " << error;
      return kExitFailure;
    }
  }
  if (reader.Failed()) {
    call.Error() << reader.Error();
    return kExitFailure;
  }
  if (problems == nullptr) problems = &problems_of_text;
  if (reader.LineNumber() == 0) problems->Add({0, 0, "no records: the text is empty", {}});
  progress.Clear();
  if (!problems->Empty()) {
    writer.Abandon();
    std::map<std::string, int64_t, std::less<>> first_lines = problems->DuplicateKeys();
    // Standard input is not opened again, even when it is a regular file.
    if (reader.IsRegularFile() && !IsStandardStream(text_path)) {
      FindFirstLines(text_path, &first_lines);
    }
    problems->NameDuplicates(first_lines, [](const std::string& key, int64_t first) {
      return "duplicate key \"" + key + "\" (first on line " +
             (first > 0 ? std::to_string(first) : std::string("?")) + ")";
    });
    problems->Write(err, call.Prefix() + InputName(text_path), [](const InputProblem& problem) {
      return "line " + std::to_string(problem.line);
    });
    if (problems == &problems_of_csv) {
      call.Error() << InputName(text_path)
                   << " looks like a CSV: make a data file of it with forecast-data import-csv";
    }
    call.Error() << data_path << " not written";
    return kExitFailure;
  }
  return CommitDataFile(call, &writer, data_path, records);
}

}  // namespace

constexpr OptionRow kLoadOptions[] = {kQuietOption};

extern const CommandRow kLoadCommand = {
    .name = "load",
    .summary = "build a data file from an issue's text",
    .operands = "TEXT DATAFILE",
    .min_operands = 2,
    .max_operands = 2,
    .operands_named = "TEXT and DATAFILE",
    .options = kLoadOptions,
    .data_file = 1,
    .description = kLoadHelp,
    .exit_status = "0 written, 1 bad input or a write failure",
    .run = RunLoad,
};

}  // namespace velt::tool
