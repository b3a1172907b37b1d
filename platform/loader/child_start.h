// The start of a program the process host runs: posix_spawn of the name exactly as given,
// in a process group of its own with default signal handling, its output into a pipe and
// its input from /dev/null, and the terminal's foreground handed to it and taken back.
#pragma once

#include <sys/types.h>

#include <string>

namespace velt {

// The terminal whose foreground a program that runs gets: this program's controlling
// terminal while this program's process group is its foreground, else -1.
int ForegroundTerminal();

// Makes this program's process group the foreground of `fd` again. It is a background group
// until then, so SIGTTOU is held off for the call.
void TakeForegroundBack(int fd);

// Starts `path` with `argv` and environ: standard output and error into `write_fd`, standard
// input from /dev/null, every signal's handling the default and none blocked, in a process
// group of its own, given the foreground of terminal `tty` when that is not -1. Returns 0
// with the child's id in `pid`, else the error number (a failed exec included).
int StartChild(const std::string& path, char* const* argv, int write_fd, int tty, pid_t* pid);

}  // namespace velt
