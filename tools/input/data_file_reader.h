// Reading a forecast data file for the data tool's reading commands (check, dump, export-csv,
// stats, history, accuracy): the open with its layout checked, one pass over the records, what
// makes a stored record whole, and their message lines "forecast-data COMMAND: PATH: ...".
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/records/record_file.h"
#include "store/forecast_record.h"
#include "tools/base/command_row.h"
#include "tools/base/message_text.h"

namespace velt::tool {

// Opens `path` read-only and checks that its layout is a forecast file's; false, with the
// reason written to `err`, when it is not, and before anything is opened when standard output
// writes to that very file (DataFileIsNotStandardOutput).
bool OpenForecastData(std::string_view command, const std::string& path, RecordFile* file,
                      std::ostream& err);

// Writes the message line "forecast-data COMMAND: PATH: RESULT: DETAIL".
void ReportFileError(std::ostream& err, std::string_view command, const std::string& path,
                     RecordFileResult result, const std::string& detail);

// The command's one pass over the data file the frame opened for it (CommandCall::DataFile):
// hands `visit` each stored record in key order (false from `visit` ends the pass early, and
// that is no failure). False, with the error line written after what the command wrote to
// standard output so far, when the file cannot be read to the end.
bool ReadForecastData(const CommandCall& call,
                      const std::function<bool(const StoredRecord&)>& visit);

// Whether a stored record is whole: 96 bytes, stored under its own first 12 as the key.
bool IsWholeRecord(const StoredRecord& stored);

// The record as the viewer reads it into `record`; false, and `record` as it was, when it is
// not whole (the viewer cannot read it either).
bool ReadableRecord(const StoredRecord& stored, ForecastRecord* record);

// A message line about record `number` (from 1, in key order) of `path`: "forecast-data
// COMMAND: PATH: record N (key "KEY")", the rest written into it.
MessageLine RecordMessage(const CommandCall& call, const std::string& path, int64_t number,
                          std::string_view key);

}  // namespace velt::tool
