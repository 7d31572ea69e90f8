#!/usr/bin/env python3
"""The Windows program's real window under wine, on a private Xvfb: the
real-window sequence of the X11 test (tests/sdl/real_window_test.py, its
scenario table) under openbox, after every step the client area compared
pixel for pixel with what ondavel-render draws for the same events, ending
with the window manager's close and exit code 0. Then at wine's 192 dpi (the
LogPixels setting): the window opens twice as large, every pixel a 2 x 2
block, a drag with the real pointer is mapped back to client pixels, and an
odd window size leaves its last column and row in the face colour. And the
scale lowered until the window fits its screen, under openbox: a 1920 x 1080
screen at 144 dpi (150 %, which asks for 2) opens the window at scale 1, and
a 2560 x 1600 screen at 192 dpi doubled, each whole and on the screen.
Last, launched maximised (start /max): the window opens maximised, and its
client area is what ondavel-render draws at that size.

usage: wine_window_test.py --program build-windows/ondavel.exe
                           --render build/bin/ondavel-render --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import contextlib
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True

import wine  # noqa: E402
from images import blocks, write_png  # noqa: E402
from processes import test_arguments, wait_until  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from screen_run import SETTLE_TIMEOUT, WINDOW_TIMEOUT, ScreenRun  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import XWindow, find_window, frame_extents  # noqa: E402

CLIENT = (558, 630)
HIGH_DPI_SCREEN = (2400, 1600)
# (screen, LogPixels, the scale the window opens at) under openbox.
FIT_CASES = (((1920, 1080), 144, 1), ((2560, 1600), 192, 2))


class WineRun(ScreenRun):
    """The X11 sequence, with the program started under wine."""

    def __init__(self, args, prefix):
        super().__init__(args, "wine-openbox", with_window_manager=True)
        self.prefix = prefix

    def start_program(self, processes, env):
        return processes.start([wine.WINE, self.args.program],
                               env=wine.environment(env, self.prefix), stdin=subprocess.DEVNULL,
                               stdout=self.program_log, stderr=subprocess.STDOUT)

    def close_desktop(self):
        wine.stop_server(wine.environment(os.environ, self.prefix))
        super().close_desktop()


@contextlib.contextmanager
def wine_desktop(out_dir, workdir, prefix_name, screen_size=None, dpi=None,
                 window_manager=False):
    """A private Xvfb (of this size) with a copy of the warm wine prefix (at
    this LogPixels), openbox if asked, and the program's log in out_dir
    (emptied first): (processes, env, xserver, log). All of it stopped and
    closed when the case ends, however it ends."""
    from processes import Processes
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    prefix = wine.copy_prefix(os.path.join(workdir, prefix_name))
    processes = Processes()
    sized = {"screen_size": screen_size} if screen_size else {}
    xserver = XServer(processes, workdir, out_dir, **sized)
    env = wine.environment(xserver.env, prefix)
    log = open(os.path.join(out_dir, "ondavel.log"), "wb")
    try:
        if dpi is not None:
            set_log_pixels(env, dpi)
        if window_manager:
            xserver.start_window_manager(out_dir)
        yield processes, env, xserver, log
    finally:
        wine.stop_server(env)
        processes.stop_all()
        xserver.close()
        log.close()


def high_dpi(args, out_dir, workdir):
    """At 192 dpi, without a window manager (wine frames the window)."""
    with wine_desktop(out_dir, workdir, "prefix-192", HIGH_DPI_SCREEN, dpi=192) as (
            processes, env, xserver, log):
        program = processes.start([wine.WINE, args.program], env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
        window = XWindow(env, find_window(env, program, WINDOW_TIMEOUT))
        doubled = (2 * CLIENT[0], 2 * CLIENT[1])
        if not wait_until(lambda: window.geometry().size == doubled, WINDOW_TIMEOUT):
            raise AssertionError(f"at 192 dpi the window opened at {window.geometry()}, "
                                 f"not {doubled[0]}x{doubled[1]}")
        geometry = window.geometry()
        renderer = Renderer(args.render, workdir)
        checker = ScreenChecker(xserver, out_dir, SETTLE_TIMEOUT)
        script = []
        first = renderer.render(CLIENT, script)
        checker.check("192 dpi: first frame, doubled", geometry, blocks(first, 2), script)
        print(f"[wine 192 dpi] first frame: {geometry}, every pixel doubled", flush=True)

        # Strip 3's drawing area begins at client row 630 - 3 x 78 + 1 = 397.
        # Window pixel (401, 799) lies in client pixel (200, 399), (460, 900)
        # in (230, 450): rounding to the nearest client pixel instead of down
        # would make the drag a pixel shorter each way.
        left, top = geometry.left, geometry.top
        window.xdotool("mousemove", "--sync", left + 401, top + 799, "mousedown", 1,
                       "mousemove", "--sync", left + 460, top + 900, "mouseup", 1,
                       "mousemove", "--sync", 5, 5)
        script += ["move 200 399", "press 200 399 left", "move 230 450", "release 230 450 left"]
        dragged = renderer.render(CLIENT, script)
        if dragged == first:
            raise AssertionError("the drag is meant to change the picture; its places are wrong")
        checker.check("192 dpi: after a drag in strip 3", geometry, blocks(dragged, 2), script)
        print("[wine 192 dpi] a drag: the same drag in client pixels, doubled", flush=True)

        geometry = window.resize(1001, 901, SETTLE_TIMEOUT)
        if geometry.size != (1001, 901):
            raise AssertionError(f"asked for 1001x901, the window is {geometry}")
        script.append("resize 500 450")
        checker.check("192 dpi: resized to 1001x901", geometry,
                      blocks(renderer.render(CLIENT, script), 2, 1001, 901), script)
        print("[wine 192 dpi] window 1001x901: client 500x450 doubled, the last column and row "
              "in the face colour", flush=True)
        return checker.comparisons


def set_log_pixels(env, dpi):
    done = wine.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                     "/t", "REG_DWORD", "/d", str(dpi), "/f"], env)
    if done.returncode != 0:
        raise RuntimeError(f"could not set LogPixels: {done.stderr!r}")


def fits(args, out_dir, workdir, screen, dpi, scale):
    """Opened under openbox on this screen at this DPI: at this scale, the
    window and its frame whole on the screen, the first frame as
    ondavel-render draws it."""
    label = f"[wine {screen[0]}x{screen[1]} at {dpi} dpi]"
    with wine_desktop(out_dir, workdir, f"prefix-fit-{dpi}", screen, dpi=dpi,
                      window_manager=True) as (processes, env, xserver, log):
        program = processes.start([wine.WINE, args.program], env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
        window = XWindow(env, find_window(env, program, WINDOW_TIMEOUT))
        size = (scale * CLIENT[0], scale * CLIENT[1])
        if not wait_until(lambda: window.geometry().size == size, WINDOW_TIMEOUT):
            raise AssertionError(f"{label} the window opened at {window.geometry()}, "
                                 f"not {size[0]}x{size[1]}")
        geometry = window.geometry()
        left, right, top, bottom = frame_extents(env, window.id)
        outer = (geometry.left - left, geometry.top - top,
                 geometry.left + geometry.width + right, geometry.top + geometry.height + bottom)
        if outer[0] < 0 or outer[1] < 0 or outer[2] > screen[0] or outer[3] > screen[1]:
            raise AssertionError(f"{label} the window and its frame span {outer}, beyond the "
                                 f"screen")
        checker = ScreenChecker(xserver, out_dir, SETTLE_TIMEOUT)
        first = Renderer(args.render, workdir).render(CLIENT, [])
        checker.check(f"{label} first frame", geometry, blocks(first, scale), [])
        # Kept for a person to look at: the whole screen, frame and all.
        write_png(os.path.join(out_dir, "screen.png"),
                  xserver.screen().crop(0, 0, screen[0], screen[1]))
        print(f"{label} scale {scale}: {geometry}, its frame {outer} whole on the screen",
              flush=True)
        return checker.comparisons


def launched_maximised(args, out_dir, workdir):
    """Started as a shortcut set to "Run: Maximised" starts it: the show
    state the launcher gives reaches the window."""
    label = "[wine start /max]"
    with wine_desktop(out_dir, workdir, "prefix-max", window_manager=True) as (
            processes, env, xserver, log):
        launcher = processes.start([wine.WINE, "start", "/wait", "/max", "/unix", args.program],
                                   env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        window = XWindow(env, find_window(env, launcher, WINDOW_TIMEOUT))
        if not wait_until(lambda: all(a > b for a, b in zip(window.geometry().size, CLIENT)),
                          WINDOW_TIMEOUT):
            raise AssertionError(f"{label} the window opened at {window.geometry()}, "
                                 f"not maximised")
        geometry = window.geometry()
        script = [f"resize {geometry.width} {geometry.height}"]
        checker = ScreenChecker(xserver, out_dir, SETTLE_TIMEOUT)
        checker.check(f"{label} first frame", geometry,
                      Renderer(args.render, workdir).render(CLIENT, script), script)
        print(f"{label} maximised: {geometry}", flush=True)
        return checker.comparisons


def main():
    args = test_arguments(__doc__)
    os.makedirs(args.out_dir, exist_ok=True)
    began = time.monotonic()
    workdir = os.path.join(args.out_dir, "work")
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    try:
        comparisons = WineRun(args, wine.warm_prefix()).run()
        comparisons += high_dpi(args, os.path.join(args.out_dir, "wine-dpi192"), workdir)
        for screen, dpi, scale in FIT_CASES:
            comparisons += fits(args, os.path.join(args.out_dir, f"wine-fit-dpi{dpi}"), workdir,
                                screen, dpi, scale)
        comparisons += launched_maximised(args, os.path.join(args.out_dir, "wine-max"), workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
