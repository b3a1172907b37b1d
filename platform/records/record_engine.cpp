// The record engine's four operations, its table of open-file handles and the position
// block's contents: a tag, the engine's identity, a handle index and that handle's generation,
// so that a block that designates no open file is recognised and answered with a status.
#include "platform/records/record_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velt {

namespace {

// Open fills bytes 0 to 23 of the position block: the tag at 0, the engine's address at 8, the
// handle index at 16 and the generation at 20. The numbers are in the machine's own byte order,
// since a block has meaning only for the engine object that wrote it.
constexpr char kPositionTag[8] = {'R', 'E', 'C', 'E', 'N', 'G', '0', '1'};
constexpr size_t kTagAt = 0;
constexpr size_t kEngineAt = 8;
constexpr size_t kIndexAt = 16;
constexpr size_t kGenerationAt = 20;
constexpr size_t kPositionUsed = 24;
static_assert(kPositionUsed <= static_cast<size_t>(kPositionBlockLength));

// Copies the bytes, because the caller's block has no promised alignment and reading it through a
// cast pointer would be undefined behaviour.
template <typename T>
T ReadAt(const uint8_t* block, size_t at) {
  T value;
  std::memcpy(&value, block + at, sizeof value);
  return value;
}

template <typename T>
void WriteAt(uint8_t* block, size_t at, T value) {
  std::memcpy(block + at, &value, sizeof value);
}

}  // namespace

int16_t EngineStatus(RecordFileResult result) {
  switch (result) {
    case RecordFileResult::kOk:
      return 0;
    case RecordFileResult::kNotFound:
      return kEngineFileNotFound;
    case RecordFileResult::kNotRecordFile:
      return kEngineNotRecordFile;
    case RecordFileResult::kNeedsRecovery:
      return kEngineNeedsRecovery;
    case RecordFileResult::kLocked:
      return kEngineFileLocked;
    case RecordFileResult::kIoError:
      return kEngineIoError;
    case RecordFileResult::kNoRecord:
      return kEngineNoRecord;
    case RecordFileResult::kBadRecord:
      return kEngineDamagedRecord;
  }
  // Reached only by a value outside the enumerators.
  return kEngineIoError;
}

// The vector is kept by reference and used again by Stop and the destructor, so it must outlive
// the engine.
RecordEngine::RecordEngine(RecordVector& vector, int busy_timeout_ms)
    : vector_(vector), busy_timeout_ms_(busy_timeout_ms) {
  vector_.Install(this);
}

RecordEngine::~RecordEngine() {
  // After a Stop another port may have been installed in the vector, and that one must stay. Files
  // still open are closed when handles_ is destroyed.
  if (Resident()) vector_.Remove();
}

int RecordEngine::OpenFiles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const Handle& handle) { return handle.file.IsOpen(); }));
}

void RecordEngine::Call(RecordParameterBlock& block) {
  switch (block.operation) {
    case 0:
      block.status = Open(block);
      break;
    case 1:
      block.status = Close(block);
      break;
    case 11:
      block.status = GetLessOrEqual(block);
      break;
    case 25:
      block.status = Stop();
      break;
    default:
      block.status = kEngineInvalidOperation;
      break;
  }
}

// The index is compared with the table's size before it is used, as the block may hold any bytes.
// The generation catches old copies: a block written at generation 1 is refused once Close has
// made it 2, even if the same handle has been opened again.
RecordEngine::Handle* RecordEngine::Designated(const uint8_t* position_block) {
  if (position_block == nullptr) return nullptr;
  if (std::memcmp(position_block + kTagAt, kPositionTag, sizeof kPositionTag) != 0) return nullptr;
  if (ReadAt<uint64_t>(position_block, kEngineAt) != reinterpret_cast<uintptr_t>(this)) {
    return nullptr;
  }
  const uint32_t index = ReadAt<uint32_t>(position_block, kIndexAt);
  if (index >= handles_.size()) return nullptr;
  Handle& handle = handles_[index];
  if (!handle.file.IsOpen() ||
      handle.generation != ReadAt<uint32_t>(position_block, kGenerationAt)) {
    return nullptr;
  }
  return &handle;
}

