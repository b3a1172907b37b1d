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

class SqliteLookup : public LessOrEqualLookup {
 public:
  ~SqliteLookup() override;
  // `hold_lock`: locking_mode EXCLUSIVE on the read-only connection, so that the shared lock
  // taken by the first read is kept (the file is replaced by rename, never written into).
  bool Open(const std::string& path, bool hold_lock, std::string* error);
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
