// The viewer's entry point: wires the machine's stand-ins (exit hooks, the terminal display,
// the resident record engine, the POSIX process host) to the console writer, the forecast
// store and the main driver, and runs the driver, which never returns. It reads no command
// line and no configuration and writes no file.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/main_driver.h"
#include "app/product_settings.h"
#include "app/program_output.h"
#include "platform/loader/posix_process_host.h"
#include "platform/records/record_engine.h"
#include "platform/records/record_port.h"
#include "platform/screen/text_screen.h"
#include "platform/signals/exit_hooks.h"
#include "platform/terminal/terminal_display.h"
#include "store/forecast_file.h"
#include "support/command_launcher.h"
#include "support/console_writer.h"

int main() {
  using namespace velt;

  ExitHooks hooks;
  std::string error;
  std::unique_ptr<TerminalDisplay> display = TerminalDisplay::Open(hooks, &error);
  if (!display) {
    std::fputs("Runtime error 102 at terminal open.\n", stderr);
    return kRuntimeErrorNoConsole;
  }

  TextScreen screen;
  ConsoleWriter console(screen, *display, hooks);
  RecordVector vector;
  RecordEngine engine(vector);  // resident from start-up until the Stop operation
  // Around an outside program the terminal is handed over with the latest picture in view.
  PosixProcessHost host(
      [&console](std::string_view output) { WriteProgramOutput(console, output); },
      [&console, &display] {
        console.Flush();
        display->HandOver();
      },
      [&display] { display->TakeBack(); }, PosixProcessHost::Foreground::kGive);
  CommandLauncher launcher(host);
  ForecastStore store(vector, launcher, console, std::string(settings::kSupportPhone));
  MainDriver driver(console, store, launcher, hooks);

  // Installed last, so that it runs first at every end: the terminal given back as it was,
  // with the last picture in view.
  hooks.Install([&display] { display->Close(); });
  driver.Run();
}
