// Record manager files on SQLite 3, the reading side: the read-only open with its layout
// checks, the indexed look-up at or below a key and the walk in key order. Every prepare and
// step is checked; SQLite's codes become RecordFileResults here. New files are written by
// record_file_writer.cpp.
#include "platform/records/record_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/records/record_file_checks.h"
#include "platform/records/sqlite_calls.h"

namespace velt {

using namespace sqlite_calls;

namespace {

// The result of a failure while records are read from an open file.
RecordFileResult ReadFailure(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordFileResult::kLocked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_TOOBIG:
      return RecordFileResult::kBadRecord;
    default:
      return RecordFileResult::kIoError;
  }
}

std::string_view ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int length = sqlite3_column_bytes(statement, column);
  if (bytes == nullptr || length <= 0) return {};
  return {static_cast<const char*>(bytes), static_cast<size_t>(length)};
}

// The ending both look-ups share: steps the bound statement to its one row, checks that row
// is a whole record of `layout` under a key that is its own (a BLOB or TEXT record, compared
// and measured as its bytes), copies it out, and resets the statement for the next look-up.
RecordFileResult FinishLookUp(sqlite3_stmt* statement, const RecordFileLayout& layout,
                              uint8_t* record_out, uint8_t* key_out) {
  const int code = sqlite3_step(statement);
  RecordFileResult result = RecordFileResult::kOk;
  if (code == SQLITE_ROW) {
    const std::string_view found = ColumnBytes(statement, 0);
    const std::string_view record = ColumnBytes(statement, 1);
    const int record_type = sqlite3_column_type(statement, 1);
    const size_t key_length = static_cast<size_t>(layout.key_length);
    if ((record_type != SQLITE_BLOB && record_type != SQLITE_TEXT) ||
        record.size() != static_cast<size_t>(layout.record_length) || found.size() != key_length ||
        record.substr(static_cast<size_t>(layout.key_offset), key_length) != found) {
      result = RecordFileResult::kBadRecord;
    } else {
      std::memcpy(record_out, record.data(), record.size());
      std::memcpy(key_out, found.data(), found.size());
    }
  } else if (code == SQLITE_DONE) {
    result = RecordFileResult::kNoRecord;
  } else {
    result = ReadFailure(code);
  }
  sqlite3_reset(statement);
  return result;
}

static_assert(kRecordFileReadOpenFlags == (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));

}  // namespace

bool ConfigureRecordFileLibrary() {
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  return configured;
}

std::string_view RecordFileResultText(RecordFileResult result) {
  switch (result) {
    case RecordFileResult::kOk:
      return "ok";
    case RecordFileResult::kNotFound:
      return "file not found";
    case RecordFileResult::kNotRecordFile:
      return "not a record manager file";
    case RecordFileResult::kNeedsRecovery:
      return "file needs recovery (a writer died mid-transaction)";
    case RecordFileResult::kLocked:
      return "file locked by another process";
    case RecordFileResult::kIoError:
      return "I/O error";
    case RecordFileResult::kNoRecord:
      return "no record at or below the key";
    case RecordFileResult::kBadRecord:
      return "damaged record";
  }
  return "unknown result";
}

RecordFile::~RecordFile() { Close(); }

void RecordFile::Close() {
  sqlite3_finalize(find_);
  find_ = nullptr;
  sqlite3_finalize(next_);
  next_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
  layout_ = {};
}

