// RunProcess on fork, execv and wait4, and the go-between's report.
#include "bench/process_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace velt::bench {

// The write end stays open across exec because the go-between receives its number as an argument
// and writes to it after execv. The read end is closed on exec so that the started program doesn't
// hold it.
bool OpenReportPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  return true;
}

// The order is the go-between, the descriptor in decimal, then the program with its own arguments:
// descriptor 5 and {"/bin/x", "a"} give {go_between, "5", "/bin/x", "a"}.
std::vector<std::string> GoBetweenCommand(const std::string& go_between, int report_fd,
                                          const std::vector<std::string>& argv) {
  std::vector<std::string> command = {go_between, std::to_string(report_fd)};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

bool ReadExecTime(int fd, std::chrono::steady_clock::time_point* exec_time) {
  std::string line;
  // Reads one byte at a time so that nothing after the line end is consumed; those bytes belong to
  // ReadReport on the same descriptor.
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  long long nanoseconds = 0;
  if (std::sscanf(line.c_str(), "exec %lld", &nanoseconds) != 1) return false;
  *exec_time = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
  return true;
}

// Call it after ReadExecTime, or the text would begin with the "exec" line and match nothing. It
// reads to the end of file, which comes only when every copy of the write end is closed. "end 0
// 2048" gives status 0 and 2048 KiB.
bool ReadReport(int fd, int* exit_status, long* peak_kib) {
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return std::sscanf(text.c_str(), "end %d %ld", exit_status, peak_kib) == 2;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& stdin_path, bool keep_output,
                         const std::string& go_between) {
  ProcessResult result;
  int report[2] = {-1, -1};
  if (!go_between.empty() && !OpenReportPipe(report)) return result;
  const std::vector<std::string> command =
      go_between.empty() ? argv : GoBetweenCommand(go_between, report[1], argv);
  // These pointers refer to the strings in `command`, which must stay unchanged until execv; the
  // null pointer marks the end of the list.
  std::vector<char*> args;
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Timed from the child's exec (its clock sent just before), not from the fork.
  int clock[2] = {-1, -1};
  if (pipe2(clock, O_CLOEXEC) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    // Exits with 126 happen before the time is sent, so the parent reads nothing and leaves
    // `started` false; 127 means that execv itself returned.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    if (!stdin_path.empty()) {
      int in = open(stdin_path.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
      close(in);
    }
    if (!keep_output) {
      int out = open("/dev/null", O_WRONLY);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
      }
    }
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (write(clock[1], &now, sizeof now) != sizeof now) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its own write ends before it reads: while it held them, a child that died
  // early would leave the reads below waiting forever.
  if (report[1] >= 0) close(report[1]);
  close(clock[1]);
  int64_t exec_time = 0;
  bool timed = pid > 0 && read(clock[0], &exec_time, sizeof exec_time) == sizeof exec_time;
  close(clock[0]);
  if (pid < 0) return result;
  std::chrono::steady_clock::time_point start{std::chrono::steady_clock::duration(exec_time)};
  if (report[0] >= 0) timed = ReadExecTime(report[0], &start);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  // Taken straight after the wait, so that reading the report doesn't count as running time.
  const auto end = std::chrono::steady_clock::now();
  if (report[0] >= 0) {
    int measured_status = -1;
    long peak_kib = 0;
    const bool reported = ReadReport(report[0], &measured_status, &peak_kib);
    close(report[0]);
    if (!reported) return result;
    usage.ru_maxrss = peak_kib;
  }
  if (!timed) return result;
  result.started = true;
  // A program killed by signal 9 gives 137.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace velt::bench
