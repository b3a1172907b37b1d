// The data tool's dispatch. Every message to standard error is a MessageLine through the tool's
// MessageStream, every command's words are parsed by its row before it runs (and the data files
// of a row that opens them opened for it), and a command that runs out of memory ends with a
// message and exit status 1 (its temporary files removed as the stack unwinds), never with an
// abort.
#include "tools/frame/data_tool.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/base/exit_codes.h"
#include "tools/base/message_text.h"
#include "tools/command_table.h"
#include "tools/frame/command_line.h"
#include "tools/input/data_file_reader.h"
#include "tools/output/standard_output.h"

#if !defined(VELT_VERSION) || !defined(VELT_COPYRIGHT) || !defined(VELT_LICENSE_STATEMENT)
#error "the version, the copyright and the licence statement are set by the build (CMakeLists.txt)"
#endif

namespace velt::tool {

namespace {

constexpr char kToolUsage[] = "forecast-data COMMAND [ARGUMENTS] (or --help, --version)";

void WriteHelp(std::ostream& out) {
  out << "usage: " << kToolUsage << "\n\n"
      << "The publisher's data tool for the forecast viewer's data files.\n\nCommands:\n";
  for (const CommandRow* command : CommandTable()) {
    out << "  " << WrappedUsageLine(*command, 2) << "\n      " << command->summary << '\n';
  }
  out << "  forecast-data help [COMMAND]\n      describe the tool, or one command\n"
      << "  forecast-data version\n      say the tool's version, copyright and licence\n";
  out << "\n'forecast-data help COMMAND' (or COMMAND --help) describes one command.\n"
      << "Exit status: 0 success, 1 failure, 2 usage error.\n";
}

// What a run did, for the end of its standard output.
struct RunOutcome {
  std::string_view command;  // the command run; empty for the tool's own help and version
  bool committed = false;    // the command's new target stands
};

// Opens the row's data file and its second one, if it names one, in the order of their
// operands; false after the first open that fails has said why.
bool OpenDataFiles(const CommandRow& row, const std::vector<std::string>& operands,
                   RecordFile* data_file, RecordFile* second_data_file, std::ostream& err) {
  struct Opening {
    size_t operand;
    RecordFile* file;
  } openings[] = {{row.data_file, data_file}, {row.second_data_file, second_data_file}};
  if (openings[1].operand < openings[0].operand) std::swap(openings[0], openings[1]);
  for (const Opening& opening : openings) {
    if (opening.operand == kNoDataFile) continue;
    if (!OpenForecastData(row.name, operands[opening.operand], opening.file, err)) return false;
  }
  return true;
}

int RunCommand(const CommandRow& row, std::span<const std::string> args, std::ostream& out,
               std::ostream& err, RunOutcome* outcome) {
  outcome->command = row.name;
  ParsedCommandLine parsed;
  std::string error;
  if (!ParseCommandLine(row, args, &parsed, &error)) {
    return WriteUsageError(err, row.name, error, UsageLine(row));
  }
  if (parsed.help) {
    out << HelpText(row);
    return kExitOk;
  }
  RecordFile data_file, second_data_file;
  if (row.opens_data_file &&
      !OpenDataFiles(row, parsed.operands, &data_file, &second_data_file, err)) {
    return kExitFailure;
  }
  const bool second = row.opens_data_file && row.second_data_file != kNoDataFile;
  const CommandCall call(row, std::move(parsed.operands), std::move(parsed.options), out, err,
                         row.opens_data_file ? &data_file : nullptr,
                         second ? &second_data_file : nullptr);
  const int code = row.run(call);
  outcome->committed = call.Committed();
  return code;
}

// The names the tool's first word may be, for the nearest-name offer.
std::vector<std::string_view> CommandNames() {
  // Dispatch answers these two words itself, before it looks in the table, so they are added by
  // hand.
  std::vector<std::string_view> names = {"help", "version"};
  for (const CommandRow* command : CommandTable()) names.push_back(command->name);
  return names;
}

const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow* command : CommandTable()) {
    if (name == command->name) return command;
  }
  return nullptr;
}

// "help [COMMAND]": the tool's help, or the command's.
int RunHelp(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    WriteHelp(out);
    return kExitOk;
  }
  // Null stands for two cases, an unknown word and more than one word; the error below tells them
  // apart by the count again.
  const CommandRow* command = args.size() == 1 ? FindCommand(args[0]) : nullptr;
  if (command == nullptr) {
    const std::vector<std::string_view> names = CommandNames();
    return WriteUsageError(err, "help",
                           args.size() == 1
                               ? "unknown command " + args[0] + DidYouMean(args[0], names)
                               : std::string("takes at most one COMMAND"),
                           "forecast-data help [COMMAND]");
  }
  out << HelpText(*command);
  return kExitOk;
}

int Dispatch(std::span<const std::string> args, std::ostream& out, std::ostream& err,
             RunOutcome* outcome) {
  if (args.empty()) return WriteUsageError(err, "", "no command given", kToolUsage);
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return RunHelp(args.subspan(1), out, err);
  if (first == "help") return RunHelp(args.subspan(1), out, err);
  if (first == "--version" || first == "version") {
    if (args.size() != 1) return WriteUsageError(err, "", first + " takes nothing", kToolUsage);
    out << kToolName << ' ' << VELT_VERSION << "\nCopyright (C) " << VELT_COPYRIGHT << '\n'
        << VELT_LICENSE_STATEMENT << '\n';
    return kExitOk;
  }
  if (const CommandRow* command = FindCommand(first); command != nullptr) {
    return RunCommand(*command, args.subspan(1), out, err, outcome);
  }
  if (first.starts_with("-")) {
    constexpr std::string_view kToolOptions[] = {"--help", "--version"};
    return WriteUsageError(err, "", "unknown option " + first + DidYouMean(first, kToolOptions),
                           kToolUsage);
  }
  const std::vector<std::string_view> names = CommandNames();
  return WriteUsageError(err, "", "unknown command " + first + DidYouMean(first, names),
                         kToolUsage);
}

}  // namespace

ProgressSettings ProgressSettingsFor(bool is_terminal, const char* delay_text) {
  ProgressSettings settings;
  settings.terminal = is_terminal;
  int64_t milliseconds = 0;
  // Null is tested first because a string_view cannot be made from it. The text may be 0 to
  // 3,600,000 milliseconds, which is up to an hour; anything else leaves the default delay in
  // place.
  if (delay_text != nullptr && ParseCount(delay_text, 0, 3'600'000, &milliseconds)) {
    settings.delay = std::chrono::milliseconds(milliseconds);
  }
  return settings;
}

int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const ProgressSettings& progress) {
  try {
    MessageStream messages(err, progress);
    StandardOutputBuffer standard_output(out.rdbuf());
    std::ostream tool_out(&standard_output);
    RunOutcome outcome;
    int code = Dispatch(args, tool_out, messages, &outcome);
    code = FinishStandardOutput(tool_out, messages, outcome.command, code, outcome.committed);
    messages.Finish();
    return code;
  } catch (const std::bad_alloc&) {
    out.flush();
    err << kToolName << ": out of memory\n";  // the program's own text only, and no allocation
    err.flush();
    return kExitFailure;
  }
}

}  // namespace velt::tool
