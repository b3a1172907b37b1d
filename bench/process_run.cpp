// RunProcess on fork, execv and wait4.
#include "bench/process_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace velt::bench {

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& stdin_path, bool keep_output) {
  ProcessResult result;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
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
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  const auto end = std::chrono::steady_clock::now();
  result.started = true;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace velt::bench
