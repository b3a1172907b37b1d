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

.PHONY: all build test test-sanitize browser-deps screenshots fuzz fuzz-run run bench install uninstall package clean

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
test: browser-deps
	@echo "Building everything with the tests in $(BUILD_DIR)/ ..."
	@$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails
# (but the system libraries' own leaks that tests/lsan_suppressions.txt names).
test-sanitize: browser-deps
	@$(CONFIGURE) -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELT_SANITIZE=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(SANITIZE_DIR) -j $(JOBS) --output-on-failure

# The browser tests' own: Node.js, npm and Debian's chromium (apt-get, as root), then the npm
# packages of tests/browser's lock file (playwright-core, axe-core), each installed only when
# missing and said before it starts; where one cannot be had, those tests skip.
BROWSER_DIR = tests/browser
browser-deps:
	@bash $(BROWSER_DIR)/install_deps.sh

# The README's pictures of the web edition (docs/web-index.png, docs/web-abc.png), taken of
# the sample issue's site in chromium.
screenshots: build browser-deps
	VELT_BUILD_DIR=$(BUILD_DIR) node $(BROWSER_DIR)/screenshots.mjs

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

# The benchmarks (Release, in their own folder; data sets cached there): one table on stdout,
# then the web index's clicks and keystrokes in chromium (bench/web_index_bench.mjs). LMDB is a
# comparison of the benchmarks only. BENCH_10M=1 adds the 10,000,000-record set.
BENCH_DIR ?= build-bench
BENCH_ARGS ?=
bench: browser-deps
	@dpkg -s liblmdb-dev >/dev/null 2>&1 || apt-get install -y liblmdb-dev || \
	  (apt-get update && apt-get install -y liblmdb-dev)
	@$(CONFIGURE) -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVELT_BENCH=ON $(CMAKE_FLAGS)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target velt_bench $(PROGRAMS)
	$(BENCH_DIR)/bench/velt_bench $(if $(BENCH_10M),--with-10m) $(BENCH_ARGS)
	@if command -v node >/dev/null 2>&1; then VELT_BUILD_DIR=$(BENCH_DIR) node bench/web_index_bench.mjs; \
	  else echo "Web index in a browser: not measured (node is not installed)"; fi

# Both programs (stripped), their manual pages, the shell completion, the copyright file and
# the changelog under PREFIX (bin/, share/...); DESTDIR is honoured. What it put in place is
# kept in $(BUILD_DIR)/installed-files.txt for make uninstall (make package rewrites CMake's own
# install_manifest.txt with the package's paths, so that one is not used), and the folders it
# made, found by a first install into a scratch folder, in $(BUILD_DIR)/installed-folders.txt
# (added to those of an install not yet undone).
PREFIX ?= /usr/local
INSTALLED = $(BUILD_DIR)/installed-files.txt
INSTALLED_FOLDERS = $(BUILD_DIR)/installed-folders.txt
INSTALL_PROBE = $(abspath $(BUILD_DIR))/install-probe
install: build
	@rm -rf '$(INSTALL_PROBE)'
	@DESTDIR='$(INSTALL_PROBE)' cmake --install $(BUILD_DIR) --prefix '$(PREFIX)' >/dev/null
	@{ cat '$(INSTALLED_FOLDERS)' 2>/dev/null; cd '$(INSTALL_PROBE)' && find . -mindepth 1 -type d | \
	  sed 's|^\.||' | while IFS= read -r folder; do \
	    [ -e "$(DESTDIR)$$folder" ] || echo "$$folder"; done; } | sort -u >'$(INSTALLED_FOLDERS).new'
	@rm -rf '$(INSTALL_PROBE)'
	cmake --install $(BUILD_DIR) --prefix '$(PREFIX)' --strip
	@cp $(BUILD_DIR)/install_manifest.txt '$(INSTALLED)'
	@mv '$(INSTALLED_FOLDERS).new' '$(INSTALLED_FOLDERS)'

# Removes what the last make install from $(BUILD_DIR) put in place (give the same DESTDIR),
# then each folder that install made, deepest first, when that leaves it empty; the folders
# that were there before stay.
uninstall:
	@test -f '$(INSTALLED)' || { echo "make uninstall: no $(INSTALLED): nothing installed from $(BUILD_DIR)/" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  [ -z "$$file" ] || { rm -f -- "$(DESTDIR)$$file" && echo "removed $(DESTDIR)$$file"; }; \
	done <'$(INSTALLED)'
	@[ ! -f '$(INSTALLED_FOLDERS)' ] || sort -r '$(INSTALLED_FOLDERS)' | \
	  while IFS= read -r folder; do \
	    [ -z "$$folder" ] || ! rmdir -- "$(DESTDIR)$$folder" 2>/dev/null || echo "removed $(DESTDIR)$$folder/"; \
	  done
	@rm -f '$(INSTALLED)' '$(INSTALLED_FOLDERS)'

# A Debian package of what install puts in place, under /usr: $(BUILD_DIR)/package/*.deb. Built
# in a folder of its own, where the viewer links the shared SQLite and curses as a distribution's
# programs must (Debian's checker refuses an embedded curses); make build links them in.
PACKAGE_BUILD_DIR ?= $(BUILD_DIR)-package
package:
	@$(CONFIGURE) -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVELT_STATIC_VIEWER=OFF $(CMAKE_FLAGS)
	@cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)
	@mkdir -p $(BUILD_DIR)
	@cd $(PACKAGE_BUILD_DIR) && cpack -G DEB -B $(abspath $(BUILD_DIR))/package >cpack.log 2>&1 || \
	  { cat cpack.log; exit 1; }
	@ls $(BUILD_DIR)/package/*.deb

clean:
	rm -rf $(BUILD_DIR)
