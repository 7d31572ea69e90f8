#!/usr/bin/env bash
# Start-up to the first frame on screen, and peak resident memory, of
# build/bin/ondavel against build/bin/sdl-floor (a bare SDL2 program that
# opens a window of the same size and presents one frame), under Xvfb.
#
#   bench/startup.sh [--wayland[=SCALE]] [RUNS]   (default 30 runs of each,
#                                                  alternating)
#
# --wayland: natively on Wayland instead: weston (kiosk shell, whole output
# scale SCALE, default 1) shows its output of the window's size in a window
# of the Xvfb, and both programs run with SDL_VIDEODRIVER=wayland. The frame
# is seen on the Xvfb as on X11, so the time includes weston's composition.
#
# Each run goes through build/bin/first-frame, which starts the program,
# polls the middle of the window's place on screen until it is not black,
# then ends the program by its pid and reports its whole-life peak RSS.
# Prints the medians and the ratios ondavel / floor. On X11 both programs
# keep their window surface in plain memory (SDL_HINT_FRAMEBUFFER_ACCELERATION
# "0"); on Wayland SDL's texture is the only way to the screen for both.
# Needs `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."

wayland_scale=
case ${1:-} in
  --wayland) wayland_scale=1; shift ;;
  --wayland=[1-9]) wayland_scale=${1#--wayland=}; shift ;;
esac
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
if [[ -n $wayland_scale ]] && ! command -v weston >/dev/null; then
  echo "startup.sh: weston is missing; run scripts/install-deps bench" >&2
  exit 1
fi

# A display number nobody uses.
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
work=$(mktemp -d)
xvfb_pid=
weston_pid=
cleanup() {
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The screen is a little larger than the window (558 x 630) and black, so
# that the window's middle lies in the polled square wherever it is placed.
# On Wayland weston's output is the window's size at the top left, black
# until the window shows, and the kiosk shell puts the window on all of it.
scale=${wayland_scale:-1}
Xvfb ":$n" -screen 0 $((640 * scale))x$((720 * scale))x24 -nolisten tcp -br \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$n ]] && break
  sleep 0.05
done
export DISPLAY=":$n"
if [[ -n $wayland_scale ]]; then
  mkdir -m 700 "$work/runtime"
  XDG_RUNTIME_DIR=$work/runtime weston --backend=x11-backend.so --shell=kiosk-shell.so \
    --width=558 --height=630 --scale="$scale" --use-pixman --socket=bench --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 200); do
    [[ -e $work/runtime/bench ]] && break
    sleep 0.05
  done
  if [[ ! -e $work/runtime/bench ]]; then
    echo "startup.sh: weston did not start:" >&2
    cat "$work/weston.log" >&2
    exit 1
  fi
  sleep 1  # its first frames
  export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=bench SDL_VIDEODRIVER=wayland
fi

measure() {  # measure PROGRAM OUTFILE
  "$bin/first-frame" $((263 * scale)) $((299 * scale)) 32 32 -- "$bin/$1" >>"$2" \
    2>>"$work/errors" || {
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

if [[ -n $wayland_scale ]]; then
  compare "Native Wayland, weston at output scale $scale"
else
  compare "Window surface in X shared-memory images"
fi
