// forecast-data load TEXT DATAFILE: builds a data file from an issue's text, replacing the
// old file atomically and only when every line of the text is a good record.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kLoadUsage[] = "forecast-data load TEXT DATAFILE [--quiet]";

// `args` are the words after "load". Returns the exit code.
int RunLoadCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
