// Small pieces shared by the two sides of the record files on SQLite 3 (the read-only open in
// record_file.cpp, the writing of new files in record_file_writer.cpp): statements that
// finalize themselves, checked prepares and runs, and the texts of failures. Inside platform/
// only; nothing above it includes this header.
#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/records/record_file.h"

namespace velt::sqlite_calls {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

inline void SetDetail(std::string* detail, std::string text) {
  if (detail != nullptr) *detail = std::move(text);
}

// A file name that SQLite never takes for a URI, whatever its build options.
inline std::string PlainName(const std::string& path) {
  if (path.rfind("file:", 0) == 0) return "./" + path;
  return path;
}

inline std::string SqliteDetail(sqlite3* db, std::string_view what) {
  std::string text(what);
  text += ": ";
  text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  return text;
}

inline int Prepare(sqlite3* db, const char* sql, Statement* statement) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  statement->reset(raw);
  if (code == SQLITE_OK && raw == nullptr) return SQLITE_ERROR;  // an empty statement
  return code;
}

// Runs one statement to its end; its rows, if any, are dropped.
inline int Execute(sqlite3* db, const char* sql) {
  Statement statement;
  int code = Prepare(db, sql, &statement);
  if (code != SQLITE_OK) return code;
  do {
    code = sqlite3_step(statement.get());
  } while (code == SQLITE_ROW);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

inline bool LayoutIsValid(const RecordFileLayout& layout) {
  return layout.record_length >= 1 && layout.record_length <= kMaxRecordLength &&
         layout.key_length >= 1 && layout.key_length <= kMaxKeyLength && layout.key_offset >= 0 &&
         layout.key_offset + layout.key_length <= layout.record_length;
}

inline std::string LayoutText(const RecordFileLayout& layout) {
  return std::to_string(layout.record_length) + "/" + std::to_string(layout.key_offset) + "/" +
         std::to_string(layout.key_length);
}

inline std::string ErrnoText(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace velt::sqlite_calls
