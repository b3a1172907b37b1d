// Building and caching the benchmarks' data sets: the sample text from the data tool, the
// anchor SQLite file (one transaction, one prepared insert, in key order) and the LMDB copy.
#include "bench/bench_data.h"

#include <lmdb.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>

#include "bench/process_run.h"

namespace velt::bench {

namespace fs = std::filesystem;

namespace {

// Changes when the files built here change shape, so an old cache is not taken for a new one.
constexpr int kCacheVersion = 1;

// Byte order, as the file's keys compare (char is signed here).
template <typename Bytes>
bool ByteLess(const Bytes& a, const Bytes& b) {
  // As signed chars, byte 0x80 would sort below 'A'. The cast puts it above, as SQLite's blob
  // comparison and LMDB's default order do.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// Builds under a temporary name and renames at the end, so a file at `path` is a finished one. The
// table must be in key order without duplicates.
bool BuildSqliteFile(const RecordTable& table, const std::string& path, std::string* error) {
  const std::string temp = path + ".tmp";
  // A file left by an interrupted run would already hold the tables and make CREATE TABLE fail.
  fs::remove(temp);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it must still be closed.
    sqlite3_close(db);
    return Fail(error, "cannot create " + temp);
  }
  // Journal and syncing are off for speed, as a broken build is simply made again. BEGIN stays
  // open until the COMMIT below. The 96 and 12 are literals, so a change of the record or key
  // length must be made here too.
  const char* schema =
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
      "CREATE TABLE file_spec(record_length INTEGER NOT NULL, key_offset INTEGER NOT NULL,"
      " key_length INTEGER NOT NULL);"
      "INSERT INTO file_spec VALUES(96, 0, 12);"
      "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID;";
  bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO records VALUES(?1, ?2)", -1, &insert, nullptr) ==
                 SQLITE_OK;
  for (size_t i = 0; ok && i < table.records.size(); ++i) {
    // Bound without a copy: the table's vectors must not change before the step has run.
    sqlite3_bind_blob(insert, 1, table.keys[i].data(), kTickerKeyLength, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, table.records[i].data(), kForecastRecordLength, SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  // The message belongs to the connection, so it is read before the close.
  if (!ok) *error = std::string("building the SQLite file: ") + sqlite3_errmsg(db);
  sqlite3_close(db);
  if (!ok) return false;
  fs::rename(temp, path);
  return true;
}

// Starts from an empty folder, because MDB_APPEND below needs each key to be greater than all
// those already stored.
bool BuildLmdb(const RecordTable& table, const std::string& folder, std::string* error) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  MDB_env* env = nullptr;
  mdb_env_create(&env);
  // The map size is a hard limit on the data. It allows 256 bytes a record plus 64 MiB: 1,000,000
  // records give 256,000,000 + 67,108,864 = 323,108,864 bytes.
  const size_t map_size = table.records.size() * 256 + (size_t{64} << 20);
  mdb_env_set_mapsize(env, map_size);
  if (mdb_env_open(env, folder.c_str(), MDB_NOSYNC, 0644) != 0) {
    mdb_env_close(env);
    return Fail(error, "cannot open the LMDB environment " + folder);
  }
  MDB_dbi dbi = 0;
  int rc = 0;
  // Commits every 100,000 records: one write transaction may only dirty so many pages.
  for (size_t start = 0; rc == 0 && start < table.records.size(); start += 100000) {
    MDB_txn* txn = nullptr;
    rc = mdb_txn_begin(env, nullptr, 0, &txn);
    if (rc == 0) rc = mdb_dbi_open(txn, nullptr, 0, &dbi);
    const size_t end = std::min(table.records.size(), start + 100000);
    for (size_t i = start; rc == 0 && i < end; ++i) {
      MDB_val key{static_cast<size_t>(kTickerKeyLength), const_cast<char*>(table.keys[i].data())};
      MDB_val value{static_cast<size_t>(kForecastRecordLength),
                    const_cast<char*>(table.records[i].data())};
      // MDB_APPEND adds at the end without searching; a key out of order or repeated is refused
      // with an error, which ends both loops.
      rc = mdb_put(txn, dbi, &key, &value, MDB_APPEND);
    }
    if (rc == 0) {
      // A commit frees the transaction even when it fails, so only a batch that never reached it
      // is aborted.
      rc = mdb_txn_commit(txn);
    } else if (txn != nullptr) {
      mdb_txn_abort(txn);
    }
  }
  // MDB_NOSYNC left the commits unflushed; the 1 forces the flush despite that flag.
  if (rc == 0) rc = mdb_env_sync(env, 1);
  mdb_env_close(env);
  if (rc != 0) return Fail(error, std::string("building the LMDB copy: ") + mdb_strerror(rc));
  return true;
}

}  // namespace

// Needs the keys in byte order. With keys 10, 20 and 30, asking for 25 or 20 makes upper_bound
// stop at index 2 or 2, giving 1; asking for 5 stops at the beginning, giving -1.
long RecordTable::FindLessOrEqual(const TickerKey& key) const {
  auto it = std::upper_bound(keys.begin(), keys.end(), key, ByteLess<TickerKey>);
  if (it == keys.begin()) return -1;
  return static_cast<long>(it - keys.begin()) - 1;
}

// The text may be in any order. On success keys[i] is the key of records[i] and both ascend; a
// repeated key can leave the table partly filled.
bool ReadRecordTable(const std::string& text_path, RecordTable* table, std::string* error) {
  std::ifstream in(text_path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + text_path);
  std::vector<ForecastRecord> records;
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the line feed, so text with CR LF endings would otherwise be one byte
    // too long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ForecastRecord record;
    if (!RecordFromText(line, &record)) {
      return Fail(error, text_path + ": line " + std::to_string(number) + " is not 96 bytes");
    }
    records.push_back(record);
  }
  // Sorts indices instead of whole records, so each record is copied into its final place just
  // once.
  std::vector<size_t> order(records.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return ByteLess(KeyOfRecord(records[a]), KeyOfRecord(records[b]));
  });
  table->keys.clear();
  table->records.clear();
  table->keys.reserve(records.size());
  table->records.reserve(records.size());
  for (size_t i : order) {
    TickerKey key = KeyOfRecord(records[i]);
    // After sorting, equal keys are neighbours, so comparing with the last one stored finds every
    // duplicate.
    if (!table->keys.empty() && table->keys.back() == key) {
      return Fail(error, text_path + ": a key appears twice");
    }
    table->keys.push_back(key);
    table->records.push_back(records[i]);
  }
  return true;
}

