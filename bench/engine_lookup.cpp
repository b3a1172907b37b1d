// EngineLookup: Open, Get Less Than or Equal and Close through RecordManagerCall.
#include "bench/engine_lookup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "store/forecast_file.h"

namespace velt::bench {

// The folder change is for the whole process, so no other thread may use relative paths meanwhile.
// The old folder is restored before the status is judged, whether or not the engine opened the
// file. A folder that can't be entered gives kEngineFileNotFound without calling the engine, and
// last_status_ keeps its earlier value.
Status EngineLookup::Open(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  std::filesystem::current_path(folder, error);
  if (error) return kEngineFileNotFound;
  std::array<char, kFileNameCapacity> name{};
  std::copy_n(kForecastFileName, kFileNameCapacity, name.begin());
  data_length_ = kForecastRecordLength;
  last_status_ = RecordManagerCall(vector_, kOperationOpen, position_block_.data(), scratch_.data(),
                                   &data_length_, name.data(), 0, kFileNameCapacity);
  std::filesystem::current_path(here, error);
  open_ = last_status_ == kStatusSuccess;
  return last_status_;
}

// Clearing open_ before the call means a failed close is not tried again, and the destructor's own
// Close after an explicit one does nothing.
Status EngineLookup::Close() {
  if (!open_) return kStatusSuccess;
  open_ = false;
  return RecordManagerCall(vector_, kOperationClose, position_block_.data(), scratch_.data(),
                           &data_length_, key_.data(), 0, kTickerKeyLength);
}

// The key is copied because the call takes a writable key buffer and the caller's key is const.
// The record goes straight into the caller's buffer. A false result covers every status but
// success; LastStatus tells which one it was.
bool EngineLookup::Find(const TickerKey& key, ForecastRecord* record) {
  key_ = key;
  last_status_ = RecordManagerCall(vector_, kOperationGetLessOrEqual, position_block_.data(),
                                   record->data(), &data_length_, key_.data(), 0, kTickerKeyLength);
  return last_status_ == kStatusSuccess;
}

}  // namespace velt::bench
