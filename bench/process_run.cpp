// RunProcess on fork, execv and wait4.
#include "bench/process_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace velt::bench {

bool OpenReportPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  return true;
}

std::vector<std::string> GoBetweenCommand(const std::string& go_between, int report_fd,
                                          const std::vector<std::string>& argv) {
  std::vector<std::string> command = {go_between, std::to_string(report_fd)};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

bool ReadReport(int fd, int* exit_status, long* peak_kib) {
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return std::sscanf(text.c_str(), "%d %ld", exit_status, peak_kib) == 2;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& stdin_path, bool keep_output,
                         const std::string& go_between) {
  ProcessResult result;
  int report[2] = {-1, -1};
  if (!go_between.empty() && !OpenReportPipe(report)) return result;
  const std::vector<std::string> command =
      go_between.empty() ? argv : GoBetweenCommand(go_between, report[1], argv);
  std::vector<char*> args;
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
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
    execv(args[0], args.data());
    _exit(127);
  }
  if (report[1] >= 0) close(report[1]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  if (report[0] >= 0) {
    int measured_status = -1;
    long peak_kib = 0;
    const bool reported = ReadReport(report[0], &measured_status, &peak_kib);
    close(report[0]);
    if (!reported) return result;
    usage.ru_maxrss = peak_kib;
  }
  const auto end = std::chrono::steady_clock::now();
  result.started = true;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace velt::bench
