// The rows of the command table.
#include "tools/command_table.h"

#include "tools/commands/commands.h"

namespace velt::tool {

namespace {

// Holds only the addresses of the command rows, which are constants, so the table is built at
// compile time whatever order the rows initialise in.
constexpr const CommandRow* kTable[] = {
    &kLoadCommand,      &kDumpCommand,      &kCheckCommand, &kSampleCommand,  &kReportCommand,
    &kImportCsvCommand, &kExportCsvCommand, &kStatsCommand, &kHistoryCommand, &kAccuracyCommand,
    &kTopCommand,       &kDiffCommand,      &kWebCommand,
};

}  // namespace

// The span views a static array, so it stays valid for the whole run and its length follows the
// rows.
std::span<const CommandRow* const> CommandTable() { return kTable; }

}  // namespace velt::tool
