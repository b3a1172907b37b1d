// Record manager files on SQLite 3, the writing side: a new file written one record at a time
// into a temporary file beside its target, synced and put in its place only when complete.
// The viewer never writes; the data tool makes every file through this module.
#include "platform/records/record_file_writer.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/temporary_swap.h"
#include "platform/files/write_target.h"
#include "platform/records/sqlite_calls.h"

namespace velt {

using namespace sqlite_calls;

namespace {

// SQLite's text of a failure, with the system's reason when a system call failed (a write
// past the file-size limit gives "File too large"). SQLite keeps that reason for a failure
// inside a statement, but not for one in the writing of the pages at COMMIT (with the journal
// off, where most of a file is written): the file's own last errno is asked for then.
std::string WriteDetail(sqlite3* db, std::string_view what) {
  std::string text = SqliteDetail(db, what);
  if (db == nullptr) return text;
  int system_error = sqlite3_system_errno(db);
  const int code = sqlite3_errcode(db) & 0xFF;
  if (system_error == 0 && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN)) {
    sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &system_error);
  }
  // SQLite's file layer answers a write that found no room (ENOSPC, or a short write, which
  // a full disk gives) with "database or disk is full" and keeps no errno for it.
  if (system_error == 0 && code == SQLITE_FULL) system_error = ENOSPC;
  if (system_error != 0) text += std::string(" (") + std::strerror(system_error) + ")";
  return text;
}

}  // namespace

RecordFileWriter::~RecordFileWriter() { Abandon(); }

void RecordFileWriter::CloseDatabase() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

void RecordFileWriter::Abandon() {
  CloseDatabase();
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  RemoveTemporary(temporary_);
  temporary_.clear();
}

RecordFileResult RecordFileWriter::Begin(const std::string& path, const RecordFileLayout& layout,
                                         std::string* detail) {
  Abandon();
  if (!LayoutIsValid(layout)) {
    SetDetail(detail, "impossible layout " + LayoutText(layout));
    return RecordFileResult::kBadRecord;
  }
  // Only a regular file is ever replaced; a symlink's regular file is replaced in its folder.
  WriteTarget target;
  std::string refusal;
  if (!ResolveWriteTarget(path, &target, &refusal)) {
    SetDetail(detail, refusal);
    return RecordFileResult::kNotRecordFile;
  }
  TemporaryFile temporary;
  if (!CreateTemporaryBeside(target.path, &temporary, &refusal)) {
    SetDetail(detail, refusal);
    return RecordFileResult::kIoError;
  }
  // The temporary is held open and SQLite given its descriptor's name, so every page goes
  // into the file made here, whatever its name comes to stand for meanwhile; the journal is
  // off, so SQLite makes no file beside it.
  descriptor_ = temporary.descriptor;
  temporary_ = temporary.path;
  new_file_mode_ = temporary.mode;
  path_ = target.path;
  layout_ = layout;
  auto fail = [&](RecordFileResult result) {
    Abandon();
    return result;
  };
  // Where /proc is not mounted (a bare chroot) SQLite is given the temporary's own name; the
  // finish still goes through the descriptor, and the commit puts no other file in place.
  std::string held_name = "/proc/self/fd/" + std::to_string(descriptor_);
  if (access(held_name.c_str(), F_OK) != 0) held_name = PlainName(temporary_);
  const int opened = sqlite3_open_v2(held_name.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (opened != SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db_, "cannot open " + temporary_));
    return fail(RecordFileResult::kIoError);
  }
  sqlite3_extended_result_codes(db_, 1);
  // The temporary is nobody's file until Commit renames it, and any failure removes it: it
  // needs no journal, and one sync of the whole file before the rename stands for SQLite's.
  const std::string setup = "PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF;BEGIN IMMEDIATE;" +
                            std::string(kRecordFileSchema) + "INSERT INTO file_spec VALUES(" +
                            std::to_string(layout.record_length) + "," +
                            std::to_string(layout.key_offset) + "," +
                            std::to_string(layout.key_length) + ");";
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    SetDetail(detail, WriteDetail(db_, "schema"));
    return fail(RecordFileResult::kIoError);
  }
  if (sqlite3_prepare_v3(db_, "INSERT INTO records(key, record) VALUES(?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK ||
      insert_ == nullptr) {
    SetDetail(detail, SqliteDetail(db_, "insert"));
    return fail(RecordFileResult::kIoError);
  }
  return RecordFileResult::kOk;
}

RecordFileResult RecordFileWriter::Add(std::string_view record, std::string* detail) {
  if (insert_ == nullptr) {
    SetDetail(detail, "no file is being written");
    return RecordFileResult::kIoError;
  }
  if (record.size() != static_cast<size_t>(layout_.record_length)) {
    SetDetail(detail, "a record of " + std::to_string(record.size()) + " bytes, not " +
                          std::to_string(layout_.record_length));
    return RecordFileResult::kBadRecord;
  }
  const char* key = record.data() + layout_.key_offset;
  if (sqlite3_bind_blob(insert_, 1, key, layout_.key_length, SQLITE_STATIC) != SQLITE_OK ||
      sqlite3_bind_blob(insert_, 2, record.data(), layout_.record_length, SQLITE_STATIC) !=
          SQLITE_OK) {
    SetDetail(detail, SqliteDetail(db_, "insert"));
    return RecordFileResult::kIoError;
  }
  const int code = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  if (code == SQLITE_DONE) return RecordFileResult::kOk;
  if ((code & 0xFF) == SQLITE_CONSTRAINT) {
    SetDetail(detail, "duplicate key \"" +
                          std::string(key, static_cast<size_t>(layout_.key_length)) + "\"");
    return RecordFileResult::kBadRecord;
  }
  SetDetail(detail, WriteDetail(db_, "insert"));
  return RecordFileResult::kIoError;
}

RecordFileResult RecordFileWriter::Commit(std::string* detail, const AtomicRename& atomic_rename) {
  if (insert_ == nullptr) {
    SetDetail(detail, "no file is being written");
    return RecordFileResult::kIoError;
  }
  auto fail = [&](std::string text) {
    SetDetail(detail, std::move(text));
    Abandon();
    return RecordFileResult::kIoError;
  };
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (Execute(db_, "COMMIT") != SQLITE_OK) return fail(WriteDetail(db_, "commit"));
  const int closed = sqlite3_close(db_);
  db_ = nullptr;
  if (closed != SQLITE_OK) return fail("cannot close " + temporary_);
  std::string failure;
  const bool finished = FinishTemporary(descriptor_, new_file_mode_, temporary_, path_, &failure);
  close(descriptor_);
  descriptor_ = -1;
  if (!finished) return fail(failure);
  // What stands at the target now is looked at and replaced in one step.
  const ReplaceResult replaced = ReplaceWithTemporary(temporary_, path_, &failure, atomic_rename);
  if (replaced == ReplaceResult::kNotReplaced) return fail(failure);
  temporary_.clear();
  if (replaced == ReplaceResult::kReplacedWithError) {
    SetDetail(detail, failure);
    return RecordFileResult::kIoError;
  }
  return RecordFileResult::kOk;
}

}  // namespace velt
