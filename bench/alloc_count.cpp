// The allocation counters: a replacement of the global operator new, and SQLite's allocator
// methods wrapped. The counts are the only state here; the benchmark program is one thread.
#include "bench/alloc_count.h"

#include <sqlite3.h>

#include <cstdlib>
#include <new>

namespace velt::bench {

namespace {

uint64_t allocations = 0;
sqlite3_mem_methods sqlite_default{};

void* CountedMalloc(int size) {
  ++allocations;
  return sqlite_default.xMalloc(size);
}

void* CountedRealloc(void* memory, int size) {
  ++allocations;
  return sqlite_default.xRealloc(memory, size);
}

}  // namespace

bool InstallSqliteAllocationCounter() {
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &sqlite_default) != SQLITE_OK) return false;
  sqlite3_mem_methods counted = sqlite_default;
  counted.xMalloc = CountedMalloc;
  counted.xRealloc = CountedRealloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
}

uint64_t AllocationCount() { return allocations; }

void CountAllocation() { ++allocations; }

}  // namespace velt::bench

void* operator new(size_t size) {
  velt::bench::CountAllocation();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
