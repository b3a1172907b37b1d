// Standard streams by "-", and the refusal of a target that is the input, or of standard
// output that is the data file.
#include "tools/base/input_paths.h"

namespace velt::tool {

bool IsStandardStream(std::string_view path) { return path == "-"; }

std::string InputName(const std::string& path) {
  return IsStandardStream(path) ? std::string("standard input") : path;
}

bool OpenInput(const std::string& path, InputFile* file, std::string* error) {
  return IsStandardStream(path) ? file->OpenStandardInput(error) : file->Open(path, error);
}

// The message starts at "is the same file", without the target's name, so the caller has to put
// that in front; `error` is left untouched on true.
bool TargetIsNotInput(const FileIdentity& input, const std::string& input_path,
                      const std::string& target_path, std::string* error) {
  // The input comes as an identity because "-" gives no path to look up, even when standard input
  // is redirected from the target.
  if (!SameFile(input, IdentityOf(target_path))) return true;
  *error = "is the same file as the input " +
           (IsStandardStream(input_path) ? "(standard input)" : input_path) +
           "; nothing is read or written";
  return false;
}

bool InputIsNotStandardOutput(const FileIdentity& input, const std::string& input_path,
                              std::string* error) {
  // Unlike the other two refusals, this message already begins with the input's name, so a caller
  // that adds it would print it twice.
  if (!SameFile(StandardOutputIdentity(), input)) return true;
  *error =
      InputName(input_path) + ": is the same file as standard output; nothing is read or written";
  return false;
}

bool DataFileIsNotStandardOutput(const std::string& data_path, std::string* error) {
  // Takes a path, not an identity, so it can run before the open.
  if (!SameFile(StandardOutputIdentity(), IdentityOf(data_path))) return true;
  *error = "is the same file as standard output; nothing is read or written";
  return false;
}

}  // namespace velt::tool