bool PrepareDataSet(const std::string& tool_path, const std::string& cache_dir,
                    const DataShape& shape, DataSet* set, std::string* error) {
  set->shape = shape;
  // The parameters name the folder: 100 tickers, 10 weeks and seed 1 at cache version 1 give
  // t100-w10-s1-v1.
  set->folder = cache_dir + "/t" + std::to_string(shape.tickers) + "-w" +
                std::to_string(shape.weeks) + "-s" + std::to_string(shape.seed) + "-v" +
                std::to_string(kCacheVersion);
  set->text_path = set->folder + "/issue.txt";
  set->sqlite_path = set->folder + "/#_930329.OPT";
  set->lmdb_path = set->folder + "/lmdb";
  const std::string ready = set->folder + "/ready";
  // The marker is written last, so a folder without it is an unfinished build. An unreadable or
  // zero count is also taken as unfinished, and everything is built again.
  if (fs::exists(ready)) {
    std::ifstream in(ready);
    in >> set->records;
    if (set->records > 0) return true;
  }
  // This also drops the derived issues kept in the same folder, so they cannot outlive the base
  // they came from.
  fs::remove_all(set->folder);
  fs::create_directories(set->folder);
  ProcessResult sample =
      RunProcess({tool_path, "sample", set->text_path, "--tickers", std::to_string(shape.tickers),
                  "--weeks", std::to_string(shape.weeks), "--seed", std::to_string(shape.seed)},
                 set->folder, {}, true);
  if (!sample.started || sample.exit_status != 0) {
    return Fail(error,
                tool_path + " sample failed with status " + std::to_string(sample.exit_status));
  }
  RecordTable table;
  if (!ReadRecordTable(set->text_path, &table, error)) return false;
  if (!BuildSqliteFile(table, set->sqlite_path, error)) return false;
  if (!BuildLmdb(table, set->lmdb_path, error)) return false;
  set->records = static_cast<long>(table.records.size());
  std::ofstream(ready) << set->records << "\n";
  return true;
}

namespace {

// Builds `path` (under `base`'s folder) from `make`'s table unless a finished one is there.
bool PrepareDerivedIssue(const DataSet& base, const std::string& name,
                         const std::function<void(const RecordTable&, RecordTable*)>& make,
                         std::string* path, std::string* error) {
  *path = base.folder + "/" + name + ".OPT";
  // Only the marker's existence counts here; the record count inside it is not read back.
  if (fs::exists(*path + ".ready")) return true;
  RecordTable table;
  if (!ReadRecordTable(base.text_path, &table, error)) return false;
  RecordTable derived;
  make(table, &derived);
  if (!BuildSqliteFile(derived, *path, error)) return false;
  std::ofstream(*path + ".ready") << derived.records.size() << "\n";
  return true;
}

}  // namespace

