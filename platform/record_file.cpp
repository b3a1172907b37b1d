// Record manager files on SQLite 3, the reading side: the read-only open with its layout
// checks, the indexed look-up at or below a key and the walk in key order. Every prepare and
// step is checked; SQLite's codes become RecordFileResults here. New files are written by
// record_file_writer.cpp.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sqlite_calls.h"

namespace velt {

using namespace sqlite_calls;

namespace {

// The result of a failure while the file is being opened and its layout read.
RecordFileResult OpenFailure(int code) {
  if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY) {
    return RecordFileResult::kNeedsRecovery;
  }
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordFileResult::kLocked;
    case SQLITE_ERROR:  // no such table or column
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_TOOBIG:  // a value beyond kMaxValueLength
      return RecordFileResult::kNotRecordFile;
    default:
      return RecordFileResult::kIoError;
  }
}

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

// The longest text or BLOB a file's values may reach when read: more than any record or key,
// far less than what would exhaust memory.
constexpr int kMaxValueLength = 1 << 20;

// What the first 100 bytes of the file say, read before SQLite opens it.
struct FileHeader {
  bool wal = false;           // write-ahead-log mode
  int64_t expected_size = 0;  // pages times page size; 0 when the header does not say
};

FileHeader ReadHeader(int fd) {
  FileHeader header;
  unsigned char bytes[100] = {};
  if (pread(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes) ||
      std::memcmp(bytes, "SQLite format 3", 16) != 0) {
    return header;  // SQLite finds such a file empty or no database
  }
  header.wal = bytes[18] == 2 || bytes[19] == 2;
  auto word = [&bytes](int at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
  };
  const uint32_t page_size_field = (uint32_t{bytes[16]} << 8) | uint32_t{bytes[17]};
  const int64_t page_size = page_size_field == 1 ? 65536 : page_size_field;
  // The page count is good only while the change counter matches its copy (as SQLite reads
  // it); otherwise SQLite takes the file's own size.
  const uint32_t pages = word(28);
  if (pages != 0 && word(24) == word(92)) header.expected_size = pages * page_size;
  return header;
}

// Runs one statement to its end, giving `row` each of its rows; returns SQLite's code.
int EachRow(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
  Statement statement;
  int code = Prepare(db, sql, &statement);
  if (code != SQLITE_OK) return sqlite3_extended_errcode(db);
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) row(statement.get());
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string_view(text) : std::string_view();
}

bool SameName(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() &&
         sqlite3_strnicmp(name.data(), wanted.data(), static_cast<int>(name.size())) == 0;
}

// Both tables must be ordinary tables (a view or a virtual table would run code of the
// file's own at every read) with no generated columns, and records must have columns key and
// record, key its whole primary key. Three pragmas, which read only the schema in memory
// (the table-valued forms of the same pragmas would cost a parse of a declaration each).
RecordFileResult CheckSchema(sqlite3* db, std::string* detail) {
  int tables = 0;
  std::string not_table;
  int code = EachRow(db, "PRAGMA main.table_list", [&](sqlite3_stmt* row) {
    const std::string_view name = ColumnText(row, 1);
    if (!SameName(name, "file_spec") && !SameName(name, "records")) return;
    ++tables;
    if (ColumnText(row, 2) != "table" && not_table.empty()) not_table = name;
  });
  if (code != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db, "schema"));
    return OpenFailure(code);
  }
  if (!not_table.empty()) {
    SetDetail(detail, not_table + " is a view or a virtual table, not a table");
    return RecordFileResult::kNotRecordFile;
  }
  if (tables != 2) {
    SetDetail(detail, "the file lacks table file_spec or table records");
    return RecordFileResult::kNotRecordFile;
  }
  // table_xinfo columns: cid, name, type, notnull, dflt_value, pk, hidden.
  int generated = 0, key_in_key = 0, others_in_key = 0, record_columns = 0;
  code = EachRow(db, "PRAGMA main.table_xinfo(file_spec)", [&](sqlite3_stmt* row) {
    if (sqlite3_column_int(row, 6) != 0) ++generated;
  });
  if (code == SQLITE_OK) {
    code = EachRow(db, "PRAGMA main.table_xinfo(records)", [&](sqlite3_stmt* row) {
      const std::string_view name = ColumnText(row, 1);
      const bool in_key = sqlite3_column_int(row, 5) != 0;
      if (sqlite3_column_int(row, 6) != 0) ++generated;
      if (SameName(name, "key")) {
        key_in_key += in_key ? 1 : 0;
      } else {
        others_in_key += in_key ? 1 : 0;
        record_columns += SameName(name, "record") ? 1 : 0;
      }
    });
  }
  if (code != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db, "schema"));
    return OpenFailure(code);
  }
  if (generated != 0) {
    SetDetail(detail, "a table holds a generated column");
    return RecordFileResult::kNotRecordFile;
  }
  if (key_in_key != 1 || others_in_key != 0 || record_columns != 1) {
    SetDetail(detail, "table records lacks column record, or key is not its primary key");
    return RecordFileResult::kNotRecordFile;
  }
  return RecordFileResult::kOk;
}

