// The whole-process benchmarks. On a pseudo-terminal of 80 x 25: the viewer's start-up to the
// last byte of its first notice screen beside the minimal curses program drawing the same
// picture, the two started in turn, and a short run on each data set (the bytes of one echoed
// key and of one report screen, the time from Enter to the full report). Then the data tool's
// load beside the sqlite3 shell's .import, its import-csv of the same records, the passes of
// its accuracy and top commands over them, its diff of two issues of that size, and its dump and
// export-csv of them to a file (and export-csv's two passes to standard output), each with its peak
// memory; and its web edition of a 6,000-ticker issue (into a new folder and over the old site,
// with the sizes of its pages) and of the largest set (for its memory); and the reading
// commands on the files that try their bounds, with their peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/anchor_lookups.h"
#include "bench/bench_data.h"
#include "bench/bench_setup.h"
#include "bench/process_run.h"
#include "bench/pty_session.h"
#include "bench/viewer_screens.h"

namespace velt::bench {

namespace fs = std::filesystem;

namespace {

constexpr int kScreenTimeoutMs = 20000;
constexpr int kQuietMs = 100;      // no more output for this long: the program waits for a key
constexpr int kWebTickers = 6000;  // the web edition's issue: 6,000 tickers of 10 weeks
constexpr int kWebWeeks = 10;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct ProcessObjects {
  std::string ticker;  // a ticker of the files, as typed
};

// What one start gave: the times from the program's exec to its first byte and to the last
// byte of its first picture, and the bytes up to then.
struct StartSample {
  double first_byte_us = 0;
  double full_us = 0;
  double bytes = 0;
};

// One start of `argv[0]` up to the last byte of its first picture (the picture `done`
// describes, after which nothing more comes until a key is typed); false with a reason.
bool StartOnce(const std::vector<std::string>& argv, const std::string& folder,
               bool (*done)(const TerminalModel&), const std::string& go_between,
               StartSample* sample, std::string* error) {
  PtySession session;
  if (!session.Start(argv, folder, "xterm-256color", go_between)) {
    *error = "cannot start " + argv[0];
    return false;
  }
  if (!session.ReadUntil(done, kScreenTimeoutMs)) {
    *error = "the first picture of " + argv[0] + " did not arrive";
    return false;
  }
  session.Drain(kQuietMs);
  sample->first_byte_us = Microseconds(session.FirstByte() - session.Started());
  sample->full_us = Microseconds(session.LastByte() - session.Started());
  sample->bytes = static_cast<double>(session.BytesRead());
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The start-up: the minimal curses program and the viewer started in turn, `runs` times each,
// the order of each pair alternating, so that both meet the machine as it is at that moment
// (a shared machine's load drifts over seconds); the medians of each side's starts.
void RunStartups(benchmark::State& state, std::vector<std::string> anchor_argv,
                 std::vector<std::string> viewer_argv, std::string folder, int runs,
                 std::string go_between) {
  for (auto _ : state) {
    std::vector<StartSample> anchor(static_cast<size_t>(runs));
    std::vector<StartSample> viewer(static_cast<size_t>(runs));
    std::string error;
    bool ok = true;
    for (size_t i = 0; ok && i < anchor.size(); ++i) {
      const bool anchor_first = i % 2 == 0;
      ok = StartOnce(anchor_first ? anchor_argv : viewer_argv, folder, FirstNotice, go_between,
                     anchor_first ? &anchor[i] : &viewer[i], &error) &&
           StartOnce(anchor_first ? viewer_argv : anchor_argv, folder, FirstNotice, go_between,
                     anchor_first ? &viewer[i] : &anchor[i], &error);
    }
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto median_of = [](const std::vector<StartSample>& samples, double StartSample::*field) {
      std::vector<double> values;
      for (const StartSample& sample : samples) values.push_back(sample.*field);
      return Median(values);
    };
    state.SetIterationTime(1);
    for (const auto& [side, samples] :
         {std::pair{"anchor", &anchor}, std::pair{"viewer", &viewer}}) {
      const std::string prefix = side;
      state.counters[prefix + "_first_byte_us"] = median_of(*samples, &StartSample::first_byte_us);
      state.counters[prefix + "_full_us"] = median_of(*samples, &StartSample::full_us);
      state.counters[prefix + "_bytes"] = median_of(*samples, &StartSample::bytes);
    }
  }
}

// The viewer's first picture as the terminal shows it (rows joined by line ends) and its
// cursor, for the start-up anchor to draw the same; false when it did not arrive.
bool CaptureFirstPicture(const std::string& viewer, const std::string& folder,
                         std::vector<std::string>* anchor_args) {
  PtySession session;
  if (!session.Start({viewer}, folder, "xterm-256color") ||
      !session.ReadUntil(FirstNotice, kScreenTimeoutMs)) {
    return false;
  }
  session.Drain(kQuietMs);
  const TerminalModel& model = session.Model();
  std::string picture;
  for (int row = 1; row <= TerminalModel::kRows; ++row) {
    if (row > 1) picture += '\n';
    picture += model.Row(row);
  }
  anchor_args->push_back(picture);
  anchor_args->push_back(std::to_string(model.CursorRow()));
  anchor_args->push_back(std::to_string(model.CursorColumn()));
  return true;
}

// A whole run of the viewer: the notices typed through, one key echoed, one report, the quit.
void RunViewer(benchmark::State& state, std::string viewer, std::string folder, std::string ticker,
               std::string go_between) {
  for (auto _ : state) {
    PtySession session;
    if (!session.Start({viewer}, folder, "xterm-256color", go_between)) {
      state.SkipWithError("cannot start the viewer");
      break;
    }
    bool ok = session.ReadUntil(FirstNotice, kScreenTimeoutMs) && session.Type(" ") &&
              session.ReadUntil(SecondNotice, kScreenTimeoutMs) && session.Type(" ") &&
              session.ReadUntil(AtPrompt, kScreenTimeoutMs);
    if (!ok) {
      state.SkipWithError("the notices and the prompt did not arrive");
      break;
    }
    session.Drain(kQuietMs);

    session.ResetBytes();
    const std::string echoed = std::string(kPromptRow) + " " + ticker.substr(0, 1);
    ok = session.Type(ticker.substr(0, 1)) &&
         session.ReadUntil([&](const TerminalModel& m) { return m.Row(25) == echoed; },
                           kScreenTimeoutMs);
    session.Drain(kQuietMs);
    const size_t echo_bytes = session.BytesRead();

    ok = ok && session.Type(ticker.substr(1));
    session.Drain(kQuietMs);
    session.ResetBytes();
    const std::string ticker_row = " STOCK TICKER SYMBOL: " + ticker;
    const Clock::time_point enter = Clock::now();
    ok = ok && session.Type("\r") &&
         session.ReadUntil(
             [&](const TerminalModel& m) {
               return m.Row(25) == kPromptRow && m.Row(11).starts_with(ticker_row) &&
                      !m.Row(23).empty();
             },
             kScreenTimeoutMs);
    const Clock::time_point report = Clock::now();
    session.Drain(kQuietMs);
    const size_t report_bytes = session.BytesRead();
    if (!ok) {
      state.SkipWithError("the echo or the report did not arrive");
      break;
    }

    int exit_status = 0;
    long peak_kib = 0;
    if (!session.Type("!\r") || !session.Finish(kScreenTimeoutMs, &exit_status, &peak_kib) ||
        exit_status != 0) {
      state.SkipWithError("the viewer did not end by itself with status 0");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(report - enter).count());
    state.counters["peak_kib"] = static_cast<double>(peak_kib);
    state.counters["echo_bytes"] = static_cast<double>(echo_bytes);
    state.counters["report_bytes"] = static_cast<double>(report_bytes);
  }
}

// The shell's script: the layout's tables made first; each imported line goes through a view
// whose trigger casts key and record to BLOB, as the layout needs (the shell stores TEXT).
std::string ShellImportScript(const std::string& text_path) {
  return ".bail on\n"
         "CREATE TABLE file_spec(record_length INTEGER NOT NULL, key_offset INTEGER NOT NULL, "
         "key_length INTEGER NOT NULL);\n"
         "INSERT INTO file_spec VALUES(96, 0, 12);\n"
         "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) "
         "WITHOUT ROWID;\n"
         "CREATE TEMP VIEW lines(line) AS SELECT NULL;\n"
         "CREATE TEMP TRIGGER lines_insert INSTEAD OF INSERT ON lines BEGIN "
         "INSERT INTO records VALUES(CAST(substr(NEW.line, 1, 12) AS BLOB), "
         "CAST(NEW.line AS BLOB)); END;\n"
         ".mode ascii\n"
         ".separator \"\\037\" \"\\n\"\n"
         ".import '" +
         text_path + "' lines\n";
}

// One load into a fresh file; the first one's file is checked against the truth.
void RunLoad(benchmark::State& state, std::vector<std::string> argv, std::string stdin_path,
             std::string folder, std::string out, const LoadedSet* data, std::string go_between) {
  bool checked = false;
  for (auto _ : state) {
    fs::remove(out);
    ProcessResult run = RunProcess(argv, folder, stdin_path, false, go_between);
    if (!run.started || run.exit_status != 0) {
      state.SkipWithError("the load failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_kib"] = static_cast<double>(run.peak_kib);
    if (!checked) {
      SqliteLookup lookup;
      std::string error;
      if (!lookup.Open(out, kHoldLock, &error) ||
          !CheckAnswers(lookup, data->table, data->keys, &error)) {
        state.SkipWithError(("the loaded file is wrong: " + error).c_str());
        break;
      }
      checked = true;
    }
  }
  fs::remove(out);
}

// One run of a command over the data file (its standard output not kept): its time and peak
// memory.
void RunReading(benchmark::State& state, std::vector<std::string> argv, std::string folder,
                std::string go_between) {
  for (auto _ : state) {
    const ProcessResult run = RunProcess(argv, folder, std::string(), false, go_between);
    if (!run.started || run.exit_status != 0) {
      state.SkipWithError("the command failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_kib"] = static_cast<double>(run.peak_kib);
  }
}

// Two consecutive issues of `tickers` tickers and `weeks` weeks each for the diff command,
// cached in `cache_dir`: a sample of one week more, OLD without its newest week and NEW
// without each ticker's oldest record, so both hold the same count of records (nominally
// tickers x weeks) and NEW is a week ahead. False with a reason.
bool PrepareIssuePair(const std::string& tool, const std::string& cache_dir, int tickers, int weeks,
                      std::string* old_path, std::string* new_path, std::string* error) {
  const std::string folder =
      cache_dir + "/pair-t" + std::to_string(tickers) + "-w" + std::to_string(weeks);
  *old_path = folder + "/old.OPT";
  *new_path = folder + "/new.OPT";
  if (fs::exists(folder + "/ready")) return true;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string text = folder + "/issue.txt";
  const ProcessResult sample =
      RunProcess({tool, "sample", text, "--tickers", std::to_string(tickers), "--weeks",
                  std::to_string(weeks + 1), "--quiet"},
                 folder);
  if (!sample.started || sample.exit_status != 0) {
    *error = "sample failed";
    return false;
  }
  // The sample's records come in key order: a ticker's oldest first, its newest last.
  std::ifstream in(text);
  std::ofstream old_text(folder + "/old.txt"), new_text(folder + "/new.txt");
  std::string line, newest_date, previous_ticker;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (line.size() < 12) continue;
    newest_date = std::max(newest_date, line.substr(6, 6));
    lines.push_back(std::move(line));
  }
  for (const std::string& record : lines) {
    if (record.compare(6, 6, newest_date) != 0) old_text << record << '\n';
    if (record.compare(0, 6, previous_ticker) == 0) new_text << record << '\n';
    previous_ticker = record.substr(0, 6);
  }
  old_text.close();
  new_text.close();
  for (const auto& [from, to] :
       {std::pair{folder + "/old.txt", *old_path}, std::pair{folder + "/new.txt", *new_path}}) {
    const ProcessResult load = RunProcess({tool, "load", "--quiet", from, to}, folder);
    if (!load.started || load.exit_status != 0) {
      *error = "load of " + from + " failed";
      return false;
    }
  }
  std::ofstream(folder + "/ready") << "ready\n";
  return true;
}

// The sizes of a written site: its largest ticker page and its index, in bytes.
void SiteSizes(const std::string& site, double* largest_page, double* index) {
  *largest_page = 0;
  *index = 0;
  for (const auto& entry : fs::directory_iterator(site)) {
    const double size = static_cast<double>(entry.file_size());
    if (entry.path().filename() == "index.html") {
      *index = size;
    } else if (entry.path().extension() == ".html" && size > *largest_page) {
      *largest_page = size;
    }
  }
}

// One web edition of `data` into `site`: into a new folder (`fresh`: the old one removed
// first, outside the time) or in place of the site written before.
void RunWeb(benchmark::State& state, std::string tool, std::string data, std::string site,
            bool fresh, std::string go_between) {
  const std::vector<std::string> argv = {tool, "web", "--quiet", data, site};
  const std::string folder = fs::path(site).parent_path().string();
  if (!fresh && !fs::exists(site) && RunProcess(argv, folder).exit_status != 0) {
    state.SkipWithError("the first site was not written");
    return;
  }
  for (auto _ : state) {
    if (fresh) fs::remove_all(site);
    const ProcessResult run = RunProcess(argv, folder, std::string(), false, go_between);
    if (!run.started || run.exit_status != 0) {
      state.SkipWithError("the web command failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_kib"] = static_cast<double>(run.peak_kib);
    double largest_page = 0, index = 0;
    SiteSizes(site, &largest_page, &index);
    state.counters["largest_page_bytes"] = largest_page;
    state.counters["index_bytes"] = index;
  }
}

benchmark::internal::Benchmark* Process(benchmark::internal::Benchmark* b, int repetitions) {
  return b->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true);
}

}  // namespace

std::shared_ptr<void> RegisterProcessBenchmarks(const BenchConfig& config,
                                                const std::vector<LoadedSet*>& sets,
                                                Results* results) {
  auto objects = std::make_shared<ProcessObjects>();
  const std::string viewer = config.build_dir + "/veltrocaster";
  const std::string tool = config.build_dir + "/forecast-data";
  const LoadedSet* startup_set = nullptr;
  const LoadedSet* load_set = nullptr;
  for (const LoadedSet* data : sets) {
    if (data->set.shape.Records() == config.startup_records) startup_set = data;
    if (data->set.shape.Records() == config.load_records) load_set = data;
  }

  std::vector<std::string> anchor_argv = {config.anchor_path};
  if (startup_set != nullptr &&
      !CaptureFirstPicture(viewer, startup_set->set.folder, &anchor_argv)) {
    std::fprintf(stderr, "bench: the viewer's first picture did not arrive\n");
    results->SetNote("startup", "no picture of the viewer to draw");
    startup_set = nullptr;
  }
  if (startup_set != nullptr) {
    benchmark::RegisterBenchmark("startup", RunStartups, anchor_argv,
                                 std::vector<std::string>{viewer}, startup_set->set.folder,
                                 config.startup_runs, config.go_between)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1);
  }
  for (const LoadedSet* data : sets) {
    // The first ticker of the look-up keys that the file holds (keys 0 to 8 of each ten).
    const TickerKey& key = data->keys.front();
    std::string ticker(key.data(), kTickerLength);
    ticker.erase(ticker.find_last_not_of(' ') + 1);
    Process(benchmark::RegisterBenchmark(
                ("run/viewer/" + std::to_string(data->set.shape.Records())).c_str(), RunViewer,
                viewer, data->set.folder, ticker, config.go_between),
            config.process_repetitions);
  }

  if (load_set != nullptr) {
    const std::string scratch = config.cache_dir + "/load";
    fs::create_directories(scratch);
    const std::string script = scratch + "/import.sql";
    std::ofstream(script) << ShellImportScript(load_set->set.text_path);
    Process(
        benchmark::RegisterBenchmark(
            "load/tool", RunLoad,
            std::vector<std::string>{tool, "load", load_set->set.text_path, scratch + "/tool.OPT"},
            std::string(), scratch, scratch + "/tool.OPT", load_set, config.go_between),
        config.process_repetitions);
    Process(benchmark::RegisterBenchmark(
                "load/shell", RunLoad,
                std::vector<std::string>{config.sqlite_shell, scratch + "/shell.OPT"}, script,
                scratch, scratch + "/shell.OPT", load_set, config.go_between),
            config.process_repetitions);
    // The same records as CSV (exported once, cached under the data set's name: a run on
    // other sizes loads another set), imported as the publisher would.
    const std::string csv =
        scratch + "/" + fs::path(load_set->set.folder).filename().string() + ".csv";
    if (!fs::exists(csv)) {
      const ProcessResult exported =
          RunProcess({"/bin/sh", "-c", "exec \"$0\" export-csv \"$1\" >\"$2\"", tool,
                      load_set->set.sqlite_path, csv + ".part"},
                     scratch);
      if (exported.started && exported.exit_status == 0) fs::rename(csv + ".part", csv);
    }
    if (fs::exists(csv)) {
      Process(benchmark::RegisterBenchmark(
                  "import_csv/tool", RunLoad,
                  std::vector<std::string>{tool, "import-csv", csv, scratch + "/csv.OPT"},
                  std::string(), scratch, scratch + "/csv.OPT", load_set, config.go_between),
              config.process_repetitions);
    } else {
      results->SetNote("import_csv/tool", "export-csv of the load set failed");
    }
  } else {
    results->SetNote("load", "no data set of " + std::to_string(config.load_records) + " records");
  }
  // The accuracy command's one pass over the same issue (its output is not kept), and the
  // issue written out: dump and export-csv into a file that each run replaces, export-csv to
  // standard output.
  if (load_set != nullptr) {
    Process(benchmark::RegisterBenchmark(
                "accuracy/tool", RunReading,
                std::vector<std::string>{tool, "accuracy", load_set->set.sqlite_path},
                load_set->set.folder, config.go_between),
            config.process_repetitions);
    // The top command's one pass: every ticker ranked, the 20 strongest kept.
    Process(benchmark::RegisterBenchmark(
                "top/tool", RunReading,
                std::vector<std::string>{tool, "top", load_set->set.sqlite_path},
                load_set->set.folder, config.go_between),
            config.process_repetitions);
    // The diff command's two passes: two issues of the load set's size, a week apart.
    std::string old_issue, new_issue, pair_error;
    if (PrepareIssuePair(tool, config.cache_dir, load_set->set.shape.tickers,
                         load_set->set.shape.weeks, &old_issue, &new_issue, &pair_error)) {
      Process(
          benchmark::RegisterBenchmark("diff/tool", RunReading,
                                       std::vector<std::string>{tool, "diff", old_issue, new_issue},
                                       load_set->set.folder, config.go_between),
          config.process_repetitions);
      Process(benchmark::RegisterBenchmark(
                  "diff_all/tool", RunReading,
                  std::vector<std::string>{tool, "diff", "--all", "--csv", old_issue, new_issue},
                  load_set->set.folder, config.go_between),
              config.process_repetitions);
    } else {
      results->SetNote("diff/tool", "no pair of issues: " + pair_error);
    }
    const std::string scratch = config.cache_dir + "/write";
    fs::create_directories(scratch);
    const std::string data = load_set->set.sqlite_path;
    const struct {
      const char* name;
      std::vector<std::string> argv;
    } kWriters[] = {
        {"dump/tool", {tool, "dump", data, scratch + "/issue.txt"}},
        {"export_csv/tool", {tool, "export-csv", data, scratch + "/issue.csv"}},
        {"export_csv_stdout/tool", {tool, "export-csv", data, "-"}},
    };
    for (const auto& writer : kWriters) {
      Process(benchmark::RegisterBenchmark(writer.name, RunReading, writer.argv, scratch,
                                           config.go_between),
              config.process_repetitions);
    }
  }

  // The reading commands at the edges of what a file may hold, each with its peak memory
  // (every one stays at or under 32 MB): top --count 0 of 200,000 and 600,000 tickers and of a
  // 1,000,000-record issue; stats and history of one ticker's 1,000,000 records under
  // distinct dates; accuracy with 100,000 tickers named.
  DataSet wide_base, million;
  std::string bounds_error, wide_path, one_ticker_path;
  if (PrepareDataSet(tool, config.cache_dir, {200000, 4, 1}, &wide_base, &bounds_error) &&
      PrepareDataSet(tool, config.cache_dir, {200000, 5, 1}, &million, &bounds_error) &&
      PrepareWideIssue(wide_base, 3, &wide_path, &bounds_error) &&
      PrepareOneTickerIssue(wide_base, 1000000, &one_ticker_path, &bounds_error)) {
    std::vector<std::string> accuracy = {tool, "accuracy", wide_base.sqlite_path};
    RecordTable table;
    if (ReadRecordTable(wide_base.text_path, &table, &bounds_error)) {
      for (const TickerKey& key : table.keys) {
        std::string ticker(key.data(), kTickerLength);
        ticker.erase(ticker.find_last_not_of(' ') + 1);
        if (accuracy.back() != ticker) accuracy.push_back(ticker);
        if (accuracy.size() == 3 + 100000) break;
      }
    }
    const struct {
      const char* name;
      std::vector<std::string> argv;
    } kBounds[] = {
        {"bounds/top_all/200k_tickers", {tool, "top", "--count", "0", wide_base.sqlite_path}},
        {"bounds/top_all/600k_tickers", {tool, "top", "--count", "0", wide_path}},
        {"bounds/top_all/1m_records", {tool, "top", "--count", "0", million.sqlite_path}},
        {"bounds/top_csv_all/600k_tickers", {tool, "top", "--count", "0", "--csv", wide_path}},
        {"bounds/stats/one_ticker_1m", {tool, "stats", one_ticker_path}},
        {"bounds/history/one_ticker_1m", {tool, "history", one_ticker_path, "ONE"}},
        {"bounds/accuracy/100k_named", accuracy},
    };
    for (const auto& bound : kBounds) {
      Process(benchmark::RegisterBenchmark(bound.name, RunReading, bound.argv, wide_base.folder,
                                           config.go_between),
              1);
    }
  } else {
    results->SetNote("bounds/top_all/200k_tickers", "no data sets for the bounds: " + bounds_error);
  }

  // The web edition of an issue of 6,000 tickers, and of the largest set of the run.
  DataSet web_set;
  std::string error;
  if (PrepareDataSet(tool, config.cache_dir, {kWebTickers, kWebWeeks, 1}, &web_set, &error)) {
    const std::string scratch = config.cache_dir + "/web";
    fs::create_directories(scratch);
    Process(benchmark::RegisterBenchmark("web/new", RunWeb, tool, web_set.sqlite_path,
                                         scratch + "/new-site", true, config.go_between),
            config.process_repetitions);
    Process(benchmark::RegisterBenchmark("web/replace", RunWeb, tool, web_set.sqlite_path,
                                         scratch + "/site", false, config.go_between),
            config.process_repetitions);
    if (!sets.empty()) {
      Process(
          benchmark::RegisterBenchmark("web/largest", RunWeb, tool, sets.back()->set.sqlite_path,
                                       scratch + "/largest-site", true, config.go_between),
          1);
    }
  } else {
    results->SetNote("web/new", "no data set of 6,000 tickers: " + error);
  }
  return objects;
}

}  // namespace velt::bench
