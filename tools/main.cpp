// The data tool's entry point: makes a write past the file-size limit fail as a full disk
// does, learns whether standard error is a terminal (for progress lines), then hands its
// arguments to the dispatch and returns its exit code.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/input_file.h"
#include "platform/files/temporary_cleanup.h"
#include "platform/files/write_target.h"
#include "tools/frame/data_tool.h"

int main(int argc, char** argv) {
  velt::TreatFileSizeLimitAsWriteError();
  velt::RemoveTemporariesOnEndSignals();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const velt::tool::ProgressSettings progress = velt::tool::ProgressSettingsFor(
      velt::StandardErrorIsTerminal(), std::getenv("FORECAST_DATA_PROGRESS_DELAY_MS"));
  return velt::tool::RunDataTool(args, std::cout, std::cerr, progress);
}
