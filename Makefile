# Korvel: `make run` builds everything and opens the desktop window;
# `make test` builds and runs every test.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
FUZZ_RUNS   ?= 200000
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-host test-client test-server test-browser test-sanitizers fuzz bench clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run-desktop.sh $(BUILD)

test: build
	$(MAKE) --no-print-directory test-server test-client test-browser test-sanitizers fuzz test-host

test-host:
	node --test src/tests/bridge/bridge_script.test.js
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-client:
	npm test --silent

# Headless Chromium against the built client and the stand-in server.
test-browser:
	npm run --silent test:browser

test-server:
	npm --prefix testing/clinic-server test --silent

# The core's unit tests again under AddressSanitizer and UBSan; the client is
# already built, so this tree embeds it without rebuilding it.
test-sanitizers:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=address,undefined \
	  -DKORVEL_BUILD_CLIENT=OFF -DKORVEL_BUILD_WINDOW=OFF -DKORVEL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Every library is built with coverage so the fuzzer is guided through the
# core, not only through the entry point. New inputs go to a copy of the seeds.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKORVEL_FUZZ=ON -DKORVEL_BUILD_CLIENT=OFF \
	  -DKORVEL_BUILD_WINDOW=OFF -DKORVEL_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target korvel_fuzzers
	set -e; for fuzzer in $(FUZZ_BUILD)/src/fuzz/korvel_fuzz_*; do \
	  name=$${fuzzer##*/korvel_fuzz_}; corpus=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$corpus; \
	  if [ -d src/fuzz/corpus/$$name ]; then cp src/fuzz/corpus/$$name/* $$corpus/; fi; \
	  echo "fuzzing $$name"; \
	  $$fuzzer -runs=$(FUZZ_RUNS) -max_len=4096 $$corpus > $$corpus.log 2>&1 || { tail -n 40 $$corpus.log; exit 1; }; \
	  tail -n 1 $$corpus.log; \
	done

bench: build
	$(BUILD)/src/bench/korvel_scheme_bench
	./tools/bench/launch_compare.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) dist .angular
