# Front door of the build: every target installs and configures what it needs on a fresh machine.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD := build
SANITIZE_BUILD := build-sanitize

.PHONY: all build build-tests test perft perft-suite bench test-sanitize cross cross-test clean

all: build

# The engine alone needs CMake and a C++ compiler; the tests also need GoogleTest.
build:
	bash tools/setup.sh engine
	bash tools/configure.sh $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Configured again so that a GoogleTest installed since the last configuration is found.
build-tests:
	bash tools/setup.sh tests
	bash tools/configure.sh --again $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: build-tests
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

perft: build
	./$(BUILD)/vomtarn perft

perft-suite: build-tests
	./$(BUILD)/tests/board_tests --gtest_also_run_disabled_tests --gtest_filter='*DeepPerftSuite*'

bench: build
	./$(BUILD)/vomtarn bench

test-sanitize:
	bash tools/setup.sh tests
	bash tools/configure.sh --again $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVOMTARN_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	VOMTARN_SANITIZED=1 ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

cross:
	bash tools/cross.sh build

cross-test:
	bash tools/cross.sh test

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-arm build-win32
