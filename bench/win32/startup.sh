#!/usr/bin/env bash
# Start-up to the first frame on screen, and peak resident memory, of
# build-windows/ondavel.exe against win32-floor (a bare Win32 window of the
# same size painted once with GDI), both under wine on Xvfb, in the warm
# prefix of the Windows tests.
#
#   bench/win32/startup.sh [RUNS]      (default 20 runs of each, alternating)
#
# Each run goes through build/bin/first-frame (bench/first_frame.cpp): it
# starts wine with the program, polls the middle of the window's place until
# it is not black, ends the program and reports the wine process's peak RSS
# (wineserver, shared by every wine program, is not counted). Prints the
# medians and the ratios ondavel / floor. Needs `make build windows`.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-20}
floor=build-windows/cmake/bin/win32-floor.exe
for f in build/bin/first-frame build-windows/ondavel.exe "$floor"; do
  if [[ ! -e $f ]]; then
    echo "startup.sh: $f is missing; run 'make build windows' first" >&2
    exit 1
  fi
done
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
WINEPREFIX=$(scripts/wine-prefix)

n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A black screen a little larger than the window, which wine places at the
# top left without a window manager.
Xvfb ":$n" -screen 0 640x720x24 -nolisten tcp -br -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$n ]] && break
  sleep 0.05
done
export DISPLAY=":$n"
# wineserver kept running between the runs, as on a desktop where other
# programs run: each run measures a program's own start.
/usr/lib/wine/wineserver -p

measure() {  # measure PROGRAM OUTFILE
  build/bin/first-frame 263 299 32 32 -- /usr/lib/wine/wine64 "$1" >>"$2" 2>>"$work/errors" || {
    echo "startup.sh: run of $1 failed:" >&2
    cat "$work/errors" >&2
    exit 1
  }
}

median() {  # median COLUMN FILE
  cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

measure build-windows/ondavel.exe /dev/null
measure "$floor" /dev/null
for _ in $(seq "$runs"); do
  measure build-windows/ondavel.exe "$work/ondavel"
  measure "$floor" "$work/floor"
done
ms_app=$(median 1 "$work/ondavel")
ms_floor=$(median 1 "$work/floor")
kib_app=$(median 2 "$work/ondavel")
kib_floor=$(median 2 "$work/floor")
echo "Under wine on Xvfb ($runs runs each)"
printf '  %-24s %10s %12s %8s\n' "" "ondavel" "win32-floor" "ratio"
printf '  %-24s %10s %12s %8s\n' "first frame, median ms" "$ms_app" "$ms_floor" \
  "$(ratio "$ms_app" "$ms_floor")"
printf '  %-24s %10s %12s %8s\n' "peak RSS, median KiB" "$kib_app" "$kib_floor" \
  "$(ratio "$kib_app" "$kib_floor")"
