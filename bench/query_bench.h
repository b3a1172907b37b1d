// One whole query as the viewer runs it, for the benchmarks: the prompt, the typed line read
// through the console's line editor from a scripted display, trim, pad, upper-case, the
// look-up through the forecast store and the resident record engine, and then the report
// (decode, damp, cap, the 24 lines drawn into the cell model) or the not-found screen.
#pragma once

#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "platform/loader/posix_process_host.h"
#include "platform/records/record_engine.h"
#include "platform/screen/text_screen.h"
#include "platform/screen/virtual_display.h"
#include "platform/signals/exit_hooks.h"
#include "store/forecast_file.h"
#include "support/command_launcher.h"
#include "support/console_writer.h"

namespace velt::bench {

class QueryRunner {
 public:
  QueryRunner();

  // Opens the data file in `folder` through the store, and checks that a query of every key
  // shows the truth's answer; false with the first difference.
  bool Open(const std::string& folder, const RecordTable& truth, const std::vector<TickerKey>& keys,
            std::string* error);
  // One pass of the query loop with the ticker of `key` typed in lower case.
  void Run(const TickerKey& key);

 private:
  // A console failure in the middle of a benchmark: there is nothing sensible to go on with.
  class AbortEnd : public ProgramEnd {
   public:
    [[noreturn]] void End(int code) override;
  };

  TextScreen screen_;
  VirtualDisplay display_;
  AbortEnd end_;
  ConsoleWriter console_;
  RecordVector vector_;
  RecordEngine engine_;
  PosixProcessHost host_;
  CommandLauncher launcher_;
  ForecastStore store_;
  std::string typed_;
};

}  // namespace velt::bench
