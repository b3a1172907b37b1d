// The look-up anchors the record engine is measured against, each answering Get Less Than or
// Equal on the same records: a bare prepared SQLite statement (the engine's query) (with SQLite's
// default locking, or tuned to hold its read lock for the whole open), LMDB (cursor set-range and
// step back), and std::upper_bound over the records in memory.
#pragma once

#include <lmdb.h>
#include <sqlite3.h>

#include <string>

#include "bench/bench_data.h"

namespace velt::bench {

// One way of answering the look-up; true and the record, or false when no key is not above.
class LessOrEqualLookup {
 public:
  virtual ~LessOrEqualLookup() = default;
  virtual bool Find(const TickerKey& key, ForecastRecord* record) = 0;
};

// SQLite's default: every statement takes and drops the file's read lock.
inline constexpr char kDefaultLocking[] = "";
// Exactly the engine's reading (its open flags too): the shared lock taken by the first read kept
// for the whole open (a new issue replaces the file by rename, never writes into it), no memory
// mapping, a 2 MiB page cache (platform/records/record_file.h).
inline constexpr char kHoldLock[] =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA mmap_size=0; PRAGMA cache_size=-2048";
// The same with four times the page cache, to show what a larger cache would buy.
inline constexpr char kHoldLockLargeCache[] =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA mmap_size=0; PRAGMA cache_size=-8192";
// The same with the file's pages read through a memory map instead of a page cache filled by
// pread: what the engine did before, unsafe for a file cut short under the reader (SIGBUS).
inline constexpr char kHoldLockMapped[] =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA mmap_size=17179869184";

class SqliteLookup : public LessOrEqualLookup {
 public:
  ~SqliteLookup() override;
  // Opens read-only and runs `pragmas` (one of the tunings below).
  bool Open(const std::string& path, const char* pragmas, std::string* error);
  bool Find(const TickerKey& key, ForecastRecord* record) override;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  TickerKey found_key_{};  // the key column is read and copied, as the engine does
};

class LmdbLookup : public LessOrEqualLookup {
 public:
  ~LmdbLookup() override;
  // One read transaction and one cursor, held for the whole open.
  bool Open(const std::string& folder, std::string* error);
  bool Find(const TickerKey& key, ForecastRecord* record) override;

 private:
  MDB_env* env_ = nullptr;
  MDB_txn* txn_ = nullptr;
  MDB_cursor* cursor_ = nullptr;
};

class MemoryLookup : public LessOrEqualLookup {
 public:
  explicit MemoryLookup(const RecordTable& table) : table_(table) {}
  bool Find(const TickerKey& key, ForecastRecord* record) override;

 private:
  const RecordTable& table_;
};

// Checks `lookup` against the in-memory truth on every key; false and the first difference.
bool CheckAnswers(LessOrEqualLookup& lookup, const RecordTable& truth,
                  const std::vector<TickerKey>& keys, std::string* error);

}  // namespace velt::bench
