# The two commands of the README, and the benchmarks.
#   make run    builds the service (only the program) and runs it in the foreground with install root stage/
#   make test   builds everything and runs every test
#   make bench  builds and prints the benchmark figures
BUILD_DIR ?= build
STAGE_DIR ?= stage
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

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

clean:
	@rm -rf $(BUILD_DIR)
