// forecast-data report DATAFILE TICKER...: each ticker's report exactly as the viewer draws
// it, looked up as the viewer looks it up and drawn by the viewer's own report into a virtual
// display, then written as text: the modern form of printing the report screen.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velt::tool {

inline constexpr char kReportUsage[] = "forecast-data report DATAFILE TICKER...";

// `args` are the words after "report". Returns the exit code.
int RunReportCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::tool
