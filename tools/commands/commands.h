// The data tool's commands, one row each of the command table; each is defined in the file of
// its name in this folder, beside its usage and help.
#pragma once

#include "tools/base/command_row.h"

namespace velt::tool {

extern const CommandRow kLoadCommand;       // load.cpp
extern const CommandRow kDumpCommand;       // dump.cpp
extern const CommandRow kCheckCommand;      // check.cpp
extern const CommandRow kSampleCommand;     // sample.cpp
extern const CommandRow kReportCommand;     // report.cpp
extern const CommandRow kImportCsvCommand;  // import_csv.cpp
extern const CommandRow kExportCsvCommand;  // export_csv.cpp
extern const CommandRow kStatsCommand;      // stats.cpp
extern const CommandRow kHistoryCommand;    // history.cpp
extern const CommandRow kAccuracyCommand;   // accuracy.cpp
extern const CommandRow kTopCommand;        // top.cpp
extern const CommandRow kWebCommand;        // web.cpp
extern const CommandRow kDiffCommand;       // diff.cpp

}  // namespace velt::tool
