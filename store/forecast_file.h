// Forecast file access: the forecast store's state (position block, record and key buffers,
// data length, last status) and its four operations: open the data file, look up a
// ticker's newest record, close the file (and run the unload utility), stop the record
// manager. Open, close and stop failures are reported on the screen; the run goes on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/records/record_port.h"
#include "store/forecast_record.h"
#include "store/record_manager.h"
#include "support/command_launcher.h"
#include "support/console_writer.h"
#include "support/short_string.h"

namespace velt {

inline constexpr char kForecastFileName[] = "#_930329.OPT";
inline constexpr int kFileNameCapacity = 12;

class ForecastStore {
 public:
  // `support_phone` is the telephone number the error lines ask the reader to call.
  ForecastStore(RecordVector& vector, CommandLauncher& launcher, ConsoleWriter& console,
                std::string support_phone);

  void OpenForecastFile();
  // Looks up the newest record of the text's first 6 characters; on status 0 Record() holds it.
  Status LookUpForecast(const ShortString& text);
  void CloseForecastFile();
  void StopRecordManager();

  const ForecastRecord& Record() const { return record_; }
  Status LastStatus() const { return last_status_; }

 private:
  void SetFileKey();
  void ReportError(std::string_view lead, Status status, std::string_view call_lead);

  RecordVector& vector_;
  CommandLauncher& launcher_;
  ConsoleWriter& console_;
  std::string support_phone_;

  std::array<uint8_t, kPositionBlockLength> position_block_{};
  ForecastRecord record_{};
  TickerKey lookup_key_{};
  ShortString file_name_{std::string_view(), kFileNameCapacity};
  std::array<char, kFileNameCapacity> file_key_{};
  std::array<uint8_t, kForecastRecordLength> scratch_{};
  uint16_t data_length_ = 0;
  int16_t key_number_ = 0;
  Status last_status_ = 0;
};

}  // namespace velt
