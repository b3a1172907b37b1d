// A small resident record manager for tests of the viewer: records in a std::map, keyed by
// their first 12 bytes, answering Open, Get Less Than or Equal, Close and Stop through the
// record port, with statuses that a test can force. Every call is noted in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/records/record_port.h"

namespace velt::testing {

class FakeRecordManager : public RecordPort {
 public:
  static constexpr int16_t kInvalidOperation = 1;
  static constexpr int16_t kFileNotOpen = 3;
  static constexpr int16_t kNoRecord = 4;
  static constexpr int16_t kFileNotFound = 12;
  static constexpr int16_t kDataBufferTooShort = 22;

  // Installs itself in `vector`. `note` hears each call as "open NAME", "get KEY", "close"
  // or "stop NAME" (to interleave the calls with other events of a test).
  explicit FakeRecordManager(RecordVector& vector, std::function<void(std::string)> note = {})
      : vector_(vector), note_(std::move(note)) {
    vector_.Install(this);
  }
  ~FakeRecordManager() override {
    if (vector_.Port() == this) vector_.Remove();
  }

  // A record of 96 characters; its key is its first 12.
  void Add(std::string_view record) { records_[std::string(record.substr(0, 12))] = record; }
  // The file the Open expects (the data file unless told otherwise).
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  // A non-zero status makes that operation fail with it.
  void FailOpen(int16_t status) { open_status_ = status; }
  void FailClose(int16_t status) { close_status_ = status; }
  void FailStop(int16_t status) { stop_status_ = status; }

  const std::vector<std::string>& Calls() const { return calls_; }
  bool Resident() const { return vector_.Port() == this; }

  void Call(RecordParameterBlock& block) override { block.status = Answer(block); }

 private:
  static constexpr char kOpenMark[] = "OPEN";

  std::string Key(const RecordParameterBlock& block) const {
    return std::string(reinterpret_cast<const char*>(block.key), block.key_length);
  }
  void Note(std::string call) {
    calls_.push_back(call);
    if (note_) note_(std::move(call));
  }
  bool Designated(const RecordParameterBlock& block) const {
    return open_ && std::equal(kOpenMark, kOpenMark + 4, block.position_block);
  }

  int16_t Answer(RecordParameterBlock& block) {
    switch (block.operation) {
      case 0: {  // Open
        Note("open " + Key(block));
        if (open_status_ != 0) return open_status_;
        if (Key(block) != file_name_) return kFileNotFound;
        std::copy(kOpenMark, kOpenMark + 4, block.position_block);
        open_ = true;
        return 0;
      }
      case 11: {  // Get Less Than or Equal
        const std::string key = Key(block);
        Note("get " + key);
        if (!Designated(block)) return kFileNotOpen;
        if (block.data_length < 96) return kDataBufferTooShort;
        auto after = records_.upper_bound(key);
        if (after == records_.begin()) return kNoRecord;
        const auto& [found_key, record] = *std::prev(after);
        std::copy(record.begin(), record.end(), block.data);
        std::copy(found_key.begin(), found_key.end(), block.key);
        block.data_length = 96;
        return 0;
      }
      case 1: {  // Close
        Note("close");
        if (close_status_ != 0) return close_status_;
        if (!Designated(block)) return kFileNotOpen;
        open_ = false;
        return 0;
      }
      case 25: {  // Stop
        Note("stop " + Key(block));
        if (stop_status_ != 0) return stop_status_;
        open_ = false;
        vector_.Remove();
        return 0;
      }
      default:
        Note("operation " + std::to_string(block.operation));
        return kInvalidOperation;
    }
  }

  RecordVector& vector_;
  std::function<void(std::string)> note_;
  std::map<std::string, std::string> records_;
  std::string file_name_ = "#_930329.OPT";
  int16_t open_status_ = 0;
  int16_t close_status_ = 0;
  int16_t stop_status_ = 0;
  bool open_ = false;
  std::vector<std::string> calls_;
};

}  // namespace velt::testing
