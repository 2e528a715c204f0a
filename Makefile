# Two commands set up a fresh machine: `make run` starts the designer, `make test` runs every test.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: run test deps build test-sanitize fuzz bench clean

deps:
	@tools/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The designer and what it loads while it runs; tests and benchmarks wait for `make test`.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target quilldesk
	@tools/run-designer $(BUILD)

# Every test in a process of its own, and every test binary whole (label "whole"), its tests in
# a random order (the seed is printed, --gtest_random_seed=N repeats it).
test: build
	cd $(BUILD) && GTEST_SHUFFLE=1 ctest --output-on-failure -j $(JOBS) --timeout 600

# The unit test binaries again, each whole and in a random order, under address and
# undefined-behaviour sanitizers (CI runs this too).
test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=ON -DQUILL_BENCHMARKS=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && GTEST_SHUFFLE=1 ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L whole -L unit

# libFuzzer targets, built with clang; each runs for FUZZ_SECONDS.
FUZZ_SECONDS ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQUILL_FUZZ=ON -DQUILL_BENCHMARKS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
