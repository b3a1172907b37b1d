// What every benchmark of the run shares: where the programs and the cached data are, the
// data sets of the run (records in memory and look-up keys), and the results, into which the
// benchmarks' checks put their notes and the reporter the medians.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/result_table.h"

namespace velt::bench {

struct BenchConfig {
  std::string build_dir;         // build/veltrocaster and build/forecast-data
  std::string anchor_path;       // the minimal curses program
  std::string loop_anchor_path;  // the minimal curses query loop
  std::string go_between;        // bench_spawn_measured, for peak memory
  std::string cache_dir;         // cached data sets, under the build folder
  std::string sqlite_shell;      // the sqlite3 shell
  int repetitions = 5;
  int process_repetitions = 5;
  int startup_runs = 40;  // starts of each of the viewer and the start-up anchor, in turn
  int session_lookups = 20000;
  long load_records = 1000000;
  long startup_records = 1000000;
};

struct LoadedSet {
  DataSet set;
  RecordTable table;
  std::vector<TickerKey> keys;
};

// The look-up, whole-query and open benchmarks on every data set (their answers checked
// first). The returned object owns what the registered benchmarks use.
std::shared_ptr<void> RegisterLookupBenchmarks(const BenchConfig& config,
                                               const std::vector<LoadedSet*>& sets,
                                               Results* results);

// Long sessions on a pseudo-terminal, one per data set: `session_lookups` queries typed to the
// viewer and to the minimal curses loop in turn (Enter to the last byte of the report, median
// and 99th percentile; peak memory after the session).
std::shared_ptr<void> RegisterSessionBenchmarks(const BenchConfig& config,
                                                const std::vector<LoadedSet*>& sets,
                                                Results* results);

// Start-up and terminal traffic on a pseudo-terminal, and loading.
std::shared_ptr<void> RegisterProcessBenchmarks(const BenchConfig& config,
                                                const std::vector<LoadedSet*>& sets,
                                                Results* results);

}  // namespace velt::bench
