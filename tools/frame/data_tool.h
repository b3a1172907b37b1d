// The data tool's dispatch: the tool's own help and version, the usage errors of an unknown
// or missing command, and each command run by its row of the table. main() hands over here.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "tools/base/message_text.h"

namespace velt::tool {

// `args` are the words after the program name. Returns the exit code. `progress` says whether
// `err` is a terminal that may show a progress line (not by default).
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const ProgressSettings& progress = {});

// The progress settings of a run whose standard error `is_terminal`, with the delay in
// milliseconds from `delay_text` (FORECAST_DATA_PROGRESS_DELAY_MS; null or not a count: the
// default, about a second).
ProgressSettings ProgressSettingsFor(bool is_terminal, const char* delay_text);

}  // namespace velt::tool
