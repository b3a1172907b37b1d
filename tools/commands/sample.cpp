// The sample command: its options and the writing of the text, a record at a time as the
// issue makes them.
#include <string_view>

#include "platform/files/write_target.h"
#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/commands/commands.h"
#include "tools/compute/sample_issue.h"
#include "tools/formats/text_records.h"
#include "tools/output/output_file.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

namespace {

// The figures in this text (800, 4, 200000, 520 and the seed) are plain words, so a change to a
// limit or a default has to be made here too.
constexpr char kSampleHelp[] =
    "Writes to TEXT (- for standard output) a synthetic issue, one 96-byte record per\n"
    "line, for forecast-data load: N invented optionable stocks (default 800, ABC\n"
    "among them, at most 200000), each with up to W weekly forecast dates (default 4,\n"
    "at most 520) ending at 930326; about one stock in ten has fewer. ABC's newest\n"
    "record is the worked example of the record format. The same N, W and seed S\n"
    "(default 19930326) always give the same text. A summary line goes to standard\n"
    "output (to standard error when the text goes to standard output); --quiet leaves\n"
    "it out. The file TEXT is replaced in one step once the whole issue is written;\n"
    "after any failure the old file stands as it was.\n";

// The upper bound stands twice, as kSampleMaxTickers and as the 200000 of the message; the two
// have to change together.
constexpr OptionRow kTickersOption =
    CountOption("tickers", "N", 1, kSampleMaxTickers, "a count from 1 to 200000");
constexpr OptionRow kWeeksOption =
    CountOption("weeks", "W", 1, kSampleMaxWeeks, "a count from 1 to 520");
// Starting at 0 keeps negative numbers out, so the cast to uint64_t in RunSample leaves the seed's
// value as typed.
constexpr OptionRow kSeedOption = CountOption("seed", "S", 0, INT64_MAX, "a whole number");

int RunSample(const CommandCall& call) {
  std::ostream& out = call.Out();
  std::ostream& err = call.Err();
  std::string error;

  SampleOptions options;
  // The fallback is the value SampleOptions already holds, so the defaults live in that struct
  // alone. The option's upper bound of 200000 makes the narrowing to int harmless.
  options.tickers = static_cast<int>(call.Count(kTickersOption, options.tickers));
  options.weeks = static_cast<int>(call.Count(kWeeksOption, options.weeks));
  options.seed = static_cast<uint64_t>(call.Count(kSeedOption, static_cast<int64_t>(options.seed)));

  // As every writing command: only where nothing stands or a regular file does.
  const std::string& path = call.Operand(0);
  OutputFile output;
  if (!output.Open(path, out, FileIdentity{}, path, &error)) {
    call.Error() << error;
    return kExitFailure;
  }
  SampleIssue issue(options);
  int64_t records = 0;
  // Next fills the record before Good is asked, and the count rises only after the body, so a
  // record made when the output has already failed is neither written nor counted.
  for (std::string record; issue.Next(&record) && output.Good(); ++records) {
    output.Stream() << record << '\n';
  }
  // A write failure merely ends the loop above; it is the result of this step that decides between
  // success and failure. The callback fills error by reference for the message below.
  if (!call.CommitTarget([&] { return output.Finish(&error); })) {
    call.Error() << error;
    return kExitFailure;
  }
  if (!call.Quiet()) {
    // When the text itself goes to standard output, a summary there would become one more line of
    // the issue, so it goes to standard error.
    MessageLine(output.ToStandardOutput() ? err : out, call.Prefix())
        << Counted(records, "record") << " written to " << output.Name();
  }
  return kExitOk;
}

}  // namespace

constexpr OptionRow kSampleOptions[] = {kTickersOption, kWeeksOption, kSeedOption, kQuietOption};

extern const CommandRow kSampleCommand = {
    .name = "sample",
    .summary = "write a synthetic issue's text",
    .operands = "TEXT",
    .min_operands = 1,
    .max_operands = 1,
    .operands_named = "TEXT",
    .options = kSampleOptions,
    .description = kSampleHelp,
    .exit_status = "0 written, 1 a write failure",
    .run = RunSample,
};

}  // namespace velt::tool
