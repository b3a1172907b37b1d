// The shared start and end of the commands that write a data file's records out.
#include "tools/output/records_output.h"

#include <string>

#include "platform/files/write_target.h"
#include "tools/base/message_text.h"

namespace velt::tool {

// Brackets a command's writing of records: the output must open here before the caller streams
// into it, and FinishRecordsOutput then completes it, each writing the reason and returning false
// on failure.
bool OpenRecordsOutput(const CommandCall& call, size_t operand, OutputFile* output) {
  const std::string& data_path = call.DataFilePath();
  std::string error;
  if (!output->Open(call.OperandOr(operand, "-"), call.Out(), IdentityOf(data_path), data_path,
                    &error)) {
    call.Error() << error;
    return false;
  }
  return true;
}

bool FinishRecordsOutput(const CommandCall& call, OutputFile* output, int64_t records) {
  std::string error;
  // The lambda captures error by reference, so the reason Finish sets can still be written after
  // CommitTarget returns.
  if (!call.CommitTarget([&] { return output->Finish(&error); })) {
    call.Error() << error;
    return false;
  }
  if (!output->ToStandardOutput() && !call.Quiet()) {
    call.Summary() << Counted(records, "record") << " written to " << output->Name();
  }
  return true;
}

}  // namespace velt::tool