int16_t RecordEngine::Open(RecordParameterBlock& block) {
  if (block.position_block == nullptr) return kEngineFileNotOpen;
  // Writing over a block in use would lose the caller's way to close that file, and its handle
  // would stay taken until Stop.
  if (Designated(block.position_block) != nullptr) return kEnginePositionInUse;
  // The name runs to the first NUL or blank, or fills the whole key buffer.
  size_t length = 0;
  if (block.key != nullptr) {
    while (length < block.key_length && block.key[length] != 0 && block.key[length] != ' ') {
      ++length;
    }
  }
  if (length == 0) return kEngineInvalidFileName;
  auto free_handle = std::find_if(handles_.begin(), handles_.end(),
                                  [](const Handle& handle) { return !handle.file.IsOpen(); });
  if (free_handle == handles_.end()) return kEngineTooManyFiles;

  const std::string name(reinterpret_cast<const char*>(block.key), length);
  // A failed open leaves the RecordFile closed, so the handle stays free, and the position block
  // is written only after success.
  const RecordFileResult result = free_handle->file.Open(name, busy_timeout_ms_, nullptr);
  if (result != RecordFileResult::kOk) return EngineStatus(result);

  uint8_t* position = block.position_block;
  std::memset(position, 0, static_cast<size_t>(kPositionBlockLength));
  std::memcpy(position + kTagAt, kPositionTag, sizeof kPositionTag);
  WriteAt<uint64_t>(position, kEngineAt, reinterpret_cast<uintptr_t>(this));
  WriteAt<uint32_t>(position, kIndexAt, static_cast<uint32_t>(free_handle - handles_.begin()));
  WriteAt<uint32_t>(position, kGenerationAt, free_handle->generation);
  return 0;
}

int16_t RecordEngine::Close(RecordParameterBlock& block) {
  Handle* handle = Designated(block.position_block);
  if (handle == nullptr) return kEngineFileNotOpen;
  handle->file.Close();
  // Zeroing clears only the block passed in; the new generation also makes every copy of it stale.
  ++handle->generation;
  std::memset(block.position_block, 0, kPositionUsed);
  return 0;
}

int16_t RecordEngine::GetLessOrEqual(RecordParameterBlock& block) {
  Handle* handle = Designated(block.position_block);
  if (handle == nullptr) return kEngineFileNotOpen;
  if (block.key_number != 0) return kEngineInvalidKeyNumber;
  const RecordFileLayout& layout = handle->file.Layout();
  if (block.key == nullptr || block.key_length < layout.key_length) {
    return kEngineKeyBufferTooShort;
  }
  if (block.data == nullptr || block.data_length < layout.record_length) {
    return kEngineDataBufferTooShort;
  }
  // The key buffer is both input and output: FindAtOrBelow copies the wanted key aside first, then
  // writes the found key over it, and only for a record that passed its checks.
  const RecordFileResult result = handle->file.FindAtOrBelow(block.key, block.data, block.key);
  if (result != RecordFileResult::kOk) return EngineStatus(result);
  // The cast loses nothing: the record length was just found to be no greater than data_length,
  // itself 16 bits wide.
  block.data_length = static_cast<uint16_t>(layout.record_length);
  return 0;
}

// Needs no position block. Raising each open handle's generation makes the blocks that callers
// still hold designate nothing.
int16_t RecordEngine::Stop() {
  for (Handle& handle : handles_) {
    if (handle.file.IsOpen()) {
      handle.file.Close();
      ++handle.generation;
    }
  }
  if (Resident()) vector_.Remove();
  return 0;
}

}  // namespace velt
