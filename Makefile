# Thin wrapper over CMake presets. `make run` and `make test` set up
# everything they need on a fresh Debian machine.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# How long `make fuzz` and `make soak` run, in seconds.
FUZZ_SECONDS ?= 300
SOAK_SECONDS ?= 120

FUZZ_BIN := build-fuzz/bin/ondavel-fuzz
# New inputs go to the first folder; the others are read only.
FUZZ_CORPORA := build-fuzz/fuzz-corpus build-fuzz/fuzz-seeds fuzz/corpus

.PHONY: all deps configure build build-portable run check test test-release test-asan test-fuzz \
        fuzz-build fuzz fuzz-arithmetic fuzz-coverage cross-test soak bench bench-web sweep pictures \
        screenshots install package dist icons web windows clean

all: build

# Each target installs what it needs (scripts/install-deps names the levels):
# `make build` and `make run` only what the two programs need, `make test`
# the test tools as well. `make test` installs everything once and runs its
# parts with INSTALL_DEPS=: so that they skip their own set-up; run alone,
# each part installs what it needs.
INSTALL_DEPS := scripts/install-deps

deps:
	@$(INSTALL_DEPS) build

# The release build: the programs always; the tests and benchmarks when
# GoogleTest and Google Benchmark are installed.
configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build --preset release -j $(JOBS)

# The same program with the software extended arithmetic in place of the x87.
build-portable: deps
	@cmake --preset portable >/dev/null
	@cmake --build --preset portable -j $(JOBS)

run: build
	./build/bin/ondavel

# The program in a browser: build-web/ondavel.html, one file that opens from
# disk, and the same as separate files for a web server in build-web/site/;
# beside them the same packed for course platforms (a SCORM 1.2 package and
# an IMS Common Cartridge).
web:
	@$(INSTALL_DEPS) web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# The Windows programs, cross-built with mingw-w64 (preset windows), in
# build-windows/: ondavel.exe, ondavel-render.exe, the installer
# ondavel-<version>-windows-x64-setup.exe and the zip beside it.
windows:
	@$(INSTALL_DEPS) windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# The quick check between edits: the release build's unit and renderer
# tests, without the suites that need a display, a browser, packaging tools,
# valgrind or another platform (their ctest labels below); a few minutes.
# `make test` is the full proof.
CHECK_EXCLUDES := e2e hidpi wayland web package dist valgrind windows
empty :=
space := $(empty) $(empty)
check:
	@$(INSTALL_DEPS) check
	@$(MAKE) --no-print-directory INSTALL_DEPS=: build
	ctest --preset release -j $(JOBS) --label-exclude '$(subst $(space),|,$(CHECK_EXCLUDES))'

# One after the other, also under make -j: each suite uses both cores.
test:
	@$(INSTALL_DEPS) test
	@$(MAKE) --no-print-directory INSTALL_DEPS=: test-release
	@$(MAKE) --no-print-directory INSTALL_DEPS=: cross-test
	@$(MAKE) --no-print-directory INSTALL_DEPS=: test-asan
	@$(MAKE) --no-print-directory INSTALL_DEPS=: test-fuzz

# The browser tests (label web) compare the page with ondavel-render; the
# Windows tests (label windows) run what make windows built under wine; the
# release's files (label dist) are what make dist made.
test-release: build web windows
	@$(INSTALL_DEPS) test
	@$(MAKE) --no-print-directory INSTALL_DEPS=: dist
	ctest --preset release -j $(JOBS)

test-asan:
	@$(INSTALL_DEPS) test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --label-exclude 'e2e|web|windows'

# The program built for i386, AArch64, 32-bit ARM, wasm32 and Windows x64
# (and for x86-64 with the portable arithmetic), its tests run under
# qemu-user, node or wine, and
# its pictures compared byte for byte with this build's; see
# scripts/cross-test. CROSS_TARGETS picks targets (default all).
CROSS_TARGETS ?=
cross-test: build
	@$(INSTALL_DEPS) test
	JOBS=$(JOBS) scripts/cross-test $(CROSS_TARGETS)

fuzz-build:
	@$(INSTALL_DEPS) fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Replays the seeds and the kept corpora, then fuzzes the window for 60
# seconds and the arithmetic for 30.
test-fuzz: fuzz-build
	ctest --preset fuzz

