// RecordManagerCall: the presence test, the parameter block, and the call through the port.
#include "store/record_manager.h"

namespace velt {

Status RecordManagerCall(RecordVector& vector, uint16_t operation, uint8_t* position_block,
                         void* data, uint16_t* data_length, void* key, int16_t key_number,
                         uint8_t key_length) {
  RecordPort* port = vector.Port();
  if (port == nullptr) return kStatusNotResident;
  RecordParameterBlock block;
  block.operation = operation;
  block.position_block = position_block;
  block.data = static_cast<uint8_t*>(data);
  block.data_length = *data_length;
  block.key = static_cast<uint8_t*>(key);
  block.key_length = key_length;
  // Keeps the low byte and reads it as signed, so 255 and -1 both reach the port as -1.
  block.key_number = static_cast<int8_t>(key_number & 0xFF);
  // The port answers in the block; the length is copied back whatever the status, so a caller
  // reusing its variable must set it again.
  port->Call(block);
  *data_length = block.data_length;
  return block.status;
}

}  // namespace velt