// Reads and checks the one file_spec row, then whether any key of records is not a BLOB (keys
// that are not BLOBs sort before every BLOB, so the smallest key tells). Two plain statements:
// one statement with both as subqueries took SQLite three times as long to prepare as both
// of these to prepare and run.
RecordFileResult ReadLayout(sqlite3* db, RecordFileLayout* layout, std::string* detail) {
  Statement spec;
  int code =
      Prepare(db, "SELECT record_length, key_offset, key_length FROM file_spec LIMIT 2", &spec);
  if (code != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db, "table file_spec"));
    return OpenFailure(sqlite3_extended_errcode(db));
  }
  code = sqlite3_step(spec.get());
  if (code == SQLITE_DONE) {
    SetDetail(detail, "table file_spec holds no row");
    return RecordFileResult::kNotRecordFile;
  }
  if (code != SQLITE_ROW) {
    SetDetail(detail, SqliteDetail(db, "table file_spec"));
    return OpenFailure(code);
  }
  sqlite3_stmt* row = spec.get();
  int* const fields[] = {&layout->record_length, &layout->key_offset, &layout->key_length};
  for (int column = 0; column < 3; ++column) {
    const sqlite3_int64 value = sqlite3_column_int64(row, column);
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER || value < 0 ||
        value > kMaxRecordLength) {
      SetDetail(detail, "table file_spec holds a value that is not a length");
      return RecordFileResult::kNotRecordFile;
    }
    *fields[column] = static_cast<int>(value);
  }
  if (!LayoutIsValid(*layout)) {
    SetDetail(detail, "table file_spec gives an impossible layout " + LayoutText(*layout));
    return RecordFileResult::kNotRecordFile;
  }
  code = sqlite3_step(row);
  if (code == SQLITE_ROW) {
    SetDetail(detail, "table file_spec holds more than one row");
    return RecordFileResult::kNotRecordFile;
  }
  if (code != SQLITE_DONE) {
    SetDetail(detail, SqliteDetail(db, "table file_spec"));
    return OpenFailure(code);
  }

  Statement first_key;
  code = Prepare(db, "SELECT typeof(key) = 'blob' FROM records ORDER BY key LIMIT 1", &first_key);
  if (code == SQLITE_OK) {
    code = sqlite3_step(first_key.get());
    if (code == SQLITE_ROW && sqlite3_column_int(first_key.get(), 0) == 0) {
      SetDetail(detail, "a key of table records is not a BLOB (it would not sort as bytes)");
      return RecordFileResult::kNotRecordFile;
    }
    if (code == SQLITE_ROW || code == SQLITE_DONE) return RecordFileResult::kOk;
  } else {
    code = sqlite3_extended_errcode(db);
  }
  SetDetail(detail, SqliteDetail(db, "table records"));
  return OpenFailure(code);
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
  const int code = sqlite3_step(find_);
  RecordFileResult result = RecordFileResult::kOk;
  if (code == SQLITE_ROW) {
    const std::string_view found = ColumnBytes(find_, 0);
    const std::string_view record = ColumnBytes(find_, 1);
    const int record_type = sqlite3_column_type(find_, 1);
    const size_t key_length = static_cast<size_t>(layout_.key_length);
    if ((record_type != SQLITE_BLOB && record_type != SQLITE_TEXT) ||
        record.size() != static_cast<size_t>(layout_.record_length) || found.size() != key_length ||
        record.substr(static_cast<size_t>(layout_.key_offset), key_length) != found) {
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
  sqlite3_reset(find_);
  return result;
}

RecordFileResult RecordFile::FindNextWhole(const uint8_t* key, uint8_t* record_out,
                                           uint8_t* key_out) {
  if (db_ == nullptr) return RecordFileResult::kIoError;
  // A record's bytes whatever its type: a TEXT record is compared and measured as its bytes.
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
  const int code = sqlite3_step(next_);
  RecordFileResult result = RecordFileResult::kOk;
  if (code == SQLITE_ROW) {
    const std::string_view found = ColumnBytes(next_, 0);
    const std::string_view record = ColumnBytes(next_, 1);
    if (record.size() != static_cast<size_t>(layout_.record_length) ||
        found.size() != static_cast<size_t>(layout_.key_length)) {
      result = RecordFileResult::kBadRecord;  // only a text of another encoding could be so
    } else {
      std::memcpy(record_out, record.data(), record.size());
      std::memcpy(key_out, found.data(), found.size());
    }
  } else if (code == SQLITE_DONE) {
    result = RecordFileResult::kNoRecord;
  } else {
    result = ReadFailure(code);
  }
  sqlite3_reset(next_);
  return result;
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
