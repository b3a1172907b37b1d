// The data tool's argument parse, counts, usage errors and whole-file reads and writes.
#include "tools/tool_args.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velt::tool {

// Holds the command-line rules and the whole-file reads and writes that commands share.
// ParseCommand runs ParseArgs first, then answers help, then counts operands, so help needs no
// operands but a bad option still wins over it. Most helpers report failure as false with a text
// in `error`, and leave the printing and the exit code to their caller.
bool ParseArgs(std::span<const std::string> args, std::span<const std::string_view> valued,
               ParsedArgs* parsed, std::string* error, std::span<const std::string_view> flags) {
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The size test makes "-" and an empty word operands. After "--" every word is one, even
    // "--help".
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed->help = true;
      continue;
    }
    // Of the single-dash words only "-h" is known, so an operand such as "-5" has to follow "--".
    if (arg.rfind("--", 0) != 0) {
      *error = "unknown option " + arg;
      return false;
    }
    const size_t equals = arg.find('=');
    // For "--weeks=4" the sign is at 7, so 5 characters from position 2 give "weeks".
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      if (equals != std::string::npos) {
        *error = "option --" + name + " takes no value";
        return false;
      }
      parsed->options[name] = "";
      continue;
    }
    if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
      *error = "unknown option --" + name;
      return false;
    }
    if (equals != std::string::npos) {
      // An option given twice keeps its last value.
      parsed->options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like: "--tickers --quiet" makes "--quiet" the
      // value, and the increment keeps it from being parsed again.
      parsed->options[name] = args[++i];
    } else {
      *error = "option --" + name + " needs a value";
      return false;
    }
  }
  return true;
}

bool ParseCount(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  int64_t number = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" fail; "5x" stops before
  // the end, and a number too large for int64_t sets the code. `value` is written only on success.
  const auto [stop, code] = std::from_chars(text.data(), end, number);
  if (text.empty() || code != std::errc() || stop != end || number < low || number > high) {
    return false;
  }
  *value = number;
  return true;
}

int UsageError(std::ostream& err, std::string_view command, std::string_view message,
               std::string_view usage) {
  err << kToolName;
  if (!command.empty()) err << ' ' << command;
  err << ": " << message << "\nusage: " << usage << '\n';
  return kExitUsage;
}

bool ParseCommand(std::span<const std::string> args, const CommandForm& form, ParsedArgs* parsed,
                  std::ostream& out, std::ostream& err, int* exit_code) {
  std::string error;
  if (!ParseArgs(args, form.valued, parsed, &error, form.flags)) {
    *exit_code = UsageError(err, form.name, error, form.usage);
    return false;
  }
  if (parsed->help) {
    out << form.help;
    *exit_code = kExitOk;
    return false;
  }
  const size_t count = parsed->operands.size();
  if (count < form.min_operands || count > form.max_operands) {
    *exit_code =
        UsageError(err, form.name, "expects " + std::string(form.operands_named), form.usage);
    return false;
  }
  return true;
}

bool IsStandardStream(std::string_view path) { return path == "-"; }

std::string InputName(const std::string& path) {
  return IsStandardStream(path) ? std::string("standard input") : path;
}

bool OpenInput(const std::string& path, InputFile* file, std::string* error) {
  return IsStandardStream(path) ? file->OpenStandardInput(error) : file->Open(path, error);
}

bool TargetIsNotInput(const FileIdentity& input, const std::string& input_path,
                      const std::string& target_path, std::string* error) {
  if (!SameFile(input, IdentityOf(target_path))) return true;
  *error = "is the same file as the input " +
           (IsStandardStream(input_path) ? "(standard input)" : input_path) +
           "; nothing is read or written";
  return false;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  // Cleared so that the message cannot quote the reason of some earlier failure.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // Only the input stream is tested: inserting an empty file sets the fail bit on `content`, and
  // an empty file is still a good read.
  if (in.bad()) {
    *error = "cannot read " + path + ": " + SystemErrorText(errno);
    return false;
  }
  *bytes = std::move(content).str();
  return true;
}

std::string SystemErrorText(int error_number) {
  return error_number != 0 ? std::string(std::strerror(error_number))
                           : std::string("the system gave no reason");
}

// A failed write replaces whatever `exit_code` the command had reached.
int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code) {
  // A write that failed before left its errno; a flush that fails now sets its own.
  if (out) errno = 0;
  out.flush();
  if (out) return exit_code;
  err << kToolName << ' ' << command << ": cannot write standard output: " << SystemErrorText(errno)
      << '\n';
  return kExitFailure;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  errno = 0;
  // Opening truncates, so the old content is gone even if the write then fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test because buffered bytes may reach the file only now; left to the
  // destructor, that failure would go unseen.
  out.close();
  if (!out) {
    *error = "cannot write " + path + ": " + SystemErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace velt::tool
