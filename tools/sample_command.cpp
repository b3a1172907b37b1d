// The sample command: its options and the writing of the text.
#include "tools/sample_command.h"

#include <string_view>

#include "platform/write_target.h"
#include "tools/message_text.h"
#include "tools/sample_issue.h"
#include "tools/text_records.h"
#include "tools/tool_args.h"

namespace velt::tool {

namespace {

constexpr char kSampleHelp[] =
    "usage: forecast-data sample TEXT [--tickers N] [--weeks W] [--seed S]\n"
    "\n"
    "Writes to TEXT a synthetic issue, one 96-byte record per line, for forecast-data load:\n"
    "N invented optionable stocks (default 800, ABC among them, at most 200000), each with\n"
    "up to W weekly forecast dates (default 4, at most 520) ending at 930326; about one\n"
    "stock in ten has fewer. ABC's newest record is the worked example of the record\n"
    "format. The same N, W and seed S (default 19930326) always give the same text.\n"
    "\n"
    "Exit status: 0 written, 1 a write failure, 2 usage error.\n";

}  // namespace

int RunSampleCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kValued[] = {"tickers", "weeks", "seed"};
  ParsedArgs parsed;
  int exit_code = kExitOk;
  if (!ParseCommand(args, {"sample", kSampleUsage, kSampleHelp, 1, 1, "TEXT", kValued}, &parsed,
                    out, err, &exit_code)) {
    return exit_code;
  }
  std::string error;

  SampleOptions options;
  int64_t value = 0;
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
    if (!ParseCount(it->second, 0, INT64_MAX, &value)) {
      return UsageError(err, "sample", "--seed takes a whole number", kSampleUsage);
    }
    options.seed = static_cast<uint64_t>(value);
  }

  // As every writing command: only where nothing stands or a regular file does.
  WriteTarget target;
  if (!ResolveWriteTarget(parsed.operands[0], &target, &error)) {
    err << kToolName << " sample: " << parsed.operands[0] << ": " << error << '\n';
    return kExitFailure;
  }
  const std::vector<std::string> records = MakeSampleIssue(options);
  if (!WriteWholeFile(target.path, RecordsText(records), &error)) {
    err << kToolName << " sample: " << error << '\n';
    return kExitFailure;
  }
  out << kToolName << " sample: " << records.size() << " records written to "
      << PrintableText(parsed.operands[0]) << '\n';
  return kExitOk;
}

}  // namespace velt::tool
