// Running one outside program for the benchmarks: wall time from the fork to its end, its
// exit status and its peak resident memory as the kernel recorded it.
#pragma once

#include <string>
#include <vector>

namespace velt::bench {

struct ProcessResult {
  bool started = false;
  int exit_status = -1;  // 128 + the signal when it was killed
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `argv[0]` (a path) in `folder`, with standard input from `stdin_path` when it is not
// empty, standard output and error to /dev/null unless `keep_output`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& stdin_path = {}, bool keep_output = false);

}  // namespace velt::bench
