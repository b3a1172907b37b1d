// The data tool's dispatch: the command table, the tool's own help and version, and the
// usage errors of an unknown or missing command. main() only hands its arguments here.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

// `args` are the words after the program name. Returns the exit code.
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
