// A program run on a pseudo-terminal of 80 x 25 for the benchmarks: start it in a folder,
// read what it writes into a TerminalModel while counting bytes and timing them, type keys,
// and collect its end with the peak memory the kernel recorded for it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/terminal_model.h"

namespace velt::bench {

using Clock = std::chrono::steady_clock;

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  // Starts `argv[0]` (a path) in `folder` with TERM=`term`; false when the start failed.
  // With `go_between` (bench_spawn_measured) the program runs under it, so that its peak
  // memory is its own and its start is timed from its exec by a small process (see
  // process_run.h): a large process's exec first tears down all of its memory.
  bool Start(const std::vector<std::string>& argv, const std::string& folder,
             const std::string& term = "xterm-256color", const std::string& go_between = {});

  // Reads until `done(model)` holds or `timeout_ms` passes; false on a timeout or end of
  // output. Every byte read is counted.
  bool ReadUntil(const std::function<bool(const TerminalModel&)>& done, int timeout_ms);
  // Reads until nothing has come for `quiet_ms`.
  void Drain(int quiet_ms);
  bool Type(std::string_view keys);

  // Waits for the program's end (killing it after `timeout_ms`); its exit status and peak
  // resident memory in KiB, or false when it had to be killed.
  bool Finish(int timeout_ms, int* exit_status, long* peak_kib);

  const TerminalModel& Model() const { return model_; }
  size_t BytesRead() const { return bytes_read_; }
  void ResetBytes() { bytes_read_ = 0; }
  // When the program was executed (the child's clock just before its exec).
  Clock::time_point Started() const { return started_; }
  // When the first byte came (time_point{} before it did).
  Clock::time_point FirstByte() const { return first_byte_; }
  // When the latest bytes came (the read that returned them).
  Clock::time_point LastByte() const { return last_byte_; }

 private:
  // One read with a deadline; false on timeout or end of output.
  bool ReadSome(int timeout_ms);

  int master_ = -1;
  int report_ = -1;
  int pid_ = -1;
  TerminalModel model_;
  size_t bytes_read_ = 0;
  Clock::time_point started_{};
  Clock::time_point first_byte_{};
  Clock::time_point last_byte_{};
};

}  // namespace velt::bench
