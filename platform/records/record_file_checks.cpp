// The checks an open of a record manager file makes before it trusts the file: the raw
// header read before SQLite opens it, then the schema and the file_spec row read through
// SQLite's schema pragmas and two plain statements.
#include "platform/records/record_file_checks.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "platform/records/sqlite_calls.h"

namespace velt {

using namespace sqlite_calls;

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

namespace {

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

}  // namespace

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
  Statement layout_row;
  int code = Prepare(db, "SELECT record_length, key_offset, key_length FROM file_spec LIMIT 2",
                     &layout_row);
  if (code != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db, "table file_spec"));
    return OpenFailure(sqlite3_extended_errcode(db));
  }
  code = sqlite3_step(layout_row.get());
  if (code == SQLITE_DONE) {
    SetDetail(detail, "table file_spec holds no row");
    return RecordFileResult::kNotRecordFile;
  }
  if (code != SQLITE_ROW) {
    SetDetail(detail, SqliteDetail(db, "table file_spec"));
    return OpenFailure(code);
  }
  sqlite3_stmt* row = layout_row.get();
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

}  // namespace velt
