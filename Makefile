# Commands of the project: make build, make test, make run (see README.md).
# The data file's name begins with '#', so it is always quoted in recipes.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test run clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure

run: build
	mkdir -p $(BUILD_DIR)/sample
	$(BUILD_DIR)/forecast-data sample '$(BUILD_DIR)/sample/issue.txt'
	$(BUILD_DIR)/forecast-data load '$(BUILD_DIR)/sample/issue.txt' '$(BUILD_DIR)/sample/#_930329.OPT'
	cd '$(BUILD_DIR)/sample' && ../veltrocaster

clean:
	rm -rf $(BUILD_DIR)
