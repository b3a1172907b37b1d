// The reading commands' open of a forecast data file, their pass over it, and their message
// lines about it.
#include "tools/input/data_file_reader.h"

#include "platform/files/input_file.h"
#include "tools/base/exit_codes.h"
#include "tools/base/input_paths.h"
#include "tools/formats/file_kind.h"
#include "tools/formats/text_records.h"

namespace velt::tool {

namespace {

// What the file at `path` looks like when it is no record manager file at all; empty when it
// cannot be read or starts as a database does.
std::string NotADataFileReason(const std::string& path) {
  InputFile file;
  std::string error;
  if (!file.OpenRegularFile(path, &error)) return {};
  std::string start(kKindSniffBytes, '\0');
  size_t filled = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the buffer is full or
  // a count of 0 marks the end. A 10-byte file may give 6, then 4, then 0, leaving `filled` at 10.
  while (filled < start.size()) {
    const long count = file.Read(start.data() + filled, start.size() - filled, &error);
    // A failed read gives no reason at all, so the caller falls back on the record file's own
    // result and detail.
    if (count < 0) return {};
    if (count == 0) break;
    filled += static_cast<size_t>(count);
  }
  // Cuts off the NUL padding the string was made with, so a short file is judged only by bytes it
  // really holds.
  start.resize(filled);
  return NotADataFileText(start);
}

}  // namespace

void ReportFileError(std::ostream& err, std::string_view command, const std::string& path,
                     RecordFileResult result, const std::string& detail) {
  MessageLine(err, kToolName) << ' ' << command << ": " << path << ": "
                              << RecordFileResultText(result) << ": " << detail;
}

bool OpenForecastData(std::string_view command, const std::string& path, RecordFile* file,
                      std::ostream& err) {
  if (IsStandardStream(path)) {
    MessageLine(err, kToolName) << ' ' << command << ": " << kDataFileNotAStream;
    return false;
  }
  std::string detail;
  // Has to come before the open below, so that a file standard output is writing to is refused
  // unopened.
  if (!DataFileIsNotStandardOutput(path, &detail)) {
    MessageLine(err, kToolName) << ' ' << command << ": " << path << ": " << detail;
    return false;
  }
  RecordFileResult result = file->Open(path, 1000, &detail);
  // Only this result is worth a second look at the file's first bytes. An empty reason falls
  // through to the general report below, which still fails the open since `result` is unchanged.
  if (result == RecordFileResult::kNotRecordFile) {
    if (const std::string reason = NotADataFileReason(path); !reason.empty()) {
      MessageLine(err, kToolName) << ' ' << command << ": " << path << ": " << reason;
      return false;
    }
  }
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, command, path, result, detail);
    return false;
  }
  const RecordFileLayout& layout = file->Layout();
  // The file opened properly as a record file, yet its records may have another shape: one with
  // 128-byte records stops here, before any record is taken for a forecast.
  if (layout != kForecastFileLayout) {
    MessageLine(err, kToolName) << ' ' << command << ": " << path
                                << ": not a forecast file (file_spec gives records of "
                                << layout.record_length << " bytes keyed by " << layout.key_length
                                << " bytes at " << layout.key_offset
                                << "; a forecast file has 96, 12 and 0)";
    return false;
  }
  return true;
}

bool ReadForecastData(const CommandCall& call,
                      const std::function<bool(const StoredRecord&)>& visit) {
  std::string detail;
  const RecordFileResult result = call.DataFile().ForEach(visit, &detail);
  if (result == RecordFileResult::kOk) return true;
  call.Out().flush();  // what was written of the output stands before the error
  ReportFileError(call.Err(), call.Row().name, call.DataFilePath(), result, detail);
  return false;
}

bool IsWholeRecord(const StoredRecord& stored) {
  // The size is compared first, so a 95-byte record fails whatever its key. A 96-byte one still
  // fails when its first 12 bytes differ from the key it is stored under.
  return stored.record.size() == static_cast<size_t>(kForecastRecordLength) &&
         stored.record.substr(0, kTickerKeyLength) == stored.key;
}

bool ReadableRecord(const StoredRecord& stored, ForecastRecord* record) {
  // The conversion runs only after the whole-record test passes, which is what leaves `record`
  // untouched for a damaged one.
  return IsWholeRecord(stored) && RecordFromText(stored.record, record);
}

MessageLine RecordMessage(const CommandCall& call, const std::string& path, int64_t number,
                          std::string_view key) {
  // Path and key are made printable here because a damaged key can hold any byte: 07h in it shows
  // as \x07.
  return MessageLine(call.Err(), call.Prefix() + PrintableText(path) + ": record " +
                                     std::to_string(number) + " (key \"" + PrintableText(key) +
                                     "\")");
}

}  // namespace velt::tool
