// The port through which the resident record manager is reached: the published parameter
// block of one call, and the vector where a resident manager hooks itself in. On this machine
// there is no interrupt to take; the record engine installs its port in the vector instead.
#pragma once

#include <cstdint>

namespace velt {

inline constexpr int kPositionBlockLength = 128;

// The status of a request that no manager answered: the invalid-operation status, so a port
// that forgets to set the status reports a failure, never success.
inline constexpr int16_t kStatusUnanswered = 1;

// One request, as the caller fills it in; the manager writes the status (on every request),
// the data length and possibly the key buffer and the position block.
struct RecordParameterBlock {
  uint16_t operation = 0;
  uint8_t* position_block = nullptr;  // kPositionBlockLength bytes, owned by the caller
  uint8_t* data = nullptr;
  uint16_t data_length = 0;  // in: room in `data`; out: the length returned
  uint8_t* key = nullptr;
  uint8_t key_length = 0;  // room in `key`: nothing beyond it is read or written
  int8_t key_number = 0;
  int16_t status = kStatusUnanswered;
};

class RecordPort {
 public:
  virtual ~RecordPort() = default;
  virtual void Call(RecordParameterBlock& block) = 0;
};

// Where a resident record manager is found; empty when none is resident.
class RecordVector {
 public:
  void Install(RecordPort* port) { port_ = port; }
  void Remove() { port_ = nullptr; }
  RecordPort* Port() const { return port_; }

 private:
  RecordPort* port_ = nullptr;
};

}  // namespace velt
