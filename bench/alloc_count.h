// Counting heap allocations in the benchmark program, to show that a look-up allocates
// nothing: every C++ operator new, and every allocation SQLite makes (through its pluggable
// allocator, installed before SQLite starts).
#pragma once

#include <cstdint>

namespace velt::bench {

// Installs SQLite's counting allocator; call before any other SQLite use. False if refused.
bool InstallSqliteAllocationCounter();

// Allocations (operator new and SQLite's malloc and realloc) since the program started.
uint64_t AllocationCount();

}  // namespace velt::bench
