// The look-up benchmarks: Get Less Than or Equal through RecordManagerCall on the record
// engine beside the bare SQLite statement (default and tuned locking), LMDB and the records
// in memory, each checked against the truth first; and the open plus first look-up.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/alloc_count.h"
#include "bench/anchor_lookups.h"
#include "bench/bench_setup.h"
#include "bench/engine_lookup.h"
#include "bench/query_bench.h"

namespace velt::bench {

namespace {

// The registered benchmarks hold raw pointers to these objects. Keeping each behind a unique_ptr
// lets the vectors grow without moving the objects, so those pointers stay valid.
struct LookupObjects {
  std::vector<std::unique_ptr<LessOrEqualLookup>> lookups;
  std::vector<std::unique_ptr<QueryRunner>> queries;
};

// Times one Find an iteration, walking the keys in order and starting again at the end. The key
// list must not be empty, since the first key is read before any size check.
void RunLookups(benchmark::State& state, LessOrEqualLookup* lookup,
                const std::vector<TickerKey>* keys) {
  ForecastRecord record{};
  size_t i = 0;
  // Read just before the loop, so that setup is left out. The counter is a mean: 500 allocations
  // over 1,000 iterations show as 0.5.
  const uint64_t allocations = AllocationCount();
  for (auto _ : state) {
    bool found = lookup->Find((*keys)[i], &record);
    // Without these two calls the compiler could drop work whose result nobody reads.
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(record);
    // A compare and reset costs less inside the timed loop than a division: with 3 keys the index
    // runs 0, 1, 2, 0.
    if (++i == keys->size()) i = 0;
  }
  state.counters["allocs"] = static_cast<double>(AllocationCount() - allocations) /
                             static_cast<double>(state.iterations());
}

// A new engine open of the file, one look-up and the close, on an engine already resident.
void RunOpenAndFirstLookup(benchmark::State& state, const LoadedSet* data) {
  // Built outside the loop, so making the engine resident is not part of the time.
  EngineLookup engine;
  ForecastRecord record{};
  size_t i = 0;
  for (auto _ : state) {
    if (engine.Open(data->set.folder) != kStatusSuccess) {
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      state.SkipWithError("open failed");
      break;
    }
    bool found = engine.Find(data->keys[i], &record);
    benchmark::DoNotOptimize(found);
    engine.Close();
    if (++i == data->keys.size()) i = 0;
  }
}

// The same on a bare connection: open, lock mode, prepare, one look-up, close.
void RunSqliteOpenAndFirstLookup(benchmark::State& state, const LoadedSet* data) {
  ForecastRecord record{};
  size_t i = 0;
  for (auto _ : state) {
    // Declared inside the loop so that making and destroying the connection object fall within
    // each timed iteration.
    SqliteLookup lookup;
    std::string error;
    if (!lookup.Open(data->set.sqlite_path, kHoldLock, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    bool found = lookup.Find(data->keys[i], &record);
    benchmark::DoNotOptimize(found);
    if (++i == data->keys.size()) i = 0;
  }
}

void RunQueries(benchmark::State& state, QueryRunner* runner, const std::vector<TickerKey>* keys) {
  size_t i = 0;
  for (auto _ : state) {
    runner->Run((*keys)[i]);
    if (++i == keys->size()) i = 0;
  }
}

// Registers one look-up benchmark once its answers are right; else notes why it is not run.
void AddLookup(const BenchConfig& config, const std::string& name,
               std::unique_ptr<LessOrEqualLookup> lookup, bool opened, const std::string& error,
               const LoadedSet* data, LookupObjects* objects, Results* results) {
  // An open failure brings its own reason; otherwise the text starts empty and CheckAnswers fills
  // it if an answer is wrong.
  std::string problem = opened ? std::string() : error;
  // A failed check is treated like a failed open, so both leave by the same path: a line on
  // stderr, a note under the benchmark's name, and no registration. The lookup is then destroyed
  // on return.
  if (opened && !CheckAnswers(*lookup, data->table, data->keys, &problem)) opened = false;
  if (!opened) {
    std::fprintf(stderr, "bench: %s not timed: %s\n", name.c_str(), problem.c_str());
    results->SetNote(name, problem);
    return;
  }
  // Registration only stores the pointers; the timing happens later. Each repetition lasts at
  // least 0.2 seconds, so 5 repetitions take about a second or more, and only their aggregates,
  // such as the median, are reported.
  benchmark::RegisterBenchmark(name.c_str(), RunLookups, lookup.get(), &data->keys)
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.2)
      ->Repetitions(config.repetitions)
      ->ReportAggregatesOnly(true);
  // Moving the unique_ptr changes the owner but not the object's address, so the pointer
  // registered above still holds.
  objects->lookups.push_back(std::move(lookup));
}

}  // namespace

// The sets are held by raw pointer too, so they must outlive the run along with the returned
// object.
std::shared_ptr<void> RegisterLookupBenchmarks(const BenchConfig& config,
                                               const std::vector<LoadedSet*>& sets,
                                               Results* results) {
  auto objects = std::make_shared<LookupObjects>();
  for (const LoadedSet* data : sets) {
    // The record count ends each name, which keeps the sets apart: a set of 1,000,000 records
    // gives "lookup/engine/1000000".
    const std::string size = std::to_string(data->set.shape.Records());
    // Shared by all the opens below. Text left from an earlier failure does no harm, because
    // AddLookup reads it only when its own open failed.
    std::string error;

    auto engine = std::make_unique<EngineLookup>();
    // The status is taken before the call that moves the engine away, as the order in which
    // arguments are evaluated is not fixed.
    const Status opened = engine->Open(data->set.folder);
    AddLookup(config, "lookup/engine/" + size, std::move(engine), opened == kStatusSuccess,
              "open status " + std::to_string(opened), data, objects.get(), results);

    // This and the next three lookups read the same SQLite file and differ only in the mode given
    // to Open.
    auto sqlite = std::make_unique<SqliteLookup>();
    bool ok = sqlite->Open(data->set.sqlite_path, kDefaultLocking, &error);
    AddLookup(config, "lookup/sqlite/" + size, std::move(sqlite), ok, error, data, objects.get(),
              results);

    auto tuned = std::make_unique<SqliteLookup>();
    ok = tuned->Open(data->set.sqlite_path, kHoldLock, &error);
    AddLookup(config, "lookup/sqlite_tuned/" + size, std::move(tuned), ok, error, data,
              objects.get(), results);

    auto large_cache = std::make_unique<SqliteLookup>();
    ok = large_cache->Open(data->set.sqlite_path, kHoldLockLargeCache, &error);
    AddLookup(config, "lookup/sqlite_cache8m/" + size, std::move(large_cache), ok, error, data,
              objects.get(), results);

    auto mapped = std::make_unique<SqliteLookup>();
    ok = mapped->Open(data->set.sqlite_path, kHoldLockMapped, &error);
    AddLookup(config, "lookup/sqlite_mapped/" + size, std::move(mapped), ok, error, data,
              objects.get(), results);

    auto lmdb = std::make_unique<LmdbLookup>();
    ok = lmdb->Open(data->set.lmdb_path, &error);
    AddLookup(config, "lookup/lmdb/" + size, std::move(lmdb), ok, error, data, objects.get(),
              results);

    // Nothing has to be opened here, so the flag is simply true and the error empty, but the
    // answers are still checked like the others.
    AddLookup(config, "lookup/memory/" + size, std::make_unique<MemoryLookup>(data->table), true,
              {}, data, objects.get(), results);

    auto query = std::make_unique<QueryRunner>();
    // The query runner is not a LessOrEqualLookup, so it can't go through AddLookup; the same
    // steps of register and keep, or print and note, are repeated here.
    if (query->Open(data->set.folder, data->table, data->keys, &error)) {
      benchmark::RegisterBenchmark(("query/whole/" + size).c_str(), RunQueries, query.get(),
                                   &data->keys)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2)
          ->Repetitions(config.repetitions)
          ->ReportAggregatesOnly(true);
      objects->queries.push_back(std::move(query));
    } else {
      std::fprintf(stderr, "bench: query/whole/%s not timed: %s\n", size.c_str(), error.c_str());
      results->SetNote("query/whole/" + size, error);
    }

    // These names carry no size, so they are meant for the one set whose record count equals
    // startup_records. If no set of the run has that count, neither is registered.
    if (data->set.shape.Records() == config.startup_records) {
      benchmark::RegisterBenchmark("open_first_lookup/engine", RunOpenAndFirstLookup, data)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2)
          ->Repetitions(config.repetitions)
          ->ReportAggregatesOnly(true);
      benchmark::RegisterBenchmark("open_first_lookup/sqlite_tuned", RunSqliteOpenAndFirstLookup,
                                   data)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2)
          ->Repetitions(config.repetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  // The shared_ptr<void> keeps the deleter made with the object, so LookupObjects is still
  // destroyed properly when the last holder lets go.
  return objects;
}

}  // namespace velt::bench
