# Commands of the project: make build, make test, make run (see README.md).
# The data file's name begins with '#', so it is always quoted in recipes.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Short output: one line a build step, no make directory chatter, only CMake's warnings.
MAKEFLAGS += --no-print-directory
CONFIGURE = cmake --log-level=WARNING -S .
PROGRAMS = veltrocaster forecast-data

.PHONY: all build test test-sanitize fuzz fuzz-run run bench install package clean

SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30

all: build

# The two programs only: the compiler, CMake, ncursesw and SQLite are all they need.
build:
	@echo "Building the viewer and the data tool in $(BUILD_DIR)/ ..."
	@$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

# Everything, tests included (they need GoogleTest, tmux and the tools the README lists).
test:
	@echo "Building everything with the tests in $(BUILD_DIR)/ ..."
	@$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails
# (but the system libraries' own leaks that tests/lsan_suppressions.txt names).
test-sanitize:
	@$(CONFIGURE) -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELT_SANITIZE=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(SANITIZE_DIR) -j $(JOBS) --output-on-failure

# The libFuzzer targets (clang), and a bounded run of each on its committed seed corpus.
fuzz:
	@CXX=clang++ $(CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELT_FUZZ=ON
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

fuzz-run: fuzz
	bash tests/fuzz/run_all.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

run: build
	mkdir -p $(BUILD_DIR)/sample
	$(BUILD_DIR)/forecast-data sample '$(BUILD_DIR)/sample/issue.txt'
	$(BUILD_DIR)/forecast-data load '$(BUILD_DIR)/sample/issue.txt' '$(BUILD_DIR)/sample/#_930329.OPT'
	cd '$(BUILD_DIR)/sample' && ../veltrocaster

# The benchmarks (Release, in their own folder; data sets cached there): one table on stdout.
# LMDB is a comparison of the benchmarks only. BENCH_10M=1 adds the 10,000,000-record set.
BENCH_DIR ?= build-bench
BENCH_ARGS ?=
bench:
	@dpkg -s liblmdb-dev >/dev/null 2>&1 || apt-get install -y liblmdb-dev || \
	  (apt-get update && apt-get install -y liblmdb-dev)
	@$(CONFIGURE) -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVELT_BENCH=ON $(CMAKE_FLAGS)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target velt_bench $(PROGRAMS)
	$(BENCH_DIR)/bench/velt_bench $(if $(BENCH_10M),--with-10m) $(BENCH_ARGS)

# Both programs (stripped), their manual pages and the shell completion under PREFIX (bin/,
# share/...); DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix '$(PREFIX)' --strip

# A Debian package of what install puts in place, under /usr: $(BUILD_DIR)/package/*.deb.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB -B package >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD_DIR)/package/*.deb

clean:
	rm -rf $(BUILD_DIR)
