// How the data tool's commands name what they read: "-" is standard input (or, as an output,
// standard output), a data file is never a stream, and a command never writes over the file
// it reads, through whatever path, link or redirection names it.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/input_file.h"
#include "platform/files/write_target.h"

namespace velt::tool {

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

// False, with `error` ("INPUT: is the same file as standard output; ..."), when the process's
// standard output writes to the input `input` (opened from `input_path`), as `>> INPUT` makes
// it: the command's summary would be written into the text it reads. Asked once the input is
// open, before any of it is read.
bool InputIsNotStandardOutput(const FileIdentity& input, const std::string& input_path,
                              std::string* error);

// False, with `error` ("is the same file as standard output; ..."), when the process's standard
// output writes to the data file `data_path` (`>> DATAFILE`): a reading command would write
// its output into the file it reads. Asked before the file is opened.
bool DataFileIsNotStandardOutput(const std::string& data_path, std::string* error);

}  // namespace velt::tool
