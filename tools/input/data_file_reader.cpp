// The reading commands' open of a forecast data file.
#include "tools/input/data_file_reader.h"

#include "tools/formats/text_records.h"
#include "tools/frame/exit_codes.h"
#include "tools/input/input_paths.h"
#include "tools/output/message_text.h"

namespace velt::tool {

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
  RecordFileResult result = file->Open(path, 1000, &detail);
  if (result != RecordFileResult::kOk) {
    ReportFileError(err, command, path, result, detail);
    return false;
  }
  const RecordFileLayout& layout = file->Layout();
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

}  // namespace velt::tool
