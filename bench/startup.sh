#!/usr/bin/env bash
# Start-up to the first frame on screen, and peak resident memory, of a
# program against its floor: the least a program of the same kind does to
# show a window of the same size with one frame. Both run alternately on a
# private Xvfb.
#
#   bench/startup.sh [--wayland[=SCALE]] PROGRAM FLOOR [RUNS]
#
#   bench/startup.sh build/bin/ondavel build/bin/sdl-floor 30
#   bench/startup.sh --wayland=2 build/bin/ondavel build/bin/sdl-floor 20
#   bench/startup.sh build-windows/ondavel.exe build-windows/cmake/bin/win32-floor.exe 20
#
# RUNS runs of each (default 30; 20 under wine). sdl-floor (bench/sdl/sdl_floor.cpp)
# opens a bare SDL2 window and presents one frame; on X11 both programs keep
# their window surface in plain memory (SDL_HINT_FRAMEBUFFER_ACCELERATION
# "0"). win32-floor (bench/win32/) is a bare Win32 window painted once with
# GDI.
#
# --wayland: natively on Wayland instead: weston (kiosk shell, whole output
# scale SCALE, default 1) shows its output of the window's size in a window
# of the Xvfb, and both programs run with SDL_VIDEODRIVER=wayland: ondavel
# then shows its native Wayland window (shared memory, no OpenGL), which is
# measured against wayland-floor (bench/wayland/wayland_floor.cpp), a bare window of
# the same size in shared memory through libdecor, as ondavel's is; against
# sdl-floor it is measured against SDL's Wayland window, whose texture is
# SDL's only way to the screen there. The frame is seen on the Xvfb as on
# X11, so the time includes weston's composition.
#
#   bench/startup.sh --wayland build/bin/ondavel build/bin/wayland-floor 20
#
# Programs named *.exe run under wine, in the warm prefix of the Windows
# tests (scripts/wine-prefix), with wineserver kept running between the runs,
# as on a desktop where other programs run: each run measures a program's own
# start, and the peak is the wine process's (wineserver is not counted).
#
# Each run goes through build/bin/first-frame (bench/sdl/first_frame.cpp), which
# starts the program, polls the middle of the window's place on screen until
# it is not black, then ends the program by its pid and reports its
# whole-life peak RSS. Prints the medians and the ratios program / floor.
# Needs `make build` (and `make windows` for the Windows programs).
set -euo pipefail

usage() {
  echo "usage: bench/startup.sh [--wayland[=SCALE]] PROGRAM FLOOR [RUNS]" >&2
  exit 2
}
wayland_scale=
case ${1:-} in
  --wayland) wayland_scale=1; shift ;;
  --wayland=[1-9]) wayland_scale=${1#--wayland=}; shift ;;
  -*) usage ;;
esac
[[ $# -eq 2 || $# -eq 3 ]] || usage
for f in "$1" "$2"; do
  if [[ ! -f $f ]]; then
    echo "startup.sh: $f is missing; run 'make build' (or 'make windows') first" >&2
    exit 1
  fi
done
program=$(realpath "$1")
floor=$(realpath "$2")
wine=
if [[ $program == *.exe || $floor == *.exe ]]; then
  if [[ $program != *.exe || $floor != *.exe ]]; then
    echo "startup.sh: a Windows program is measured against a Windows floor" >&2
    exit 2
  fi
  [[ -z $wayland_scale ]] || { echo "startup.sh: --wayland is for native programs" >&2; exit 2; }
  wine=/usr/lib/wine/wine64
fi
runs=${3:-$([[ -n $wine ]] && echo 20 || echo 30)}
cd "$(dirname "$0")/.."

first_frame=build/bin/first-frame
if [[ ! -x $first_frame ]]; then
  echo "startup.sh: $first_frame is missing; run 'make build' first" >&2
  exit 1
fi
if ! command -v Xvfb >/dev/null; then
  echo "startup.sh: Xvfb is missing; run scripts/install-deps" >&2
  exit 1
fi
if [[ -n $wayland_scale ]] && ! command -v weston >/dev/null; then
  echo "startup.sh: weston is missing; run scripts/install-deps bench" >&2
  exit 1
fi
if [[ -n $wine ]]; then
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  WINEPREFIX=$(scripts/wine-prefix)
fi

# A display number nobody uses.
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
work=$(mktemp -d)
xvfb_pid=
weston_pid=
cleanup() {
  if [[ -n $wine ]]; then
    /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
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
# that the window's middle lies in the polled square wherever it is placed
# (wine, without a window manager, puts it at the top left). On Wayland
# weston's output is the window's size at the top left, black until the
# window shows, and the kiosk shell puts the window on all of it. wine's
# programs come and go while wineserver stays: the X server is not reset
# between them.
scale=${wayland_scale:-1}
Xvfb ":$n" -screen 0 $((640 * scale))x$((720 * scale))x24 -nolisten tcp -br \
  ${wine:+-noreset} >"$work/xvfb.log" 2>&1 &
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
if [[ -n $wine ]]; then
  /usr/lib/wine/wineserver -p
fi

measure() {  # measure PROGRAM OUTFILE
  # weston takes the last program's window off its output a frame or two
  # after the program ended: the screen is black again before the next.
  [[ -z $wayland_scale ]] || sleep 0.5
  "$first_frame" $((263 * scale)) $((299 * scale)) 32 32 -- ${wine:+"$wine"} "$1" >>"$2" \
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

if [[ -n $wayland_scale ]]; then
  title="Native Wayland, weston at output scale $scale"
elif [[ -n $wine ]]; then
  title="Under wine on Xvfb"
else
  title="Window surface in X shared-memory images"
fi

# One run of each to warm the file cache, not counted; then alternating runs
# of both programs.
measure "$program" /dev/null
measure "$floor" /dev/null
for _ in $(seq "$runs"); do
  measure "$program" "$work/program"
  measure "$floor" "$work/floor"
done
ms_app=$(median 1 "$work/program")
ms_floor=$(median 1 "$work/floor")
kib_app=$(median 2 "$work/program")
kib_floor=$(median 2 "$work/floor")
name=$(basename "$program" .exe)
floor_name=$(basename "$floor" .exe)
width=$(( ${#floor_name} > 10 ? ${#floor_name} : 10 ))
echo "$title ($runs runs each)"
printf "  %-24s %10s %${width}s %8s\n" "" "$name" "$floor_name" "ratio"
printf "  %-24s %10s %${width}s %8s\n" "first frame, median ms" "$ms_app" "$ms_floor" \
  "$(ratio "$ms_app" "$ms_floor")"
printf "  %-24s %10s %${width}s\n" "first frame, fastest ms" "$(minimum 1 "$work/program")" \
  "$(minimum 1 "$work/floor")"
printf "  %-24s %10s %${width}s %8s\n" "peak RSS, median KiB" "$kib_app" "$kib_floor" \
  "$(ratio "$kib_app" "$kib_floor")"
