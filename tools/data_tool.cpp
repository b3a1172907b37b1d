// The data tool's command table and dispatch. Every message to standard error goes through
// the tool's MessageStream, and a command that runs out of memory ends with a message and
// exit status 1 (its temporary files removed as the stack unwinds), never with an abort.
#include "tools/data_tool.h"

#include <new>
#include <string_view>

#include "tools/accuracy_command.h"
#include "tools/check_command.h"
#include "tools/csv_commands.h"
#include "tools/dump_command.h"
#include "tools/history_command.h"
#include "tools/load_command.h"
#include "tools/message_text.h"
#include "tools/report_command.h"
#include "tools/sample_command.h"
#include "tools/stats_command.h"
#include "tools/tool_args.h"

#ifndef VELT_VERSION
#error "VELT_VERSION (the project's version) is set by the build"
#endif

namespace velt::tool {

namespace {

// Maps the first word of the command line to a function and runs it with the remaining words.
// RunDataTool wraps the error stream in a MessageStream and calls Dispatch, which answers the
// tool's own options itself and otherwise searches kCommands by name. The same table feeds
// WriteHelp, so one entry both makes a command callable and lists it in the help.
struct Command {
  std::string_view name;
  int (*run)(std::span<const std::string>, std::ostream&, std::ostream&);
  std::string_view usage;
  std::string_view summary;
};

// The help prints the entries in this order, and the search takes the first match, so the names
// have to differ. The run functions share one signature, which lets Dispatch call them through the
// pointer.
constexpr Command kCommands[] = {
    {"load", RunLoadCommand, kLoadUsage, "build a data file from an issue's text"},
    {"dump", RunDumpCommand, kDumpUsage, "write a data file's records as text, in key order"},
    {"check", RunCheckCommand, kCheckUsage, "verify a data file's layout, records and fields"},
    {"sample", RunSampleCommand, kSampleUsage, "write a synthetic issue's text"},
    {"report", RunReportCommand, kReportUsage,
     "write tickers' report screens as the viewer draws them"},
    {"import-csv", RunImportCsvCommand, kImportCsvUsage,
     "build a data file from a CSV of decoded values"},
    {"export-csv", RunExportCsvCommand, kExportCsvUsage,
     "write a data file's records as CSV of decoded values"},
    {"stats", RunStatsCommand, kStatsUsage,
     "summarise a data file: records, tickers, dates, bad fields"},
    {"history", RunHistoryCommand, kHistoryUsage,
     "write a ticker's records, oldest first, and a chart of its price"},
    {"accuracy", RunAccuracyCommand, kAccuracyUsage,
     "judge the forecasts against the file's later records"},
};

constexpr char kToolUsage[] = "forecast-data COMMAND [ARGUMENTS] (or --help, --version)";

void WriteHelp(std::ostream& out) {
  out << "usage: " << kToolUsage << "\n\n"
      << "The publisher's data tool for the forecast viewer's data files.\n\nCommands:\n";
  for (const Command& command : kCommands) {
    out << "  " << command.usage << "\n      " << command.summary << '\n';
  }
  out << "\n'forecast-data COMMAND --help' describes one command.\n"
      << "Exit status: 0 success, 1 failure, 2 usage error.\n";
}

int Dispatch(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "", "no command given", kToolUsage);
  const std::string& first = args[0];
  // This is the tool's own help; in "load --help" the first word is load, so the option goes to
  // that command instead.
  if (first == "--help" || first == "-h") {
    WriteHelp(out);
    return kExitOk;
  }
  if (first == "--version") {
    if (args.size() != 1) return UsageError(err, "", "--version takes nothing", kToolUsage);
    out << kToolName << ' ' << VELT_VERSION << '\n';
    return kExitOk;
  }
  for (const Command& command : kCommands) {
    // subspan(1) drops the command's name: for "dump DATAFILE TEXT" the command sees two words.
    if (first == command.name) return command.run(args.subspan(1), out, err);
  }
  return UsageError(err, "", "unknown command " + first, kToolUsage);
}

}  // namespace

ProgressSettings ProgressSettingsFor(bool is_terminal, const char* delay_text) {
  ProgressSettings settings;
  settings.terminal = is_terminal;
  int64_t milliseconds = 0;
  // A delay that is absent, does not parse or lies outside 0 to 3'600'000 milliseconds (one hour)
  // leaves the default of ProgressSettings in place; "1500" gives 1.5 seconds.
  if (delay_text != nullptr && ParseCount(delay_text, 0, 3'600'000, &milliseconds)) {
    settings.delay = std::chrono::milliseconds(milliseconds);
  }
  return settings;
}

int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const ProgressSettings& progress) {
  try {
    MessageStream messages(err, progress);
    const int code = Dispatch(args, out, messages);
    messages.Finish();
    return code;
  } catch (const std::bad_alloc&) {
    // The MessageStream was destroyed as the try block unwound, so this message goes straight to
    // err. Flushing out first puts the output already written ahead of it.
    out.flush();
    err << kToolName << ": out of memory\n";
    err.flush();
    return kExitFailure;
  }
}

}  // namespace velt::tool
