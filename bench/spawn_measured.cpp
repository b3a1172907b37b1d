// A go-between for measuring a program's peak memory: the kernel's peak for a child counts
// the memory of the process it was forked from, so the benchmarks (which hold the records in
// memory) start this small program, which forks the measured one and reports its end.
//
// Usage: bench_spawn_measured REPORT_FD PROGRAM [ARGUMENTS...]. Writes "STATUS PEAK_KIB\n"
// to REPORT_FD when PROGRAM ends, and exits with PROGRAM's status.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  const int report = std::atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    close(report);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 126;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%d %ld\n", code, usage.ru_maxrss);
  if (length > 0 && write(report, line, static_cast<size_t>(length)) < 0) return 126;
  return code;
}
