# Korvel: `make run` builds everything and opens the desktop window;
# `make test` builds and runs every test.

BUILD       ?= build
# One clang tree with AddressSanitizer and UBSan serves both the core's unit
# tests and the fuzz targets (coverage-instrumented throughout), so the core is
# compiled once for the two.
CHECKED_BUILD ?= build-checked
# Seconds of a core each fuzz target has in `make test` (several at once, on
# JOBS cores), and in the longer `make fuzz-soak`, which CI does not run.
FUZZ_SECONDS ?= 30
SOAK_SECONDS ?= 1800
# When set, each soaked target also stops after this many executions.
SOAK_RUNS ?=
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build client help-audio run test test-host test-client client-lint client-unit client-fonts test-server test-browser test-sanitizers checked-build fuzz fuzz-build fuzz-soak bench clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build help-audio
	./scripts/run-desktop.sh $(BUILD)

# The stages of `make test`, in order. Each one's time is printed as it ends,
# and all of them at the end; the first that fails stops the run and fails it.
TEST_STAGES = build test-server test-client test-browser test-sanitizers fuzz test-host

test: help-audio
	@MAKE="$(MAKE)" ./scripts/test-stages.sh $(TEST_STAGES)

test-host:
	node --test src/tests/bridge/bridge_script.test.js
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The client's import boundaries (a feature imports no other feature, no layer
# imports one above it), its unit tests, and those of its build's font step.
# The lint and the font step's tests use one core each: they run beside the
# unit tests, each one's output printed in one piece as it ends.
test-client:
	@$(MAKE) --no-print-directory -j 3 --output-sync=target client-lint client-unit client-fonts

client-lint:
	npm run --silent lint

client-unit:
	npm test --silent

client-fonts:
	npx tsx --test scripts/fonts.test.ts

# The spoken help's recordings, served by the stand-in under /aide-audio. The
# script itself records only capsules whose text changed; the stamp spares even
# its start when no text did.
HELP_AUDIO_STAMP = help-audio/.recorded

help-audio: $(HELP_AUDIO_STAMP)

$(HELP_AUDIO_STAMP): scripts/help-recordings.ts frontend/i18n/help-text.ts frontend/i18n/help-texts.fr.ts frontend/i18n/help-texts.en.ts | deps
	npx tsx scripts/help-recordings.ts
	touch $@

# The client the host embeds, built by the host's build when its sources
# changed: the browser tests use this same build.
client:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target korvel_client

# Headless Chromium against that client and the stand-in server, the test
# files in parallel workers; only the test harness is built here. The help
# tests play the spoken help, so the recordings come first, as for `make test`.
test-browser: client help-audio
	npm run --silent test:browser:built

test-server:
	npm --prefix testing/clinic-server test --silent

# The core's unit tests again under AddressSanitizer and UBSan, in the checked
# tree; the client is already built, so this tree embeds it without rebuilding.
test-sanitizers: checked-build
	ctest --test-dir $(CHECKED_BUILD) --output-on-failure -j $(JOBS)

# Every library is built with coverage so the fuzzer is guided through the
# core, not only through the entry point. Line tables are enough for the
# sanitizers' reports, and much quicker to build than full debug information.
checked-build:
	CXX=clang++ cmake -S . -B $(CHECKED_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DKORVEL_SANITIZE=address,undefined -DKORVEL_FUZZ=ON \
	  -DKORVEL_BUILD_CLIENT=OFF -DKORVEL_BUILD_WINDOW=OFF -DKORVEL_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS_DEBUG=-g1
	cmake --build $(CHECKED_BUILD) -j $(JOBS)

fuzz-build: checked-build

# A run sized for `make test`: FUZZ_SECONDS of a core per target, on JOBS cores.
fuzz: fuzz-build
	./scripts/run-fuzzers.sh $(CHECKED_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The long run, outside CI: SOAK_SECONDS per target, or SOAK_RUNS executions.
fuzz-soak: fuzz-build
	FUZZ_RUNS=$(SOAK_RUNS) ./scripts/run-fuzzers.sh $(CHECKED_BUILD) $(SOAK_SECONDS) $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target korvel_benchmarks
	$(BUILD)/src/bench/korvel_scheme_bench
	./tools/bench/launch_compare.sh $(BUILD)
	npx tsx tools/bench/window_pages.mts $(BUILD)

clean:
	rm -rf $(BUILD) $(CHECKED_BUILD) dist .angular
