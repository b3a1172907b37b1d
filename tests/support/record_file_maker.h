// For tests: a whole record manager file written in one call, through the writer the data
// tool uses (platform/records/record_file_writer.h), so a test can make the file its case
// needs in one line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/records/record_file.h"

namespace velt {

// Writes a new file at `path` holding `records` (each layout.record_length bytes, keys
// distinct) through a RecordFileWriter; `detail` (may be null) says what failed, naming the
// record by its number from 1. On failure `path` is left as it was and the temporary removed.
RecordFileResult CreateRecordFile(const std::string& path, const RecordFileLayout& layout,
                                  std::span<const std::string_view> records, std::string* detail);

}  // namespace velt
