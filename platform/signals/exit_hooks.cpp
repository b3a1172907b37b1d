// The exit hooks and the real end of the process.
#include "platform/signals/exit_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace velt {

void ExitHooks::Install(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }

void ExitHooks::RunAll() {
  while (!hooks_.empty()) {
    std::function<void()> hook = std::move(hooks_.back());
    hooks_.pop_back();
    if (hook) hook();
  }
}

void ExitHooks::End(int code) {
  RunAll();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace velt
