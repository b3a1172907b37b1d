// The checks an open of a record manager file makes before it trusts the file: the header's
// first 100 bytes (write-ahead-log mode, the size its pages promise), the schema of both
// tables and the one file_spec row. record_file.cpp runs them in its Open; SQLite's codes
// met on the way become RecordFileResults here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/records/record_file.h"

namespace velt {

// The longest text or BLOB a file's values may reach when read: more than any record or key,
// far less than what would exhaust memory.
inline constexpr int kMaxValueLength = 1 << 20;

// The result of a failure while the file is being opened and its layout read.
RecordFileResult OpenFailure(int code);

// What the first 100 bytes of the file say, read before SQLite opens it.
struct FileHeader {
  bool wal = false;           // write-ahead-log mode
  int64_t expected_size = 0;  // pages times page size; 0 when the header does not say
};

FileHeader ReadHeader(int fd);

// Both tables must be ordinary tables (a view or a virtual table would run code of the
// file's own at every read) with no generated columns, and records must have columns key and
// record, key its whole primary key.
RecordFileResult CheckSchema(::sqlite3* db, std::string* detail);

// Reads and checks the one file_spec row into `layout`, then whether any key of records is
// not a BLOB.
RecordFileResult ReadLayout(::sqlite3* db, RecordFileLayout* layout, std::string* detail);

}  // namespace velt
