// The forecast store's operations, each one call through RecordManagerCall.
#include "store/forecast_file.h"

#include <algorithm>
#include <utility>

#include "store/forecast_figures.h"

namespace velt {

// The vector, launcher and console are held by reference, so they must outlive the store; only the
// phone text is owned.
ForecastStore::ForecastStore(RecordVector& vector, CommandLauncher& launcher,
                             ConsoleWriter& console, std::string support_phone)
    : vector_(vector),
      launcher_(launcher),
      console_(console),
      support_phone_(std::move(support_phone)) {}

// Open and stop both start here, so neither depends on the length or key an earlier call left
// behind.
void ForecastStore::SetFileKey() {
  data_length_ = kForecastRecordLength;
  file_name_ = ShortString(kForecastFileName, kFileNameCapacity);
  // All 12 characters, with no terminator after them.
  std::copy_n(file_name_.View().begin(),
              std::min<size_t>(file_name_.View().size(), file_key_.size()), file_key_.begin());
}

// The leading EndLine leaves a half-written line, such as a prompt, before the report starts; if
// the cursor is already at a line's start, a blank row appears instead.
void ForecastStore::ReportError(std::string_view lead, Status status, std::string_view call_lead) {
  console_.EndLine();
  console_.WriteText(lead);
  console_.WriteInteger(status, 0);
  console_.EndLine();
  console_.WriteText(call_lead);
  console_.WriteText(support_phone_);
  console_.WriteText(" for assistance.");
  console_.EndLine();
}

void ForecastStore::OpenForecastFile() {
  SetFileKey();
  last_status_ = RecordManagerCall(vector_, kOperationOpen, position_block_.data(), scratch_.data(),
                                   &data_length_, file_key_.data(), 0, kFileNameCapacity);
  if (last_status_ != kStatusSuccess) {
    ReportError(" Error opening DataFile Status = ", last_status_, " Please call ");
  }
}

// Status 0 does not prove the ticker matches: the search takes the highest key at or below ticker
// plus 999999. With records for ABC and IBM only, HPQ gives key "HPQ   999999" and returns ABC's
// record, so a caller must compare the first 6 characters. The data length is not set here but
// carried over from the open.
Status ForecastStore::LookUpForecast(const ShortString& text) {
  lookup_key_ = LookUpKey(text.View());
  key_number_ = 0;
  last_status_ =
      RecordManagerCall(vector_, kOperationGetLessOrEqual, position_block_.data(), record_.data(),
                        &data_length_, lookup_key_.data(), key_number_, kTickerKeyLength);
  return last_status_;
}

void ForecastStore::CloseForecastFile() {
  const Status close_status =
      RecordManagerCall(vector_, kOperationClose, position_block_.data(), scratch_.data(),
                        &data_length_, lookup_key_.data(), 0, kTickerKeyLength);
  // Stored before the utility runs, so LastStatus() tells of the close and not of the run.
  last_status_ = close_status;
  // Runs even after a failed close, and ahead of the report so that the error lines land below the
  // utility's own output.
  launcher_.RunCommand(ShortString("Butil -stop"), false);
  if (close_status != kStatusSuccess) {
    ReportError("  Error in CLOSE operation. Status = ", close_status, "  Call ");
  }
}

void ForecastStore::StopRecordManager() {
  SetFileKey();
  last_status_ = RecordManagerCall(vector_, kOperationStop, position_block_.data(), scratch_.data(),
                                   &data_length_, file_key_.data(), 0, kFileNameCapacity);
  if (last_status_ != kStatusSuccess) {
    ReportError(" Error removing Btrieve STATUS is ", last_status_, " Please call ");
  }
}

}  // namespace velt
