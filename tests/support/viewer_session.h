// One run of the whole viewer for tests, in a folder of the test's choosing: the main driver,
// the forecast store, the command launcher on the POSIX host and the resident record engine,
// with keys typed in batches on the paced virtual display. A hook can run when the program
// begins a given wait for keys (to change the data file under it, for instance).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_driver.h"
#include "app/product_settings.h"
#include "platform/loader/posix_process_host.h"
#include "platform/records/record_engine.h"
#include "store/forecast_file.h"
#include "support/command_launcher.h"
#include "support/console_writer.h"
#include "tests/support/paced_display.h"
#include "tests/support/test_end.h"

namespace velt::testing {

// A paced display that runs a hook when the program begins wait number `index`.
class HookedDisplay : public PacedDisplay {
 public:
  void AtWait(size_t index, std::function<void()> hook) {
    hook_index_ = index;
    hook_ = std::move(hook);
  }
  KeyRead ReadKey(KeyEvent* key) override {
    if (KeysLeft() == 0 && Waits().size() == hook_index_ && hook_) {
      auto hook = std::move(hook_);
      hook_ = {};
      hook();
    }
    return PacedDisplay::ReadKey(key);
  }

 private:
  size_t hook_index_ = 0;
  std::function<void()> hook_;
};

class ViewerSession {
 public:
  // `folder` is the current folder for the session's life.
  explicit ViewerSession(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ViewerSession() { std::filesystem::current_path(previous_); }
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;

  // Keys for the two opening pauses, then one batch per line; returns the exit code (-1 when
  // the program returned, which it never should). The engine waits `busy_timeout_ms` for a
  // writer.
  int Run(const std::vector<std::string>& lines, int busy_timeout_ms = 200) {
    display_.Type(" ");
    display_.Type(" ");
    for (const std::string& line : lines) display_.Type(line);
    RecordEngine engine(vector_, busy_timeout_ms);  // resident from start-up to the Stop
    try {
      driver_.Run();
    } catch (const ProgramEnded& ended) {
      resident_at_end_ = engine.Resident();
      return ended.code;
    }
    return -1;
  }

  // The picture at each wait for keys (2: the first prompt), and the last picture shown.
  const std::vector<PacedDisplay::Wait>& Waits() const { return display_.Waits(); }
  std::string FinalPicture() const { return PictureText(display_.Shown()); }
  HookedDisplay& Display() { return display_; }
  // What the outside programs wrote.
  const std::string& ChildOutput() const { return child_output_; }
  int Ends() const { return end_.Ends(); }
  // Whether the record engine was still resident when the program ended.
  bool ResidentAtEnd() const { return resident_at_end_; }

 private:
  std::filesystem::path previous_;
  TextScreen screen_;
  HookedDisplay display_;
  TestEnd end_;
  ConsoleWriter console_{screen_, display_, end_};
  std::string child_output_;
  PosixProcessHost host_{[this](std::string_view output) { child_output_ += output; }, [] {},
                         [] {}};
  CommandLauncher launcher_{host_};
  RecordVector vector_;
  ForecastStore store_{vector_, launcher_, console_, std::string(settings::kSupportPhone)};
  MainDriver driver_{console_, store_, launcher_, end_};
  bool resident_at_end_ = true;
};

}  // namespace velt::testing
