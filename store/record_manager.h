// The one call interface to the resident record manager. Every request of the forecast store
// goes through RecordManagerCall, which tests for a resident manager first and answers 20 when
// there is none.
#pragma once

#include <cstdint>

#include "platform/records/record_port.h"

namespace velt {

using Status = int16_t;

inline constexpr Status kStatusSuccess = 0;
inline constexpr Status kStatusNotResident = 20;

inline constexpr uint16_t kOperationOpen = 0;
inline constexpr uint16_t kOperationClose = 1;
inline constexpr uint16_t kOperationGetLessOrEqual = 11;
inline constexpr uint16_t kOperationStop = 25;

// Hands one operation to the manager resident in `vector`. `data_length` is in and out; it is
// left unchanged when the manager is not resident. Only the low byte of `key_number` is passed.
// `key_length` is the room in `key`; the manager never reads or writes beyond it (a file name
// that fills the key area has no terminator).
Status RecordManagerCall(RecordVector& vector, uint16_t operation, uint8_t* position_block,
                         void* data, uint16_t* data_length, void* key, int16_t key_number,
                         uint8_t key_length);

}  // namespace velt
