// Record manager files: fixed-length records under one byte-ordered key, kept as SQLite 3
// databases. This module and record_file_writer are the one place that knows the file layout:
// the record engine reads files through this one, the data tool dumps and checks them through
// it and creates them through the writer. No SQLite type appears here, so the floors above
// never see the database.
//
// Layout: table file_spec(record_length, key_offset, key_length) with exactly one row, and
// table records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID, where each record has
// record_length bytes and its key is the record's bytes key_offset .. key_offset+key_length-1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// SQLite's handles, declared only; the database stays inside record_file.cpp.
struct sqlite3;
struct sqlite3_stmt;

namespace velt {

struct RecordFileLayout {
  int record_length = 0;
  int key_offset = 0;
  int key_length = 0;
  bool operator==(const RecordFileLayout&) const = default;
};

// The statements that make an empty file of the layout (the sqlite3 shell takes them too).
inline constexpr char kRecordFileSchema[] =
    "CREATE TABLE file_spec(record_length INTEGER NOT NULL, key_offset INTEGER NOT NULL, "
    "key_length INTEGER NOT NULL);\n"
    "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID;\n";

// How a file open for reading is read (the benchmarks' bare statement uses the same): the
// read lock held from the first read to the close, no memory mapping whatever SQLite's build
// default (a page mapped beyond the end of a file cut short under the reader would end the
// process with SIGBUS; a read call gives a status), and a page cache of 2 MiB (a negative
// size is in KiB). Look-ups touch the upper pages of the key's tree again and again; those
// stay cached, the leaves of random tickers are read as they are needed.
inline constexpr const char* kRecordFileReadPragmas[] = {
    "PRAGMA locking_mode=EXCLUSIVE", "PRAGMA mmap_size=0", "PRAGMA cache_size=-2048"};

// SQLite's open flags for reading (the benchmarks' bare statement uses the same): read-only,
// and without the connection's own mutex, since one thread only ever uses a connection.
// SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX (record_file.cpp checks the values).
inline constexpr int kRecordFileReadOpenFlags = 0x00000001 | 0x00008000;

// Settles SQLite's settings for the whole process before its first use: no memory
// statistics, whose bookkeeping takes a lock and counts on every allocation. The first Open
// calls it; a program that uses SQLite before that calls it first. False when SQLite was
// already in use, whose settings then stay as they were (only slower).
bool ConfigureRecordFileLibrary();

inline constexpr int kMaxRecordLength = 65535;  // a data length is a 16-bit word
inline constexpr int kMaxKeyLength = 255;       // a key length is one byte

enum class RecordFileResult {
  kOk,
  kNotFound,       // no file of that name (or a folder on its path is missing)
  kNotRecordFile,  // not a regular file, not a database, damaged at the open, or not the layout
  kNeedsRecovery,  // a hot journal stands beside the file: a writer died mid-transaction
  kLocked,         // another process holds the file for writing
  kIoError,        // reading or writing failed (device, permissions, memory)
  kNoRecord,       // no key at or below the one asked for
  kBadRecord,      // a record of the wrong length, a key that is not the record's, a bad page
};

// A short English name of a result, for messages.
std::string_view RecordFileResultText(RecordFileResult result);

// One stored record as read by ForEach; the views last until the visitor returns.
struct StoredRecord {
  std::string_view key;
  std::string_view record;
  bool key_is_blob = true;
};

// One file open for reading. It holds the file's read lock from Open to Close, so the page
// cache stays valid between look-ups; a new issue replaces the file by rename, never writes
// into it. Not copyable.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens `path` read-only (never creates, never recovers) and checks its layout. A writer
  // holding the file is waited for up to `busy_timeout_ms`. On failure the file stays closed
  // and `detail`, when given, says what was wrong.
  RecordFileResult Open(const std::string& path, int busy_timeout_ms, std::string* detail);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const RecordFileLayout& Layout() const { return layout_; }

  // The record with the greatest key not above `key` (Layout().key_length bytes). On kOk its
  // Layout().record_length bytes are in `record_out` and its key in `key_out` (which may be
  // `key` itself); on any other result neither is written.
  RecordFileResult FindAtOrBelow(const uint8_t* key, uint8_t* record_out, uint8_t* key_out);

  // The whole record (Layout().record_length bytes, stored under a key of Layout().key_length
  // bytes that is its own) with the least key above `key` (Layout().key_length bytes); records
  // that are not whole are passed over. On kOk the record is in `record_out` and its key in
  // `key_out` (which may be `key` itself); kNoRecord when there is none, and then, as on any
  // other result, neither is written.
  RecordFileResult FindNextWhole(const uint8_t* key, uint8_t* record_out, uint8_t* key_out);

  // Every record in key order, as stored (nothing is checked); `visit` returns false to stop.
  RecordFileResult ForEach(const std::function<bool(const StoredRecord&)>& visit,
                           std::string* detail);

 private:
  ::sqlite3* db_ = nullptr;
  ::sqlite3_stmt* find_ = nullptr;
  ::sqlite3_stmt* next_ = nullptr;  // prepared at the first FindNextWhole
  RecordFileLayout layout_;
  std::vector<uint8_t> key_copy_;  // the bound look-up key, so `key` may also be `key_out`
};

}  // namespace velt
