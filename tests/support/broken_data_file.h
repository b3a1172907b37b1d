// For tests: a data file that opens but cannot be read to its end. The sample issue's records
// are written as the writer writes any file, then its last leaf page of records is overwritten,
// so that the open and its layout checks pass and reading the records fails after most of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/record_file_maker.h"
#include "tests/support/sample_records.h"

namespace velt::tool {

// False, with `error`, when the file could not be made or has no second leaf page to break.
inline bool MakeDataFileBrokenAtTheEnd(const std::string& path, std::string* error) {
  const std::vector<std::string> records = MakeSampleIssue({300, 4, 5});
  const std::vector<std::string_view> views(records.begin(), records.end());
  if (CreateRecordFile(path, {96, 0, 12}, views, error) != RecordFileResult::kOk) return false;
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  // The header's page size, two bytes big-endian.
  const size_t page = size_t{static_cast<unsigned char>(bytes[16])} * 256 +
                      size_t{static_cast<unsigned char>(bytes[17])};
  if (page == 0) {
    *error = path + ": no page size in the header";
    return false;
  }
  size_t last_leaf = 0;
  for (size_t start = page; start + page <= bytes.size(); start += page) {
    if (bytes[start] == 0x0A) last_leaf = start;  // a leaf page of the records' B-tree
  }
  if (last_leaf <= page) {
    *error = path + ": no leaf page of records past the first";
    return false;
  }
  bytes.replace(last_leaf, page, std::string(page, '\xFF'));
  return WriteWholeFile(path, bytes, error);
}

}  // namespace velt::tool