fuzz: fuzz-build
	$(FUZZ_BIN) -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=build-fuzz/fuzz-artifacts/ $(FUZZ_CORPORA)

# The software arithmetic, its sine and the fast rows against the x87.
fuzz-arithmetic: fuzz-build
	build-fuzz/bin/ondavel-fuzz-arithmetic -max_total_time=$(FUZZ_SECONDS) -timeout=30 \
	  -print_final_stats=1 -artifact_prefix=build-fuzz/fuzz-artifacts/ \
	  build-fuzz/fuzz-arithmetic-corpus fuzz/arithmetic-corpus

# What the seeds and the kept corpora of both fuzz targets reach, in a build
# with clang's source-based coverage: an HTML report in
# build-fuzz-coverage/coverage/ and one line of lines and branches reached
# for each of model/, views/, app/ and platform/ (docs/fuzzing.md).
fuzz-coverage:
	@$(INSTALL_DEPS) fuzz-coverage
	@cmake --preset fuzz-coverage >/dev/null
	@cmake --build --preset fuzz-coverage -j $(JOBS)
	fuzz/coverage_report.sh build-fuzz-coverage

# Two minutes of random drags, clicks and resizes on the real window under
# Xvfb; see scripts/soak. Not part of `make test`.
soak: build
	@$(INSTALL_DEPS) soak
	scripts/soak $(SOAK_SECONDS)

# All the benchmarks of the default build, then its paints side by side with
# those of the software-arithmetic build.
bench:
	@$(INSTALL_DEPS) bench
	@$(MAKE) --no-print-directory build build-portable
	./build/bin/ondavel-bench
	bench/portable_vs_default.sh

# The paint benchmarks in headless Chromium beside the native build's, the
# first frame after navigation and the page's size (docs/performance.md).
bench-web:
	@$(INSTALL_DEPS) bench browser
	@$(MAKE) --no-print-directory INSTALL_DEPS=: build web
	@cmake --build --preset web -j $(JOBS) --target ondavel-web-bench
	node bench/web/run.mjs

# The fast and the software rows against the x87's over large generated sets
# (about 10^9 rows per path at the default scale; several minutes on two
# cores). Not part of `make test`.
SWEEP_SCALE ?= 4
sweep: build
	./build/bin/ondavel-sweep --scale $(SWEEP_SCALE)

# The pictures in docs/, as docs/pictures.list names them: `make pictures`
# those ondavel-render draws from their scripts (the README's and the
# guide's), `make screenshots` those and the browser build as headless
# Chromium shows it. The test docs_pictures_test redraws the first kind from
# the same list and compares.
DRAW_PICTURES = sed -e 's/\#.*//' docs/pictures.list | while read -r picture drawer script options; do \
	  case "$$drawer" in \
	    render) echo "docs/$$picture"; \
	      ./build/bin/ondavel-render --script "docs/$$script" $$options --out "docs/$$picture" || exit 1 ;; \
	    chromium) [ "$(1)" = all ] || continue; echo "docs/$$picture"; \
	      node tools/web/page_screenshot.mjs "docs/$$script" "docs/$$picture" || exit 1 ;; \
	  esac; \
	done
pictures: build
	@$(call DRAW_PICTURES,render)

screenshots: build web
	@$(INSTALL_DEPS) screenshots
	@$(call DRAW_PICTURES,all)

# Installs the programs, the desktop entry, icons, manual pages and metainfo
# under PREFIX (default /usr/local); DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# build/ondavel_<version>_<arch>.deb, its dependencies computed from the
# binaries (dpkg-shlibdeps).
package: build
	@$(INSTALL_DEPS) package
	python3 packaging/make_deb.py --build-dir build --out-dir build

# Every download of the release in dist/: the Debian packages for amd64 and
# arm64, the Windows installer and zip, the page's zip, the source archive
# and SHA256SUMS; the same bytes on every run for one commit (see
# scripts/dist, docs/releasing.md and scripts/repro-check).
dist:
	@$(INSTALL_DEPS) dist
	JOBS=$(JOBS) scripts/dist

# The icon theme's pictures, drawn by ondavel-icon into data/icons/; they are
# kept in the tree, so no build has to run the tool.
icons: build
	cmake --build --preset release --target icons

clean:
	rm -rf build build-portable build-debug build-asan build-fuzz build-fuzz-coverage build-cross build-cross-* \
	  build-web build-windows build-dist dist
