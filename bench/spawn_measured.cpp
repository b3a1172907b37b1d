// A go-between for measuring a program's peak memory: the kernel's peak for a child counts
// the memory of the process it was forked from, so the benchmarks (which hold the records in
// memory) start this small program, which forks the measured one and reports its end.
//
// Usage: bench_spawn_measured REPORT_FD PROGRAM [ARGUMENTS...]. Writes "exec NANOSECONDS\n"
// (the monotonic clock just before PROGRAM's exec, from this small process, so that a start
// is timed without the teardown of a large one) and "end STATUS PEAK_KIB\n" to REPORT_FD
// when PROGRAM ends, and exits with PROGRAM's status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  const int report = std::atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    fcntl(report, F_SETFD, FD_CLOEXEC);
    char started[64];
    const long long now = std::chrono::steady_clock::now().time_since_epoch().count();
    const int length = std::snprintf(started, sizeof started, "exec %lld\n", now);
    if (length <= 0 || write(report, started, static_cast<size_t>(length)) != length) _exit(126);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 126;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "end %d %ld\n", code, usage.ru_maxrss);
  if (length > 0 && write(report, line, static_cast<size_t>(length)) < 0) return 126;
  return code;
}
