# The two commands of the README:
#   make run   install what is missing, build an optimized tree, start the program
#   make test  install what is missing, build a sanitized tree, run every test
# and, for the figures in bench/README.md:
#   make bench install what the benchmarks need besides (Xvfb, the X
#              libraries), build the benchmarks optimized and run every one to its end
#              (BENCH_FILTER=<part of a name> runs those alone); it fails when
#              any of them failed, and lists them
# and for the fuzz targets under fuzz/ (clang, sanitized, a tree of their own):
#   make fuzz  FUZZ_SECONDS=<n> runs each target for n seconds
# (make test replays each target's seeds and kept cases in its own tree).

GENERATOR := Ninja
TEST_DIR  := build/test
REL_DIR   := build/release
BENCH_DIR := build/bench
FUZZ_DIR  := build/fuzz
# make fuzz runs each target this long; make fuzz-short a few seconds.
FUZZ_SECONDS ?= 300
FUZZ_SHORT   ?= 3
FUZZ_SHORT_JOBS ?= 3
JOBS      ?= $(shell nproc)

.PHONY: all deps bench-deps run test bench build-release build-test build-fuzz fuzz fuzz-short clean

all: build-release

deps:
	@scripts/install-deps

bench-deps:
	@scripts/install-deps bench

$(REL_DIR)/build.ninja:
	cmake -S . -B $(REL_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF

build-release: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) --target kelvandor -j $(JOBS)

run: build-release
	$(REL_DIR)/kelvandor $(ARGS)

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_TESTS=ON

build-test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/build.ninja:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 -DKV_TESTS=OFF -DKV_FUZZ=ON

build-fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)

fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_FILTER)

fuzz-short: build-fuzz
	FUZZ_JOBS=$(FUZZ_SHORT_JOBS) fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SHORT) $(FUZZ_FILTER)

$(BENCH_DIR)/build.ninja:
	cmake -S . -B $(BENCH_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON

bench: bench-deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run.sh $(BENCH_DIR) $(BENCH_FILTER)

clean:
	rm -rf build
