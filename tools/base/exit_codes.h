// The data tool's exit codes and its name in messages: the promise every command keeps to the
// scripts that run it.
#pragma once

namespace velt::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the input or the file was wrong, or I/O failed
inline constexpr int kExitUsage = 2;    // the command line was wrong

inline constexpr char kToolName[] = "forecast-data";

}  // namespace velt::tool
