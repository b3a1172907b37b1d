// The data tool's command-line conventions: exit codes, the parse of a command's options and
// operands, the counts that options take, and the text file reads and writes of its commands.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_file.h"
#include "platform/write_target.h"

namespace velt::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the input or the file was wrong, or I/O failed
inline constexpr int kExitUsage = 2;    // the command line was wrong

inline constexpr char kToolName[] = "forecast-data";

// One command's arguments after the parse: its operands in order, its options by name
// (without the "--"), and whether help was asked for.
struct ParsedArgs {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;
  bool help = false;
};

// Parses `args`: "--help" or "-h", "--NAME VALUE" or "--NAME=VALUE" for each NAME in
// `valued`, "--NAME" alone for each NAME in `flags` (its value then empty), "--" ending the
// options, and operands ("-" among them). False and `error` on an unknown option, one
// without its value, or a flag given a value.
bool ParseArgs(std::span<const std::string> args, std::span<const std::string_view> valued,
               ParsedArgs* parsed, std::string* error,
               std::span<const std::string_view> flags = {});

// A whole number from `low` to `high` in `text`; false when it is not one.
bool ParseCount(std::string_view text, int64_t low, int64_t high, int64_t* value);

// What a command looks like on the command line, for the parse that every command shares.
struct CommandForm {
  std::string_view name;   // as typed: "load"
  std::string_view usage;  // the usage line shown with a usage error
  std::string_view help;   // the --help text
  size_t min_operands = 0;
  size_t max_operands = 0;                        // SIZE_MAX: no upper limit
  std::string_view operands_named;                // "TEXT and DATAFILE", for "expects ..."
  std::span<const std::string_view> valued = {};  // options that take a value
  std::span<const std::string_view> flags = {};   // options that take none
};

// Parses a command's arguments by its form. True when the command is to run with `parsed`;
// false when it is done already, with `exit_code` set: kExitOk after the help was written to
// `out`, kExitUsage after a usage error was written to `err`.
bool ParseCommand(std::span<const std::string> args, const CommandForm& form, ParsedArgs* parsed,
                  std::ostream& out, std::ostream& err, int* exit_code);

// Writes "forecast-data COMMAND: MESSAGE" and the usage line to `err`; returns kExitUsage.
int UsageError(std::ostream& err, std::string_view command, std::string_view message,
               std::string_view usage);

// "-" as an input names standard input, as an output standard output; a file of that name is
// reached as "./-".
bool IsStandardStream(std::string_view path);
// `path` as messages name it: "standard input" for "-".
std::string InputName(const std::string& path);
// Opens `path`, or standard input for "-", into `file`; false and `error` when it cannot.
bool OpenInput(const std::string& path, InputFile* file, std::string* error);
// The refusal of "-" where a data file is named: a data file is a database read and written
// in place, never through a pipe.
inline constexpr char kDataFileNotAStream[] =
    "a data file cannot be standard input or output (-); name the file (./- for one named -)";

// False, with `error` ("is the same file as the input ..."), when `target_path` names the file
// `input` (opened from `input_path`), through any path, hard link or symlink: a command never
// writes over what it reads. Asked once the input is open, before any of it is read.
bool TargetIsNotInput(const FileIdentity& input, const std::string& input_path,
                      const std::string& target_path, std::string* error);

// What the system says of `error_number` (an errno), or that it gave no reason (0).
std::string SystemErrorText(int error_number);

// The end of a command that wrote to standard output `out`: flushes it and returns
// `exit_code`, or names the failed write with the system's reason on `err` ("cannot write
// standard output: No space left on device") and returns kExitFailure.
int FinishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command,
                         int exit_code);

// The whole file at `path`; false and `error` when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);
// Writes `bytes` as the whole file at `path`; false and `error` on failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace velt::tool
