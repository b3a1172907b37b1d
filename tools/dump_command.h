// forecast-data dump DATAFILE: writes a data file's records in key order, one per line, the
// text that load takes back.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kDumpUsage[] = "forecast-data dump DATAFILE [TEXT]";

// `args` are the words after "dump". Returns the exit code.
int RunDumpCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
