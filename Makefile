# Thin wrapper over CMake presets. `make run` and `make test` set up
# everything they need on a fresh Debian machine.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# How long `make fuzz` and `make soak` run, in seconds.
SECONDS ?= 300
SOAK_SECONDS ?= 120

FUZZ_BIN := build-fuzz/bin/ondavel-fuzz
# New inputs go to the first folder; the others are read only.
FUZZ_CORPORA := build-fuzz/fuzz-corpus build-fuzz/fuzz-seeds fuzz/corpus

.PHONY: all deps configure build run test test-release test-asan test-fuzz fuzz-build fuzz \
        cross-test soak bench screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

run: build
	./build/bin/ondavel

# One after the other, also under make -j: each suite uses both cores.
test:
	@$(MAKE) --no-print-directory test-release
	@$(MAKE) --no-print-directory cross-test
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-fuzz

test-release: build
	ctest --preset release -j $(JOBS)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --label-exclude e2e

# The program built for i386, AArch64, 32-bit ARM and wasm32 (and for x86-64
# with the portable arithmetic), its tests run under qemu-user or node, and
# its pictures compared byte for byte with this build's; see
# scripts/cross-test. CROSS_TARGETS picks targets (default all).
CROSS_TARGETS ?=
cross-test: build
	@scripts/install-deps test
	JOBS=$(JOBS) scripts/cross-test $(CROSS_TARGETS)

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Replays the seeds and the kept corpus, then fuzzes for 60 seconds.
test-fuzz: fuzz-build
	ctest --preset fuzz

fuzz: fuzz-build
	$(FUZZ_BIN) -max_total_time=$(SECONDS) -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=build-fuzz/fuzz-artifacts/ $(FUZZ_CORPORA)

# Two minutes of random drags, clicks and resizes on the real window under
# Xvfb; see scripts/soak. Not part of `make test`.
soak: build
	scripts/soak $(SOAK_SECONDS)

bench: build
	./build/bin/ondavel-bench

# The README's pictures, drawn by ondavel-render: the window as it opens, and
# after the drags in docs/square-ish.script.
screenshots: build
	./build/bin/ondavel-render --out docs/window.png
	./build/bin/ondavel-render --script docs/square-ish.script --out docs/square-ish.png

clean:
	rm -rf build build-debug build-asan build-fuzz build-cross build-cross-*
