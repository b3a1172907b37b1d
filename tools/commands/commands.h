// The data tool's commands, one row each of the command table; each is defined in the file of
// its name in this folder, beside its usage and help.
#pragma once

#include "tools/frame/command_spec.h"

namespace velt::tool {

extern const CommandSpec kLoadCommand;       // load.cpp
extern const CommandSpec kDumpCommand;       // dump.cpp
extern const CommandSpec kCheckCommand;      // check.cpp
extern const CommandSpec kSampleCommand;     // sample.cpp
extern const CommandSpec kReportCommand;     // report.cpp
extern const CommandSpec kImportCsvCommand;  // import_csv.cpp
extern const CommandSpec kExportCsvCommand;  // export_csv.cpp
extern const CommandSpec kStatsCommand;      // stats.cpp
extern const CommandSpec kHistoryCommand;    // history.cpp
extern const CommandSpec kAccuracyCommand;   // accuracy.cpp
extern const CommandSpec kTopCommand;        // top.cpp
extern const CommandSpec kWebCommand;        // web.cpp

}  // namespace velt::tool
