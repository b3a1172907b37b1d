// The start-up order, the query loop and the two ends of the run.
#include "app/main_driver.h"

#include <cstdlib>
#include <string>

#include "app/forecast_report.h"
#include "app/not_found_screen.h"
#include "app/notice_screens.h"
#include "support/text_utils.h"

namespace velt {

namespace {

constexpr int kPromptBlanks = 72;

}  // namespace

MainDriver::MainDriver(ConsoleWriter& console, ForecastStore& store, CommandLauncher& launcher,
                       ProgramEnd& end)
    : console_(console), store_(store), launcher_(launcher), end_(end) {}

void MainDriver::StartUp() {
  damping_divisor_ = kStartDampingDivisor;
  ShowOpeningNotices(console_);
  launcher_.RunCommand(ShortString(kRecordManagerCommand), false);  // its result is not used
  store_.OpenForecastFile();  // a failure is reported there; the run goes on
}

void MainDriver::ReadTicker() {
  do {
    console_.MoveCursor(1, 24);
    console_.WriteText(std::string(kPromptBlanks, ' '), 0);
    console_.MoveCursor(1, 25);
    console_.WriteText(kTickerPrompt, 0);
    input_ = console_.ReadLine(ShortString::kMaxCapacity);
  } while (input_.Empty());  // an empty line gets a new prompt, without a line end first
}

void MainDriver::Run() {
  StartUp();
  for (;;) {
    console_.EndLine();
    ReadTicker();
    input_ = TrimRight(input_);
    if (input_ == ShortString("!")) Quit();
    input_ = PreparedTicker(input_);
    if (store_.LookUpForecast(input_) == kStatusSuccess) {
      const ForecastRecord& record = store_.Record();
      if (input_ == ShortString(std::string_view(record.data(), kTickerLength))) {
        ShowReport(console_, record, damping_divisor_);
      } else {
        input_ = TrimRight(input_);  // the blanks added for the look-up go again
        ShowNotFound(console_, input_);
      }
    }
    if (input_.View().find('!') != std::string_view::npos) {
      store_.StopRecordManager();
      Finish();
    }
  }
}

void MainDriver::Quit() {
  ShowFarewellNotice(console_);
  store_.CloseForecastFile();
  store_.StopRecordManager();
  Finish();
}

void MainDriver::Finish() {
  console_.Flush();
  end_.End(0);
  std::abort();  // an end never returns
}

}  // namespace velt
