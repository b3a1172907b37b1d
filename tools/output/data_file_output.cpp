// The shared start of the commands that build a data file.
#include "tools/output/data_file_output.h"

#include "tools/base/input_paths.h"
#include "tools/base/message_text.h"
#include "tools/formats/text_records.h"

namespace velt::tool {

bool BeginDataFile(const CommandCall& call, const FileIdentity& input,
                   const std::string& input_path, const std::string& data_path,
                   RecordFileWriter* writer) {
  std::string error;
  // The order matters: `Begin` runs only once the target is known not to be the input. Both put
  // their reason in `error`, so one message serves either failure.
  if (!TargetIsNotInput(input, input_path, data_path, &error) ||
      writer->Begin(data_path, kForecastFileLayout, &error) != RecordFileResult::kOk) {
    call.Error() << data_path << ": " << error;
    return false;
  }
  return true;
}

int CommitDataFile(const CommandCall& call, RecordFileWriter* writer, const std::string& data_path,
                   int64_t records) {
  std::string error;
  if (!call.CommitTarget([&] { return writer->Commit(&error) == RecordFileResult::kOk; })) {
    call.Error() << data_path << ": " << error;
    return kExitFailure;
  }
  // Reached only after the commit succeeded, so the summary never announces a file that was not
  // put in place. Quiet drops this line alone; the failure message above is written regardless.
  if (!call.Quiet()) {
    call.Summary() << Counted(records, "record") << " written to " << data_path;
  }
  return kExitOk;
}

}  // namespace velt::tool
