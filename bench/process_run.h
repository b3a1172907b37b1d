// Running one outside program for the benchmarks: wall time from the fork to its end, its
// exit status and its peak resident memory as the kernel recorded it.
#pragma once

#include <chrono>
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
// empty, standard output and error to /dev/null unless `keep_output`. With `go_between` (the
// path of bench_spawn_measured) the peak memory is the one that program reports, free of the
// memory of this process (which a child forked from it is charged with).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& stdin_path = {}, bool keep_output = false,
                         const std::string& go_between = {});

// A pipe for the go-between's report: the read end closed on exec, the write end kept.
bool OpenReportPipe(int fds[2]);
// The go-between's command line running `argv` and reporting to `report_fd`.
std::vector<std::string> GoBetweenCommand(const std::string& go_between, int report_fd,
                                          const std::vector<std::string>& argv);
// Reads the go-between's first line: when the program was executed (waiting for it).
bool ReadExecTime(int fd, std::chrono::steady_clock::time_point* exec_time);
// Reads the rest of the go-between's report (waiting for it); false when it wrote none.
bool ReadReport(int fd, int* exit_status, long* peak_kib);

}  // namespace velt::bench