bool PrepareWideIssue(const DataSet& base, int copies, std::string* path, std::string* error) {
  return PrepareDerivedIssue(
      base, "wide-x" + std::to_string(copies),
      [copies](const RecordTable& table, RecordTable* wide) {
        long number = -1;  // the new ticker's number, base 26 in five letters
        for (int copy = 0; copy < copies; ++copy) {
          for (size_t i = 0; i < table.records.size(); ++i) {
            // A ticker starts where the first kTickerLength bytes differ from the previous key's,
            // and at the start of each copy. The number runs on across copies, so the names do not
            // repeat.
            if (i == 0 || !std::equal(table.keys[i].begin(), table.keys[i].begin() + kTickerLength,
                                      table.keys[i - 1].begin())) {
              ++number;
            }
            ForecastRecord record = table.records[i];
            long rest = number;
            // Fills the letters from the last to the first: number 27 gives B, then B, then three
            // A's, so AAABB. The fixed width keeps number order equal to byte order, up to 26^5 =
            // 11,881,376 tickers.
            for (size_t k = 5; k-- > 0; rest /= 26) record[k] = static_cast<char>('A' + rest % 26);
            record[5] = ' ';
            TickerKey key;
            // The key is taken from the renamed record; the bytes after the ticker are unchanged,
            // so a ticker's records keep their order.
            std::copy_n(record.begin(), kTickerKeyLength, key.begin());
            wide->keys.push_back(key);
            wide->records.push_back(record);
          }
        }
      },
      path, error);
}

bool PrepareOneTickerIssue(const DataSet& base, long records, std::string* path,
                           std::string* error) {
  return PrepareDerivedIssue(
      base, "one-ticker-" + std::to_string(records),
      [records](const RecordTable& table, RecordTable* one) {
        // An empty base table gives an empty issue, as there is no record to copy.
        for (long i = 0; i < records && !table.records.empty(); ++i) {
          ForecastRecord record = table.records.front();
          // Record 42 gets the key "ONE   000042". The zero padding makes byte order follow the
          // count. Six digits allow at most 1,000,000 records, numbered 0 to 999999.
          const std::string key =
              "ONE   " + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i);
          std::copy(key.begin(), key.end(), record.begin());
          TickerKey stored;
          std::copy_n(record.begin(), kTickerKeyLength, stored.begin());
          one->keys.push_back(stored);
          one->records.push_back(record);
        }
      },
      path, error);
}

std::vector<TickerKey> MakeLookupKeys(const RecordTable& table, uint32_t seed) {
  std::vector<std::array<char, kTickerLength>> tickers;
  for (const TickerKey& key : table.keys) {
    std::array<char, kTickerLength> ticker;
    std::copy_n(key.begin(), kTickerLength, ticker.begin());
    // The table is sorted, so a ticker's keys are neighbours and comparing with the last one kept
    // is enough. The list comes out sorted too.
    if (tickers.empty() || tickers.back() != ticker) tickers.push_back(ticker);
  }
  // The shuffle works on a copy, because the binary search below needs `tickers` in order.
  std::vector<std::array<char, kTickerLength>> present = tickers;
  std::mt19937 random(seed);
  std::shuffle(present.begin(), present.end(), random);
  std::vector<TickerKey> keys;
  // An upper bound: 18 tickers reserve 18 + 2 + 1 = 21 places but yield 19 keys, nine present, one
  // absent and nine present, as the loop ends with the last present ticker.
  keys.reserve(present.size() + present.size() / 9 + 1);
  size_t next = 0;
  for (size_t i = 0; next < present.size(); ++i) {
    std::array<char, kTickerLength> ticker;
    // Positions 9, 19, 29 and so on take an absent ticker without advancing `next`, so no present
    // one is skipped.
    if (i % 10 != 9) {
      ticker = present[next++];
    } else {
      do {  // an absent ticker of 1 to 6 letters
        ticker.fill(' ');
        // Shorter names keep the blanks filled in above, the same padding as stored tickers have.
        const int length = std::uniform_int_distribution<int>(1, kTickerLength)(random);
        for (int c = 0; c < length; ++c) {
          ticker[static_cast<size_t>(c)] =
              static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(random));
        }
      } while (std::binary_search(tickers.begin(), tickers.end(), ticker,
                                  ByteLess<std::array<char, kTickerLength>>));
    }
    TickerKey key;
    std::copy(ticker.begin(), ticker.end(), key.begin());
    // Nines sort at or above any date of digits, so a present ticker finds its latest record. An
    // absent one finds the last record of the ticker before it, or nothing if it sorts before them
    // all.
    std::fill(key.begin() + kTickerLength, key.end(), '9');
    keys.push_back(key);
  }
  return keys;
}

}  // namespace velt::bench
