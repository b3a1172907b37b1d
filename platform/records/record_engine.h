// The resident record manager of this machine: a RecordPort, living in the viewer's process,
// that installs itself in a RecordVector at start and takes itself out at the Stop operation.
// Files are record manager files (platform/records/record_file.h), always opened read-only.
//
// Operations: Open (0), Close (1), Get Less Than or Equal (11), Stop (25). Statuses:
//    0  success
//    1  invalid operation: an operation code other than the four above
//    2  I/O error: the file could not be read (device error, no permission, out of memory)
//    3  file not open: the position block designates no open file (zeroed, garbage, closed)
//    4  no record: the file holds no key at or below the key given
//    6  invalid key number: a look-up on a key other than key 0
//   11  invalid file name: the key buffer holds no name (empty, or a blank or NUL first)
//   12  file not found: no file of that name, or a folder on its path is missing
//   20  record manager not resident (given by RecordManagerCall, never by the engine)
//   21  key buffer too short: its room is less than the file's key length
//   22  data buffer too short: its room is less than the file's record length
//   30  not a record manager file: a folder, an empty, zero-filled, text or truncated file,
//       a database without the layout, or one in write-ahead-log mode
//   31  damaged record: the record found has the wrong length, its key column is not the
//       record's own key, or its page is damaged
//   46  file needs recovery: a hot journal beside it (a writer died mid-transaction)
//   85  file locked: another process holds the file for writing (waited about a second)
//   86  too many open files: every one of the engine's kMaxOpenFiles handles is in use
//   88  position block in use: an Open on a position block that designates an open file
//
// On every status but 0 the data length, the key buffer and the data buffer are left as they
// were; on 0 only the look-up changes them. The engine never reads or writes beyond
// key_length bytes of the key buffer nor beyond data_length bytes of the data buffer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/records/record_file.h"
#include "platform/records/record_port.h"

namespace velt {

inline constexpr int16_t kEngineInvalidOperation = 1;
inline constexpr int16_t kEngineIoError = 2;
inline constexpr int16_t kEngineFileNotOpen = 3;
inline constexpr int16_t kEngineNoRecord = 4;
inline constexpr int16_t kEngineInvalidKeyNumber = 6;
inline constexpr int16_t kEngineInvalidFileName = 11;
inline constexpr int16_t kEngineFileNotFound = 12;
inline constexpr int16_t kEngineKeyBufferTooShort = 21;
inline constexpr int16_t kEngineDataBufferTooShort = 22;
inline constexpr int16_t kEngineNotRecordFile = 30;
inline constexpr int16_t kEngineDamagedRecord = 31;
inline constexpr int16_t kEngineNeedsRecovery = 46;
inline constexpr int16_t kEngineFileLocked = 85;
inline constexpr int16_t kEngineTooManyFiles = 86;
inline constexpr int16_t kEnginePositionInUse = 88;

inline constexpr int kEngineBusyTimeoutMs = 1000;

// The engine's status for a result of the file layer.
int16_t EngineStatus(RecordFileResult result);

class RecordEngine : public RecordPort {
 public:
  static constexpr int kMaxOpenFiles = 16;

  // Starts the engine: it installs itself in `vector`.
  explicit RecordEngine(RecordVector& vector, int busy_timeout_ms = kEngineBusyTimeoutMs);
  // Closes every file and leaves the vector if still in it.
  ~RecordEngine() override;
  RecordEngine(const RecordEngine&) = delete;
  RecordEngine& operator=(const RecordEngine&) = delete;

  void Call(RecordParameterBlock& block) override;

  bool Resident() const { return vector_.Port() == this; }
  int OpenFiles() const;

 private:
  struct Handle {
    RecordFile file;
    uint32_t generation = 1;
  };

  int16_t Open(RecordParameterBlock& block);
  int16_t Close(RecordParameterBlock& block);
  int16_t GetLessOrEqual(RecordParameterBlock& block);
  int16_t Stop();
  // The open file that a position block designates, or null.
  Handle* Designated(const uint8_t* position_block);

  RecordVector& vector_;
  int busy_timeout_ms_;
  std::array<Handle, kMaxOpenFiles> handles_;
};

}  // namespace velt
