# Front door of the build: every target configures what it needs on a fresh machine.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD := build
SANITIZE_BUILD := build-sanitize

.PHONY: all build test perft perft-suite bench test-sanitize cross cross-test clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

perft: build
	./$(BUILD)/vomtarn perft

perft-suite: build
	./$(BUILD)/board_tests --gtest_also_run_disabled_tests --gtest_filter='*DeepPerftSuite*'

bench: build
	./$(BUILD)/vomtarn bench

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVOMTARN_SANITIZE=ON

test-sanitize: $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	VOMTARN_SANITIZED=1 ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

cross:
	bash tools/cross.sh build

cross-test:
	bash tools/cross.sh test

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-arm build-win32
