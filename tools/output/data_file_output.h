// The start and the end of a command that builds a data file from an input it reads (load,
// import-csv): the target checked against the input and the new file begun beside it, then
// the new file put in place and the summary line; each failure named on standard error in the
// one form "forecast-data COMMAND: DATAFILE: why".
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/write_target.h"
#include "platform/records/record_file_writer.h"
#include "tools/base/command_row.h"

namespace velt::tool {

// Begins `writer` on `data_path` for a forecast file, once `data_path` is known not to be the
// input (`input`, opened from `input_path`). False, with the reason written, when it is the
// input or the new file cannot be begun; nothing is made then.
bool BeginDataFile(const CommandCall& call, const FileIdentity& input,
                   const std::string& input_path, const std::string& data_path,
                   RecordFileWriter* writer);

// Puts the file `writer` made in place of `data_path` and, unless the command was given
// --quiet, says "N records written to DATAFILE". kExitOk, or kExitFailure with the reason
// written (the old file then stands as it was).
int CommitDataFile(const CommandCall& call, RecordFileWriter* writer, const std::string& data_path,
                   int64_t records);

}  // namespace velt::tool
