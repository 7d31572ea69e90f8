#!/usr/bin/env bash
# Start-up to the first frame on screen, and peak resident memory, of
# build/bin/ondavel against build/bin/sdl-floor (a bare SDL2 program that
# opens a window of the same size and presents one frame), under Xvfb.
#
#   bench/startup.sh [RUNS]        (default 30 runs of each, alternating)
#
# Each run goes through build/bin/first-frame, which starts the program,
# polls the middle of the window's place on screen until it is not black,
# then ends the program by its pid and reports its whole-life peak RSS.
# Prints the medians and the ratios ondavel / floor. Both programs keep their
# window surface in plain memory (SDL_HINT_FRAMEBUFFER_ACCELERATION "0").
# Needs `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-30}
bin=build/bin
for b in ondavel sdl-floor first-frame; do
  if [[ ! -x $bin/$b ]]; then
    echo "startup.sh: $bin/$b is missing; run 'make build' first" >&2
    exit 1
  fi
done
if ! command -v Xvfb >/dev/null; then
  echo "startup.sh: Xvfb is missing; run scripts/install-deps" >&2
  exit 1
fi

# A display number nobody uses.
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The screen is a little larger than the window (558 x 630) and black, so
# that the window's middle lies in the polled square wherever it is placed.
Xvfb ":$n" -screen 0 640x720x24 -nolisten tcp -br >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$n ]] && break
  sleep 0.05
done
export DISPLAY=":$n"

measure() {  # measure PROGRAM OUTFILE
  "$bin/first-frame" 263 299 32 32 -- "$bin/$1" >>"$2" 2>>"$work/errors" || {
    echo "startup.sh: run of $1 failed:" >&2
    cat "$work/errors" >&2
    exit 1
  }
}

median() {  # median COLUMN FILE
  cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
minimum() { cut -d' ' -f"$1" "$2" | sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

compare() {  # compare TITLE: alternating runs of both programs, then the table
  rm -f "$work/ondavel" "$work/floor"
  # One run of each to warm the file cache, not counted.
  measure ondavel /dev/null
  measure sdl-floor /dev/null
  for _ in $(seq "$runs"); do
    measure ondavel "$work/ondavel"
    measure sdl-floor "$work/floor"
  done
  local ms_app ms_floor kib_app kib_floor
  ms_app=$(median 1 "$work/ondavel")
  ms_floor=$(median 1 "$work/floor")
  kib_app=$(median 2 "$work/ondavel")
  kib_floor=$(median 2 "$work/floor")
  echo "$1 ($runs runs each)"
  printf '  %-24s %10s %10s %8s\n' "" "ondavel" "sdl-floor" "ratio"
  printf '  %-24s %10s %10s %8s\n' "first frame, median ms" "$ms_app" "$ms_floor" \
    "$(ratio "$ms_app" "$ms_floor")"
  printf '  %-24s %10s %10s\n' "first frame, fastest ms" "$(minimum 1 "$work/ondavel")" \
    "$(minimum 1 "$work/floor")"
  printf '  %-24s %10s %10s %8s\n' "peak RSS, median KiB" "$kib_app" "$kib_floor" \
    "$(ratio "$kib_app" "$kib_floor")"
}

compare "Window surface in X shared-memory images"
