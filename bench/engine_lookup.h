// The record engine as the viewer reaches it, for the benchmarks: a RecordEngine resident in a
// RecordVector, the data file opened by its name from its folder, and each look-up one Get
// Less Than or Equal through RecordManagerCall with the forecast store's buffers.
#pragma once

#include <array>
#include <string>

#include "bench/anchor_lookups.h"
#include "platform/records/record_engine.h"
#include "platform/records/record_port.h"
#include "store/record_manager.h"

namespace velt::bench {

class EngineLookup : public LessOrEqualLookup {
 public:
  EngineLookup() : engine_(vector_) {}
  ~EngineLookup() override { Close(); }

  // Opens "#_930329.OPT" in `folder` as the viewer does (by its name, from that folder).
  Status Open(const std::string& folder);
  Status Close();
  bool Find(const TickerKey& key, ForecastRecord* record) override;
  Status LastStatus() const { return last_status_; }

 private:
  RecordVector vector_;
  RecordEngine engine_;
  std::array<uint8_t, kPositionBlockLength> position_block_{};
  std::array<uint8_t, kForecastRecordLength> scratch_{};
  TickerKey key_{};
  uint16_t data_length_ = kForecastRecordLength;
  bool open_ = false;
  Status last_status_ = 0;
};

}  // namespace velt::bench
