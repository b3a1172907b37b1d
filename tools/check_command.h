// forecast-data check DATAFILE: verifies a data file: its layout, every record's length and
// key, and every numeric field of every record as the viewer's conversion reads it.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kCheckUsage[] = "forecast-data check DATAFILE";

// `args` are the words after "check". Returns the exit code.
int RunCheckCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