RecordFileResult RecordFile::Open(const std::string& path, int busy_timeout_ms,
                                  std::string* detail) {
  Close();
  // One open of the file for its type, its size and its header; a failed one is told apart
  // by stat (a missing file, a folder or other file that cannot be read, no permission).
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int open_errno = errno;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      SetDetail(detail, ErrnoText("cannot open", path));
      return errno == ENOENT || errno == ENOTDIR ? RecordFileResult::kNotFound
                                                 : RecordFileResult::kIoError;
    }
    if (!S_ISREG(info.st_mode)) {
      SetDetail(detail, path + " is not a regular file");
      return RecordFileResult::kNotRecordFile;
    }
    errno = open_errno;
    SetDetail(detail, ErrnoText("cannot read", path));
    return RecordFileResult::kIoError;
  }
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const FileHeader header = regular ? ReadHeader(fd) : FileHeader{};
  close(fd);
  if (!regular) {
    SetDetail(detail, path + " is not a regular file");
    return RecordFileResult::kNotRecordFile;
  }
  if (header.wal) {
    SetDetail(detail, path + " is in write-ahead-log mode (use PRAGMA journal_mode=DELETE)");
    return RecordFileResult::kNotRecordFile;
  }

  ConfigureRecordFileLibrary();
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(PlainName(path).c_str(), &db, kRecordFileReadOpenFlags, nullptr);
  if (opened != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db, "cannot open " + path));
    sqlite3_close(db);
    return RecordFileResult::kIoError;
  }
  db_ = db;
  auto fail = [this](RecordFileResult result) {
    Close();
    return result;
  };
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  // The file may hold any bytes: its schema may call no function that is not harmless, nothing
  // may change it even by mistake, and no value read from it may grow beyond kMaxValueLength.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueLength);
  // The read lock, once taken by the first read below, is kept until Close, so the page cache
  // stays valid between look-ups (a new issue replaces the file by rename, never writes into
  // it). Pages are read with read calls into that bounded cache, never through a memory
  // mapping: a file cut short under the viewer then gives a short read (a status), where a
  // mapped page beyond the new end would end the process with SIGBUS.
  for (const char* pragma : kRecordFileReadPragmas) {
    if (int code = Execute(db, pragma); code != SQLITE_OK) {
      SetDetail(detail, SqliteDetail(db, pragma));
      return fail(OpenFailure(code));
    }
  }
  RecordFileLayout layout;
  RecordFileResult result = CheckSchema(db, detail);
  if (result == RecordFileResult::kOk) result = ReadLayout(db, &layout, detail);
  if (result != RecordFileResult::kOk) return fail(result);
  // A file shorter than its header says has lost pages.
  if (header.expected_size > static_cast<int64_t>(info.st_size)) {
    SetDetail(detail, "the file is truncated: " + std::to_string(info.st_size) + " bytes of " +
                          std::to_string(header.expected_size));
    return fail(RecordFileResult::kNotRecordFile);
  }

  sqlite3_stmt* find = nullptr;
  if (sqlite3_prepare_v3(db,
                         "SELECT key, record FROM records WHERE key <= ?1 ORDER BY key DESC "
                         "LIMIT 1",
                         -1, SQLITE_PREPARE_PERSISTENT, &find, nullptr) != SQLITE_OK ||
      find == nullptr) {
    SetDetail(detail, SqliteDetail(db, "table records"));
    return fail(OpenFailure(sqlite3_extended_errcode(db)));
  }
  find_ = find;
  layout_ = layout;
  key_copy_.assign(static_cast<size_t>(layout.key_length), 0);
  return RecordFileResult::kOk;
}

RecordFileResult RecordFile::FindAtOrBelow(const uint8_t* key, uint8_t* record_out,
                                           uint8_t* key_out) {
  if (find_ == nullptr) return RecordFileResult::kIoError;
  std::memcpy(key_copy_.data(), key, key_copy_.size());
  if (sqlite3_bind_blob(find_, 1, key_copy_.data(), layout_.key_length, SQLITE_STATIC) !=
      SQLITE_OK) {
    return RecordFileResult::kIoError;
  }
  return FinishLookUp(find_, layout_, record_out, key_out);
}

RecordFileResult RecordFile::FindNextWhole(const uint8_t* key, uint8_t* record_out,
                                           uint8_t* key_out) {
  if (db_ == nullptr) return RecordFileResult::kIoError;
  // A record's bytes whatever its type: a TEXT record is compared and measured as its bytes.
  // The rows this statement gives pass FinishLookUp's checks as well.
  if (next_ == nullptr &&
      sqlite3_prepare_v3(db_,
                         "SELECT key, record FROM records WHERE key > ?1 AND length(key) = ?2 "
                         "AND length(CAST(record AS BLOB)) = ?3 "
                         "AND substr(CAST(record AS BLOB), ?4 + 1, ?2) = key "
                         "AND typeof(record) IN ('blob', 'text') ORDER BY key LIMIT 1",
                         -1, SQLITE_PREPARE_PERSISTENT, &next_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(next_);
    next_ = nullptr;
    return ReadFailure(sqlite3_extended_errcode(db_));
  }
  std::memcpy(key_copy_.data(), key, key_copy_.size());
  if (sqlite3_bind_blob(next_, 1, key_copy_.data(), layout_.key_length, SQLITE_STATIC) !=
          SQLITE_OK ||
      sqlite3_bind_int(next_, 2, layout_.key_length) != SQLITE_OK ||
      sqlite3_bind_int(next_, 3, layout_.record_length) != SQLITE_OK ||
      sqlite3_bind_int(next_, 4, layout_.key_offset) != SQLITE_OK) {
    sqlite3_reset(next_);
    return RecordFileResult::kIoError;
  }
  return FinishLookUp(next_, layout_, record_out, key_out);
}

RecordFileResult RecordFile::ForEach(const std::function<bool(const StoredRecord&)>& visit,
                                     std::string* detail) {
  if (db_ == nullptr) return RecordFileResult::kIoError;
  Statement statement;
  if (Prepare(db_, "SELECT key, record, typeof(key) = 'blob' FROM records ORDER BY key",
              &statement) != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db_, "table records"));
    return ReadFailure(sqlite3_extended_errcode(db_));
  }
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const StoredRecord stored{ColumnBytes(statement.get(), 0), ColumnBytes(statement.get(), 1),
                              sqlite3_column_int(statement.get(), 2) != 0};
    if (!visit(stored)) return RecordFileResult::kOk;
  }
  if (code != SQLITE_DONE) {
    SetDetail(detail, SqliteDetail(db_, "reading records"));
    return ReadFailure(code);
  }
  return RecordFileResult::kOk;
}

}  // namespace velt
