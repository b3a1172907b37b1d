// The reading commands' open of a forecast data file.
#include "tools/input/data_file_reader.h"

#include "platform/input_file.h"
#include "tools/formats/file_kind.h"
#include "tools/formats/text_records.h"
#include "tools/frame/exit_codes.h"
#include "tools/input/input_paths.h"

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
  while (filled < start.size()) {
    const long count = file.Read(start.data() + filled, start.size() - filled, &error);
    if (count < 0) return {};
    if (count == 0) break;
    filled += static_cast<size_t>(count);
  }
  start.resize(filled);
  return NotADataFileText(start);
}

}  // namespace

void ReportFileError(std::ostream& err, std::string_view command, const std::string& path,
                     RecordFileResult result, const std::string& detail) {
  err << kToolName << ' ' << command << ": " << path << ": " << RecordFileResultText(result) << ": "
      << detail << '\n';
}

bool OpenForecastData(std::string_view command, const std::string& path, RecordFile* file,
                      std::ostream& err) {
  if (IsStandardStream(path)) {
    err << kToolName << ' ' << command << ": " << kDataFileNotAStream << '\n';
    return false;
  }
  std::string detail;
  RecordFileResult result = file->Open(path, 1000, &detail);
  if (result == RecordFileResult::kNotRecordFile) {
    if (const std::string reason = NotADataFileReason(path); !reason.empty()) {
      err << kToolName << ' ' << command << ": " << path << ": " << reason << '\n';
      return false;
    }
  }
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, command, path, result, detail);
    return false;
  }
  const RecordFileLayout& layout = file->Layout();
  if (layout != kForecastFileLayout) {
    err << kToolName << ' ' << command << ": " << path
        << ": not a forecast file (file_spec gives records of " << layout.record_length
        << " bytes keyed by " << layout.key_length << " bytes at " << layout.key_offset
        << "; a forecast file has 96, 12 and 0)\n";
    return false;
  }
  return true;
}

}  // namespace velt::tool
