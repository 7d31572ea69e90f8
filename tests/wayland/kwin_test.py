#!/usr/bin/env python3
"""The native window under KWin (kwin.py: its X11 windowed backend in a
private Xvfb, its software renderer, the Breeze title bar) at output scale
1 and 2. At a whole scale N the program draws at N and KWin shows its
buffer 1:1: the window's first frame, found on the screen wherever KWin
placed it, is what ondavel-render draws for 558 x 630, each client pixel an
N x N block of device pixels, and so is the picture after each drag with
the X pointer of KWin's seat (one within a strip, one down out of the
window), at the same place. The program is then ended.

Exits 77 (skipped) where KWin (kwin-wayland) is not installed.

usage: kwin_test.py --program build/bin/ondavel --render build/bin/ondavel-render
                    --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True

from images import blocks, write_png  # noqa: E402
from kwin import KWin, KWinWindow, find_picture, installed  # noqa: E402
from processes import Processes, test_arguments, wait_until  # noqa: E402
from scenario import drag_in_strip  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from screen_run import SETTLE_TIMEOUT, WINDOW_TIMEOUT, Pointer, START_SIZE  # noqa: E402
from xwindow import Geometry  # noqa: E402

SKIPPED = 77
DRAGS = (
    ("drag up and right in strip 1",
     drag_in_strip(1, (100, 30), (110, 25), (130, 18), (146, 10))),
    ("drag in strip 4 down out of the window, inverting it",
     drag_in_strip(4, (400, 5), (410, 60), (420, 160))),
)


def run(args, scale):
    """The first frame and the drags under KWin at a whole scale; returns
    the number of screen comparisons."""
    name = f"kwin-scale{scale}"
    out_dir = os.path.join(args.out_dir, name)
    os.makedirs(out_dir)
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix=f"ondavel-{name}-")
    kwin = None
    try:
        began = time.monotonic()
        kwin = KWin(processes, workdir, out_dir, scale)
        print(f"[{name}] KWin answers on its socket after {time.monotonic() - began:.1f} s",
              flush=True)
        with open(os.path.join(out_dir, "ondavel.log"), "wb") as log:
            program = processes.start([args.program], env=kwin.env, stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=subprocess.STDOUT)
            renderer = Renderer(args.render, workdir)
            client = Geometry(0, 0, *START_SIZE)
            first = renderer.render(START_SIZE, [])
            shown = blocks(first, scale)

            def placed():
                if program.poll() is not None:
                    raise AssertionError(f"the program ended with {program.returncode}")
                return find_picture(kwin.screen(), shown)

            origin = wait_until(placed, WINDOW_TIMEOUT, interval=0.1)
            if origin is None:
                screen = kwin.screen()
                write_png(os.path.join(out_dir, "screen.png"),
                          screen.crop(0, 0, screen.width, screen.height))
                raise AssertionError(f"no first frame of {START_SIZE[0]} x {START_SIZE[1]} "
                                     f"client pixels, in {scale} x {scale} blocks, anywhere on "
                                     f"the screen within {WINDOW_TIMEOUT} s (screen.png)")
            print(f"[{name}] first frame at device pixel {origin}", flush=True)
            checker = ScreenChecker(kwin, out_dir, SETTLE_TIMEOUT, scale=scale, origin=origin)
            checker.comparisons += 1  # the first frame, found whole
            window = KWinWindow(kwin, origin, START_SIZE)
            pointer = Pointer(window)
            script = []
            previous = first
            for label, actions in DRAGS:
                pointer.perform(actions(client, kwin.screen_size), client, script)
                expected = renderer.render(START_SIZE, script)
                if expected == previous:
                    raise AssertionError(f"{label}: its events change nothing; its places "
                                         "are wrong")
                checker.check(label, client, expected, script)
                previous = expected
                print(f"[{name}] ok: {label}", flush=True)
            if program.poll() is not None:
                raise AssertionError(f"the program ended with {program.returncode}")
            processes.stop(program)
        return checker.comparisons
    finally:
        processes.stop_all()
        if kwin is not None:
            kwin.close()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    args = test_arguments(__doc__)
    if not installed():
        print("KWin is not installed (scripts/install-deps test): skipped")
        sys.exit(SKIPPED)
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    began = time.monotonic()
    comparisons = sum(run(args, scale) for scale in (1, 2))
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
