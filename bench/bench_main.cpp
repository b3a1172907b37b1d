// The benchmark program of `make bench`: makes (or finds cached) the data sets, registers
// every benchmark, runs them with Google Benchmark (its own report goes to standard error as
// progress) and prints the one table of figures, anchors and ratios on standard output.
//
// Options: --with-10m (adds the 10,000,000-record set), --sizes=1000,100000 (the sets),
// --repetitions=N, --process-repetitions=N, --startup-runs=N (40 starts of each program),
// --session-lookups=N (20,000), --cache-dir=DIR,
// --build-dir=DIR; the --benchmark_* options of Google Benchmark pass through.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench/alloc_count.h"
#include "bench/bench_report.h"
#include "bench/bench_setup.h"
#include "platform/records/record_file.h"

namespace velt::bench {

namespace {

constexpr int kWeeks = 10;           // weekly records per ticker
constexpr int kMaxTickers = 200000;  // the sample command's limit; more records take more weeks
constexpr int kSeed = 1;

// Keeps the medians: the time of each benchmark in microseconds, and each counter.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(Results* results) : ConsoleReporter(OO_Tabular), results_(results) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) {
        results_->SetNote(name, run.error_message);
        continue;
      }
      // The median of repetitions; a benchmark run once (a long session) gives its one run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool only_run = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !only_run) continue;
      const double per_second = benchmark::GetTimeUnitMultiplier(run.time_unit);
      results_->Set(name, run.GetAdjustedRealTime() / per_second * 1e6);
      for (const auto& [counter, value] : run.counters) {
        results_->Set(name + "#" + counter, value.value);
      }
    }
  }

 private:
  Results* results_;
};

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      size_t colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

bool TakeOption(const std::string& arg, const std::string& name, std::string* value) {
  if (arg.rfind(name + "=", 0) != 0) return false;
  *value = arg.substr(name.size() + 1);
  return true;
}

std::vector<long> ParseSizes(const std::string& text) {
  std::vector<long> sizes;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) sizes.push_back(std::atol(item.c_str()));
  return sizes;
}

}  // namespace

int Main(int argc, char** argv) {
  if (!InstallSqliteAllocationCounter())
    std::fprintf(stderr, "bench: SQLite's allocations not counted\n");
  // The record engine's process-wide SQLite settings, for its anchors too, before any use.
  if (!ConfigureRecordFileLibrary()) std::fprintf(stderr, "bench: SQLite settings not made\n");
  BenchConfig config;
  config.build_dir = VELT_BENCH_BUILD_DIR;
  config.anchor_path = VELT_BENCH_ANCHOR;
  config.loop_anchor_path = VELT_BENCH_LOOP_ANCHOR;
  config.go_between = VELT_BENCH_GO_BETWEEN;
  config.sqlite_shell = VELT_BENCH_SQLITE_SHELL;
  config.cache_dir = config.build_dir + "/bench-data";
  std::vector<long> sizes = {1000, 100000, 1000000};
  bool with_10m = false;

  std::vector<char*> passed = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--with-10m") {
      with_10m = true;
    } else if (TakeOption(arg, "--sizes", &value)) {
      sizes = ParseSizes(value);
    } else if (TakeOption(arg, "--repetitions", &value)) {
      config.repetitions = std::atoi(value.c_str());
    } else if (TakeOption(arg, "--process-repetitions", &value)) {
      config.process_repetitions = std::atoi(value.c_str());
    } else if (TakeOption(arg, "--startup-runs", &value)) {
      config.startup_runs = std::max(1, std::atoi(value.c_str()));
    } else if (TakeOption(arg, "--session-lookups", &value)) {
      config.session_lookups = std::atoi(value.c_str());
    } else if (TakeOption(arg, "--cache-dir", &value)) {
      config.cache_dir = value;
    } else if (TakeOption(arg, "--build-dir", &value)) {
      config.build_dir = value;
    } else {
      passed.push_back(argv[i]);
    }
  }
  if (with_10m) sizes.push_back(10000000);
  std::sort(sizes.begin(), sizes.end());
  // Start-up and loading on the 1M set, or on the largest below it in a smaller run.
  config.startup_records = 0;
  for (long records : sizes) {
    if (records <= 1000000) config.startup_records = records;
  }
  config.load_records = config.startup_records;
  int passed_count = static_cast<int>(passed.size());
  benchmark::Initialize(&passed_count, passed.data());

  Results results;
  std::vector<std::unique_ptr<LoadedSet>> owned;
  std::vector<LoadedSet*> sets;
  const std::string tool = config.build_dir + "/forecast-data";
  for (long records : sizes) {
    auto data = std::make_unique<LoadedSet>();
    const int weeks = static_cast<int>(std::max<long>(kWeeks, records / kMaxTickers));
    DataShape shape{static_cast<int>(records / weeks), weeks, kSeed};
    std::string error;
    std::fprintf(stderr, "bench: data set of %d tickers x %d weeks...\n", shape.tickers,
                 shape.weeks);
    if (!PrepareDataSet(tool, config.cache_dir, shape, &data->set, &error) ||
        !ReadRecordTable(data->set.text_path, &data->table, &error)) {
      std::fprintf(stderr, "bench: no data set of %ld records: %s\n", records, error.c_str());
      return 1;
    }
    std::fprintf(stderr, "bench: %ld records in %s\n", data->set.records, data->set.folder.c_str());
    data->keys = MakeLookupKeys(data->table, 7);
    sets.push_back(data.get());
    owned.push_back(std::move(data));
  }

  auto lookups = RegisterLookupBenchmarks(config, sets, &results);
  auto processes = RegisterProcessBenchmarks(config, sets, &results);
  auto sessions = RegisterSessionBenchmarks(config, sets, &results);
  CollectingReporter reporter(&results);
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<long> record_counts;
  for (const LoadedSet* data : sets) record_counts.push_back(data->set.shape.Records());
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cpu_count = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                            ? CPU_COUNT(&cpus)
                            : static_cast<int>(std::thread::hardware_concurrency());
  std::printf(
      "\nMachine: %d CPUs (nproc), %s; medians of %d repetitions (processes: %d; start-up: %d "
      "starts of each program, in turn).\n",
      cpu_count, CpuModel().c_str(), config.repetitions, config.process_repetitions,
      config.startup_runs);
  std::printf("Data sets (forecast-data sample, seed %d):", kSeed);
  for (const LoadedSet* data : sets) {
    std::printf(" %d tickers x %d weeks = %ld records;", data->set.shape.tickers,
                data->set.shape.weeks, data->set.records);
  }
  std::printf(
      "\nLook-ups: every ticker of the set once in a random order, one in ten keys absent, "
      "cycled.\nSessions on a pseudo-terminal: %d look-ups each, the viewer's and the curses "
      "loop's queries taken in turn.\n\n",
      config.session_lookups);
  std::fputs(
      FormatTable(BuildRows(results, record_counts, config.startup_records, config.load_records))
          .c_str(),
      stdout);
  return 0;
}

}  // namespace velt::bench

int main(int argc, char** argv) { return velt::bench::Main(argc, argv); }
