// The sample command: its options and the writing of the text.
#include "tools/sample_command.h"

#include <string_view>

#include "platform/write_target.h"
#include "tools/message_text.h"
#include "tools/sample_issue.h"
#include "tools/text_output.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

// Writes a synthetic issue as text, one record per line, to a file or standard output. The options
// are all checked before the output is opened, so a usage error leaves the target untouched. The
// records are then built whole in memory, streamed out and closed off by Finish, whose success
// alone leads to the summary line. The limits and defaults in this text are literals, so a change
// to them in the code must be repeated here and in the usage messages.
constexpr char kSampleHelp[] =
    "usage: forecast-data sample TEXT [--tickers N] [--weeks W] [--seed S] [--quiet]\n"
    "\n"
    "Writes to TEXT (- for standard output) a synthetic issue, one 96-byte record per line,\n"
    "for forecast-data load: N invented optionable stocks (default 800, ABC among them, at\n"
    "most 200000), each with up to W weekly forecast dates (default 4, at most 520) ending\n"
    "at 930326; about one stock in ten has fewer. ABC's newest record is the worked example\n"
    "of the record format. The same N, W and seed S (default 19930326) always give the same\n"
    "text. A summary line goes to standard output (to standard error when the text goes to\n"
    "standard output); --quiet leaves it out.\n"
    "\n"
    "Exit status: 0 written, 1 a write failure, 2 usage error.\n";

}  // namespace

int RunSampleCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kValued[] = {"tickers", "weeks", "seed"};
  static constexpr std::string_view kFlags[] = {"quiet"};
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {"sample", kSampleUsage, kSampleHelp, 1, 1, "TEXT", kValued, kFlags},
                    &parsed, out, err, &exit_code)) {
    return exit_code;
  }
  std::string error;

  SampleOptions options;
  int64_t value = 0;
  // An option that was not given leaves the default of SampleOptions in place. The upper bound
  // also keeps the narrowing to int below from losing digits.
  if (auto it = parsed.options.find("tickers"); it != parsed.options.end()) {
    if (!ParseCount(it->second, 1, kSampleMaxTickers, &value)) {
      return UsageError(err, "sample", "--tickers takes a count from 1 to 200000", kSampleUsage);
    }
    options.tickers = static_cast<int>(value);
  }
  if (auto it = parsed.options.find("weeks"); it != parsed.options.end()) {
    if (!ParseCount(it->second, 1, kSampleMaxWeeks, &value)) {
      return UsageError(err, "sample", "--weeks takes a count from 1 to 520", kSampleUsage);
    }
    options.weeks = static_cast<int>(value);
  }
  if (auto it = parsed.options.find("seed"); it != parsed.options.end()) {
    // The range starts at 0, so a negative seed is refused and the cast to uint64_t keeps the
    // number as typed.
    if (!ParseCount(it->second, 0, INT64_MAX, &value)) {
      return UsageError(err, "sample", "--seed takes a whole number", kSampleUsage);
    }
    options.seed = static_cast<uint64_t>(value);
  }

  // As every writing command: only where nothing stands or a regular file does.
  const std::string& path = parsed.operands[0];
  TextOutput output;
  // Opened before the issue is built, so a target that cannot be opened costs no generating. The
  // identity is a default one because this command reads no input file.
  if (!output.Open(path, out, FileIdentity{}, path, &error)) {
    err << kToolName << " sample: " << error << '\n';
    return kExitFailure;
  }
  const std::vector<std::string> records = MakeSampleIssue(options);
  for (const std::string& record : records) {
    output.Stream() << record << '\n';
    // Stops the loop only; the message and the exit code come from Finish below.
    if (!output.Good()) break;
  }
  if (!output.Finish(&error)) {
    err << kToolName << " sample: " << error << '\n';
    return kExitFailure;
  }
  // When the records went to standard output the summary goes to the error stream, so that piped
  // text holds nothing but records.
  if (!parsed.options.contains("quiet")) {
    (output.ToStandardOutput() ? err : out)
        << kToolName << " sample: " << Counted(static_cast<int64_t>(records.size()), "record")
        << " written to " << PrintableText(output.Name()) << '\n';
  }
  return kExitOk;
}

}  // namespace velt::tool
