// The start and the end of a command that writes a data file's records out (dump,
// export-csv): the output operand opened, standard output or a file that must not be the data
// file the frame opened, then the output finished and put in place with its summary line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/base/command_row.h"
#include "tools/output/output_file.h"

namespace velt::tool {

// Opens operand `operand` as `output`: standard output when it is "-" or not given, else a
// file beside its target, refused where it is the data file. False, with the reason written,
// when it is refused; nothing is made then.
bool OpenRecordsOutput(const CommandCall& call, size_t operand, OutputFile* output);

// Finishes `output` and puts a file in place of its target; then, for a file and unless the
// command was given --quiet, says "N records written to PATH". False, with the reason
// written, when the output could not be finished (a file's old target then stands as it was).
bool FinishRecordsOutput(const CommandCall& call, OutputFile* output, int64_t records);

}  // namespace velt::tool
