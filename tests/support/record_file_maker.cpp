// For tests: a whole record manager file written in one call through the record file writer.
#include "tests/support/record_file_maker.h"

#include "platform/records/record_file_writer.h"

namespace velt {

RecordFileResult CreateRecordFile(const std::string& path, const RecordFileLayout& layout,
                                  std::span<const std::string_view> records, std::string* detail) {
  std::string failure;
  RecordFileWriter writer;
  RecordFileResult result = writer.Begin(path, layout, &failure);
  for (size_t index = 0; index < records.size() && result == RecordFileResult::kOk; ++index) {
    result = writer.Add(records[index], &failure);
    if (result == RecordFileResult::kBadRecord) {
      failure.insert(0, "record " + std::to_string(index + 1) + ": ");
    }
  }
  if (result == RecordFileResult::kOk) result = writer.Commit(&failure);
  if (result != RecordFileResult::kOk && detail != nullptr) *detail = failure;
  return result;  // the writer, going, removes a temporary that is left
}

}  // namespace velt
