# The two commands of the README, and the benchmarks.
#   make run    builds the service (only the program) and runs it in the foreground with install root stage/
#   make test   builds everything and runs every test
#   make bench  builds and prints the benchmark figures
#   make fuzz   builds the fuzz targets with clang and the sanitizers (folder build-fuzz) and replays their
#               seeds and kept inputs once (fuzz/README.md)
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
STAGE_DIR ?= stage
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  CCACHE_BASEDIR=$(CURDIR) cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@CCACHE_BASEDIR=$(CURDIR) cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@CCACHE_BASEDIR=$(CURDIR) cmake --build $(BUILD_DIR) -j $(JOBS) --target TarnPreFetchListener
	@scripts/stage.sh $(BUILD_DIR) $(STAGE_DIR)
	@exec $(STAGE_DIR)/bin/TarnPreFetchListener

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@CCACHE_BASEDIR=$(CURDIR) cmake --build $(BUILD_DIR) --target bench

fuzz: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CCACHE_BASEDIR=$(CURDIR) cmake -S . -B $(FUZZ_DIR) -G Ninja -DTARN_FUZZ=ON -DTARN_BUILD_TESTS=OFF \
	    -DTARN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi
	@CCACHE_BASEDIR=$(CURDIR) cmake --build $(FUZZ_DIR) -j $(JOBS)
	@ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS) --timeout 1800

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)
