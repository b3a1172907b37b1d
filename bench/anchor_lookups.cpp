// The anchors' look-ups and the check of any look-up against the truth.
#include "bench/anchor_lookups.h"

#include "platform/records/record_file.h"

#include <algorithm>
#include <cstring>

namespace velt::bench {

// The statement goes first, because sqlite3_close refuses a connection that still has one. Both
// calls accept null, so an object that was never opened can be destroyed.
SqliteLookup::~SqliteLookup() {
  sqlite3_finalize(select_);
  sqlite3_close(db_);
}

// Call once per object, since a second call would overwrite the handles. After a failure they stay
// in the members for the destructor to release.
bool SqliteLookup::Open(const std::string& path, const char* pragmas, std::string* error) {
  if (sqlite3_open_v2(path.c_str(), &db_, kRecordFileReadOpenFlags, nullptr) != SQLITE_OK) {
    *error = "cannot open " + path;
    return false;
  }
  // Run before the query is prepared, so that the locking and cache settings hold from the first
  // look-up.
  if (sqlite3_exec(db_, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  // Descending order with a limit of one makes the first row the greatest key not above the one
  // bound.
  if (sqlite3_prepare_v3(
          db_, "SELECT key, record FROM records WHERE key <= ?1 ORDER BY key DESC LIMIT 1", -1,
          SQLITE_PREPARE_PERSISTENT, &select_, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool SqliteLookup::Find(const TickerKey& key, ForecastRecord* record) {
  // SQLITE_STATIC makes no copy: SQLite reads the caller's key during the step below, and the next
  // call binds a new one before stepping.
  sqlite3_bind_blob(select_, 1, key.data(), kTickerKeyLength, SQLITE_STATIC);
  bool found = false;
  // The lengths are checked before the fixed-size copies; a row of another size counts as not
  // found.
  if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_bytes(select_, 0) == kTickerKeyLength &&
      sqlite3_column_bytes(select_, 1) == kForecastRecordLength) {
    std::memcpy(found_key_.data(), sqlite3_column_blob(select_, 0), kTickerKeyLength);
    std::memcpy(record->data(), sqlite3_column_blob(select_, 1), kForecastRecordLength);
    found = true;
  }
  // Must follow the copies, since the column pointers die with the reset. Without it the next bind
  // would be refused.
  sqlite3_reset(select_);
  return found;
}

// The environment goes last, as the cursor and transaction live inside it.
LmdbLookup::~LmdbLookup() {
  if (cursor_ != nullptr) mdb_cursor_close(cursor_);
  if (txn_ != nullptr) mdb_txn_abort(txn_);
  if (env_ != nullptr) mdb_env_close(env_);
}

// Each step runs only while rc is 0, so the message tells of the first failure.
bool LmdbLookup::Open(const std::string& folder, std::string* error) {
  MDB_dbi dbi = 0;
  int rc = mdb_env_create(&env_);
  if (rc == 0) rc = mdb_env_set_mapsize(env_, size_t{1} << 34);
  // With MDB_NOLOCK LMDB does no locking of its own, so nothing may write to the folder while this
  // is open.
  if (rc == 0) rc = mdb_env_open(env_, folder.c_str(), MDB_RDONLY | MDB_NOLOCK, 0644);
  if (rc == 0) rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn_);
  if (rc == 0) rc = mdb_dbi_open(txn_, nullptr, 0, &dbi);
  if (rc == 0) rc = mdb_cursor_open(txn_, dbi, &cursor_);
  if (rc != 0) *error = std::string("LMDB: ") + mdb_strerror(rc);
  return rc == 0;
}

bool LmdbLookup::Find(const TickerKey& key, ForecastRecord* record) {
  MDB_val k{static_cast<size_t>(kTickerKeyLength), const_cast<char*>(key.data())};
  MDB_val v{};
  // With keys A and C stored, asking for B lands on C and steps back to A, and asking for D finds
  // nothing and takes the last key, C.
  int rc = mdb_cursor_get(cursor_, &k, &v, MDB_SET_RANGE);
  if (rc == 0) {
    // At the first key not below the one asked for: step back unless it is equal.
    if (k.mv_size != static_cast<size_t>(kTickerKeyLength) ||
        std::memcmp(k.mv_data, key.data(), kTickerKeyLength) != 0) {
      // Before the first key there is nothing to step to: rc becomes MDB_NOTFOUND and the look-up
      // answers false.
      rc = mdb_cursor_get(cursor_, &k, &v, MDB_PREV);
    }
  } else if (rc == MDB_NOTFOUND) {
    rc = mdb_cursor_get(cursor_, &k, &v, MDB_LAST);  // every key is below
  }
  if (rc != 0 || v.mv_size != static_cast<size_t>(kForecastRecordLength)) return false;
  std::memcpy(record->data(), v.mv_data, kForecastRecordLength);
  return true;
}

bool MemoryLookup::Find(const TickerKey& key, ForecastRecord* record) {
  long index = table_.FindLessOrEqual(key);
  if (index < 0) return false;
  *record = table_.records[static_cast<size_t>(index)];
  return true;
}

bool CheckAnswers(LessOrEqualLookup& lookup, const RecordTable& truth,
                  const std::vector<TickerKey>& keys, std::string* error) {
  for (const TickerKey& key : keys) {
    ForecastRecord record{};
    const bool found = lookup.Find(key, &record);
    const long index = truth.FindLessOrEqual(key);
    // A found record must match byte for byte, and a miss is right only if the table has no key at
    // or below either.
    const bool right =
        found ? index >= 0 && record == truth.records[static_cast<size_t>(index)] : index < 0;
    if (!right) {
      *error = "wrong answer for key \"" + std::string(key.data(), key.size()) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace velt::bench
