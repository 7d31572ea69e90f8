# Thin wrapper over CMake presets. `make run` and `make test` set up
# everything they need on a fresh Debian machine.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test test-release test-asan bench screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

run: build
	./build/bin/ondavel

test: test-release test-asan

test-release: build
	ctest --preset release -j $(JOBS)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --label-exclude e2e

bench: build
	./build/bin/ondavel-bench

# The README's pictures, drawn by ondavel-render: the window as it opens, and
# after the drags in docs/square-ish.script.
screenshots: build
	./build/bin/ondavel-render --out docs/window.png
	./build/bin/ondavel-render --script docs/square-ish.script --out docs/square-ish.png

clean:
	rm -rf build build-debug build-asan
