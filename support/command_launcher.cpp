// Placeholder until the launch algorithm lands: reports "file not found" without running.
#include "support/command_launcher.h"

namespace velt {

CommandLauncher::CommandLauncher(ProcessHost& host) : host_(host) {}

int16_t CommandLauncher::RunCommand(const ShortString&, bool, const LaunchCallback&) { return 2; }

ShortString CommandLauncher::GetEnvValue(const ShortString&) { return ShortString(); }

}  // namespace velt
