// The body of the viewer: start-up (damping divisor, opening notices, the record manager
// launched, the forecast file opened), then the query loop at the foot of the screen, until a
// typed "!" ends the run. It owns the input text and the damping divisor.
#pragma once

#include <string_view>

#include "platform/signals/exit_hooks.h"
#include "store/forecast_file.h"
#include "support/command_launcher.h"
#include "support/console_writer.h"
#include "support/short_string.h"

namespace velt {

inline constexpr std::string_view kTickerPrompt = " PLEASE ENTER TICKER SYMBOL, (OR ! TO QUIT): ";
inline constexpr std::string_view kRecordManagerCommand = "Btrieve";

class MainDriver {
 public:
  MainDriver(ConsoleWriter& console, ForecastStore& store, CommandLauncher& launcher,
             ProgramEnd& end);

  // Runs the viewer; every end it makes itself shows the screen and ends with exit code 0.
  [[noreturn]] void Run();

 private:
  void StartUp();
  // Rows 24 and 25: the old prompt blanked, the prompt written, one non-empty line read.
  void ReadTicker();
  // "!" alone: the farewell screen, the close (with the unload utility), the stop.
  [[noreturn]] void Quit();
  [[noreturn]] void Finish();

  ConsoleWriter& console_;
  ForecastStore& store_;
  CommandLauncher& launcher_;
  ProgramEnd& end_;
  ShortString input_;
  float damping_divisor_ = 0.0f;
};

}  // namespace velt
