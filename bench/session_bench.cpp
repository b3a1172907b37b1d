// The long sessions: the viewer on a data set and the minimal curses loop, each on its own
// pseudo-terminal, are typed the same tickers in turn, one query each at a time, so that both
// see the same machine at the same moment. Each query: the ticker typed and its echo awaited,
// then Enter, timed to the first byte that answers it and to the last byte of the report (the
// cursor's move after the prompt). The medians, 99th percentiles and maxima of those times,
// how many queries took longer than a felt stall (4 ms), and each program's peak memory at
// its end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/bench_setup.h"
#include "bench/pty_session.h"
#include "bench/viewer_screens.h"

namespace velt::bench {

namespace {

constexpr int kScreenTimeoutMs = 20000;
constexpr int kCheckedQueries = 20;  // the first queries are also checked for trailing bytes
constexpr int kQuietMs = 20;
constexpr double kStallUs = 4000;  // an Enter that shows nothing for this long is felt

struct SessionObjects {
  std::vector<std::vector<std::string>> tickers;  // per data set, as typed
};

// One program's side of the session.
struct Side {
  PtySession session;
  std::vector<double> enter_us;       // Enter to the report's last byte
  std::vector<double> first_byte_us;  // Enter to the first byte after it
  std::vector<double> report_bytes;
};

// One query: the ticker, its echo, Enter and the report. False with a reason.
bool Query(Side& side, const std::string& ticker, bool check_quiet, std::string* error) {
  PtySession& s = side.session;
  if (!s.Type(ticker) ||
      !s.ReadUntil([&](const TerminalModel& m) { return Echoed(m, ticker); }, kScreenTimeoutMs)) {
    *error = "the echo of " + ticker + " did not arrive";
    return false;
  }
  s.ResetBytes();
  const Clock::time_point enter = Clock::now();
  const bool answered =
      s.Type("\r") &&
      s.ReadUntil([&](const TerminalModel&) { return s.BytesRead() > 0; }, kScreenTimeoutMs);
  if (answered) {
    side.first_byte_us.push_back(
        std::chrono::duration<double, std::micro>(s.LastByte() - enter).count());
  }
  if (!answered || !s.ReadUntil([&](const TerminalModel& m) { return ReportShown(m, ticker); },
                                kScreenTimeoutMs)) {
    const TerminalModel& m = s.Model();
    *error = "the report of " + ticker + " did not arrive (row 11 \"" + m.Row(11) +
             "\", row 25 \"" + m.Row(25) + "\", cursor at row " + std::to_string(m.CursorRow()) +
             " column " + std::to_string(m.CursorColumn()) + ")";
    return false;
  }
  side.enter_us.push_back(std::chrono::duration<double, std::micro>(s.LastByte() - enter).count());
  side.report_bytes.push_back(static_cast<double>(s.BytesRead()));
  if (check_quiet) {
    const size_t bytes = s.BytesRead();
    s.Drain(kQuietMs);
    if (s.BytesRead() != bytes) {
      *error = "bytes came after the report's cursor move";
      return false;
    }
  }
  return true;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

double Longest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double CountOver(const std::vector<double>& values, double limit) {
  return static_cast<double>(
      std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; }));
}

bool End(Side& side, long* peak_kib) {
  int exit_status = 0;
  return side.session.Type("!\r") &&
         side.session.Finish(kScreenTimeoutMs, &exit_status, peak_kib) && exit_status == 0;
}

void RunSession(benchmark::State& state, std::string viewer, std::string anchor, std::string folder,
                const std::vector<std::string>* tickers, int lookups, std::string go_between) {
  for (auto _ : state) {
    Side ours, theirs;
    const bool started =
        ours.session.Start({viewer}, folder, "xterm-256color", go_between) &&
        ours.session.ReadUntil(FirstNotice, kScreenTimeoutMs) && ours.session.Type(" ") &&
        ours.session.ReadUntil(SecondNotice, kScreenTimeoutMs) && ours.session.Type(" ") &&
        ours.session.ReadUntil(AtPrompt, kScreenTimeoutMs) &&
        theirs.session.Start({anchor}, folder, "xterm-256color", go_between) &&
        theirs.session.ReadUntil(AtPrompt, kScreenTimeoutMs);
    if (!started) {
      state.SkipWithError("the viewer or the curses loop did not reach its prompt");
      break;
    }
    ours.session.Drain(kQuietMs);
    theirs.session.Drain(kQuietMs);
    std::string error;
    bool ok = true;
    for (int i = 0; ok && i < lookups; ++i) {
      const std::string& ticker = (*tickers)[static_cast<size_t>(i) % tickers->size()];
      const bool check = i < kCheckedQueries;
      ok = Query(ours, ticker, check, &error) && Query(theirs, ticker, check, &error);
    }
    long our_peak = 0, their_peak = 0;
    if (ok && !(End(ours, &our_peak) && End(theirs, &their_peak))) {
      ok = false;
      error = "a program did not end by itself with status 0";
    }
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(1);
    state.counters["viewer_median_us"] = Percentile(ours.enter_us, 0.5);
    state.counters["viewer_p99_us"] = Percentile(ours.enter_us, 0.99);
    state.counters["anchor_median_us"] = Percentile(theirs.enter_us, 0.5);
    state.counters["anchor_p99_us"] = Percentile(theirs.enter_us, 0.99);
    state.counters["viewer_max_us"] = Longest(ours.enter_us);
    state.counters["anchor_max_us"] = Longest(theirs.enter_us);
    state.counters["viewer_first_p99_us"] = Percentile(ours.first_byte_us, 0.99);
    state.counters["anchor_first_p99_us"] = Percentile(theirs.first_byte_us, 0.99);
    state.counters["viewer_first_max_us"] = Longest(ours.first_byte_us);
    state.counters["anchor_first_max_us"] = Longest(theirs.first_byte_us);
    state.counters["viewer_stalls"] = CountOver(ours.enter_us, kStallUs);
    state.counters["anchor_stalls"] = CountOver(theirs.enter_us, kStallUs);
    state.counters["viewer_bytes"] = Percentile(ours.report_bytes, 0.5);
    state.counters["anchor_bytes"] = Percentile(theirs.report_bytes, 0.5);
    state.counters["viewer_peak_kib"] = static_cast<double>(our_peak);
    state.counters["anchor_peak_kib"] = static_cast<double>(their_peak);
  }
}

}  // namespace

std::shared_ptr<void> RegisterSessionBenchmarks(const BenchConfig& config,
                                                const std::vector<LoadedSet*>& sets,
                                                Results* results) {
  (void)results;
  auto objects = std::make_shared<SessionObjects>();
  objects->tickers.reserve(sets.size());
  const std::string viewer = config.build_dir + "/veltrocaster";
  for (const LoadedSet* data : sets) {
    // The tickers the file holds, in the look-ups' random order (keys 0 to 8 of each ten).
    std::vector<std::string> tickers;
    for (size_t i = 0; i < data->keys.size(); ++i) {
      if (i % 10 == 9) continue;
      std::string ticker(data->keys[i].data(), kTickerLength);
      ticker.erase(ticker.find_last_not_of(' ') + 1);
      tickers.push_back(ticker);
    }
    objects->tickers.push_back(std::move(tickers));
    benchmark::RegisterBenchmark(("session/" + std::to_string(data->set.shape.Records())).c_str(),
                                 RunSession, viewer, config.loop_anchor_path, data->set.folder,
                                 &objects->tickers.back(), config.session_lookups,
                                 config.go_between)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1);
  }
  return objects;
}

}  // namespace velt::bench
