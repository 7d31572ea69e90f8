#!/usr/bin/env python3
"""The Windows program's real window under wine, on a private Xvfb: the
real-window sequence of the X11 test (tests/sdl/real_window_test.py, its
scenario table) under openbox, after every step the client area compared
pixel for pixel with what ondavel-render draws for the same events, ending
with the window manager's close and exit code 0.

Then at the densities of today's laptops (wine's LogPixels, s = dpi / 96):
the window opens at its design size, 558 x 630 logical pixels, times s in
device pixels (120 dpi: 700 x 790, 144: 837 x 945, 168: 980 x 1106, 192:
1116 x 1260), each client pixel an N x N block, N = floor(s); its frame
whole on the screen; the first frame and a drag with the real pointer as
ondavel-render draws them for the form's client area (the device size over
N), blocked by N. At 1.5 on 1920 x 1080 the window fits as it is; at 2 on
the same screen it does not, and s is lowered until it does. At 192 dpi
without a window manager (wine frames the window) also an odd window size,
whose last column and row, less than a block, are in the face colour. Last,
launched maximised (start /max) at 144 dpi: the window opens maximised, and
its client area is what ondavel-render draws at that size, one client pixel
a device pixel.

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
from collections import namedtuple

sys.dont_write_bytecode = True

import wine  # noqa: E402
from images import blocks, write_png  # noqa: E402
from processes import Processes, test_arguments, wait_until  # noqa: E402
from scenario import strip_area_origin  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from screen_run import SETTLE_TIMEOUT, WINDOW_TIMEOUT, ScreenRun  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import Geometry, XWindow, find_window, frame_extents  # noqa: E402

DENSE_SCREEN = (2560, 1600)
FULL_HD = (1920, 1080)

# wine's share of a window maximised at 144 dpi (wine_client_area): a few
# rows, far fewer than a strip's.
MAXIMISED_ROWS_LEFT_TO_WINE = 16

# One window opened at a density: the screen, wine's LogPixels, the client
# area it must open at in device pixels (None where the fit lowers s: then
# only bounds are known), N, and whether openbox manages it.
Density = namedtuple("Density", "screen dpi device block managed")
DENSITIES = (
    Density(DENSE_SCREEN, 120, (700, 790), 1, True),    # 125 %
    Density(DENSE_SCREEN, 144, (837, 945), 1, True),    # 150 %
    Density(DENSE_SCREEN, 168, (980, 1106), 1, True),   # 175 %
    Density(DENSE_SCREEN, 192, (1116, 1260), 2, True),  # 200 %: 558 x 630 doubled
    Density(FULL_HD, 144, (837, 945), 1, True),         # fits: not lowered
    Density(FULL_HD, 192, None, 1, True),               # 1260 rows do not fit: lowered
    Density(DENSE_SCREEN, 192, (1116, 1260), 2, False),  # wine's own frame
)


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
def wine_desktop(out_dir, workdir, prefix, screen_size, dpi, window_manager):
    """A private Xvfb of this size, the prefix at this LogPixels, openbox if
    asked, and the program's log in out_dir (emptied first): (processes,
    env, xserver, log). All of it stopped and closed when the case ends,
    however it ends; the prefix is left to the next case, which sets its
    own LogPixels."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    processes = Processes()
    xserver = XServer(processes, workdir, out_dir, screen_size=screen_size)
    env = wine.environment(xserver.env, prefix)
    log = open(os.path.join(out_dir, "ondavel.log"), "wb")
    try:
        set_log_pixels(env, dpi)
        if window_manager:
            xserver.start_window_manager(out_dir)
        yield processes, env, xserver, log
    finally:
        wine.stop_server(env)
        processes.stop_all()
        xserver.close()
        log.close()


def set_log_pixels(env, dpi):
    done = wine.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                     "/t", "REG_DWORD", "/d", str(dpi), "/f"], env)
    if done.returncode != 0:
        raise RuntimeError(f"could not set LogPixels: {done.stderr!r}")


def start(processes, env, log, argv):
    return processes.start([wine.WINE, *argv], env=env, stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT)


def whole_on_screen(env, window, geometry, screen, label):
    """The window and openbox's frame around it lie on the screen."""
    left, right, top, bottom = frame_extents(env, window.id)
    outer = (geometry.left - left, geometry.top - top,
             geometry.left + geometry.width + right, geometry.top + geometry.height + bottom)
    if outer[0] < 0 or outer[1] < 0 or outer[2] > screen[0] or outer[3] > screen[1]:
        raise AssertionError(f"{label} the window and its frame span {outer}, beyond the screen")
    return outer


def opened_size(window, case, label):
    """Waits for the client area the case expects, in device pixels; where
    the fit lowers s, for one larger than the 1.5 window that fits and
    smaller than the 2 window that does not."""
    def right_size():
        width, height = window.geometry().size
        if case.device:
            return (width, height) == case.device
        return 837 < width < 1116 and 945 < height < 1260
    if not wait_until(right_size, WINDOW_TIMEOUT):
        wanted = ("x".join(map(str, case.device)) if case.device
                  else "between 837x945 and 1116x1260")
        raise AssertionError(f"{label} the window opened at {window.geometry()}, not {wanted}")
    return window.geometry()


def at_density(args, out_dir, workdir, prefix, case):
    """The window opened at this density: its size, the first frame and a
    drag in strip 3 with the real pointer, each client pixel an N x N
    block; at 192 dpi without openbox also an odd size."""
    n = case.block
    manager = "openbox" if case.managed else "no window manager"
    label = f"[wine {case.screen[0]}x{case.screen[1]} at {case.dpi} dpi, {manager}]"
    with wine_desktop(out_dir, workdir, prefix, case.screen, case.dpi, case.managed) as (
            processes, env, xserver, log):
        program = start(processes, env, log, [args.program])
        window = XWindow(env, find_window(env, program, WINDOW_TIMEOUT))
        geometry = opened_size(window, case, label)
        outer = whole_on_screen(env, window, geometry, case.screen, label) if case.managed else None
        # The form's client area: the device size over N, rounded down.
        client = (geometry.width // n, geometry.height // n)
        renderer = Renderer(args.render, workdir)
        checker = ScreenChecker(xserver, out_dir, SETTLE_TIMEOUT)
        script = []
        first = renderer.render(client, script)
        checker.check(f"{label} first frame", geometry,
                      blocks(first, n, geometry.width, geometry.height), script)
        if outer:
            # Kept for a person to look at: the whole screen, frame and all.
            write_png(os.path.join(out_dir, "screen.png"),
                      xserver.screen().crop(0, 0, case.screen[0], case.screen[1]))
        scale = f"s {case.dpi}/96" if case.device else f"s lowered from {case.dpi}/96"
        print(f"{label} {scale}, N {n}: {geometry}, the form {client[0]}x{client[1]}"
              + (f", its frame {outer} whole on the screen" if outer else ""), flush=True)

        # A drag in strip 3, at the last device pixel of each client pixel's
        # block: rounding to the nearest client pixel instead of down would
        # make it a pixel longer each way at N > 1.
        ox, oy = strip_area_origin(3, client[1])
        press = (ox + client[0] // 3, oy + 2)
        to = (press[0] + 30, press[1] + client[1] // 16)
        left, top = geometry.left, geometry.top
        window.xdotool("mousemove", "--sync", left + n * press[0] + n - 1, top + n * press[1] + n - 1,
                       "mousedown", 1,
                       "mousemove", "--sync", left + n * to[0] + n - 1, top + n * to[1] + n - 1,
                       "mouseup", 1, "mousemove", "--sync", 0, 0)
        script += [f"move {press[0]} {press[1]}", f"press {press[0]} {press[1]} left",
                   f"move {to[0]} {to[1]}", f"release {to[0]} {to[1]} left"]
        dragged = renderer.render(client, script)
        if dragged == first:
            raise AssertionError("the drag is meant to change the picture; its places are wrong")
        checker.check(f"{label} after a drag in strip 3", geometry,
                      blocks(dragged, n, geometry.width, geometry.height), script)
        print(f"{label} a drag: the same drag in client pixels", flush=True)

        if not case.managed:
            # A resize keeps N: 1001 x 901 device pixels is the form's
            # 500 x 450 doubled, and one column and one row of the face
            # colour.
            geometry = window.resize(1001, 901, SETTLE_TIMEOUT)
            if geometry.size != (1001, 901):
                raise AssertionError(f"asked for 1001x901, the window is {geometry}")
            script.append("resize 500 450")
            checker.check(f"{label} resized to 1001x901", geometry,
                          blocks(renderer.render(client, script), n, 1001, 901), script)
            print(f"{label} window 1001x901: the form 500x450 doubled, the last column and row "
                  "in the face colour", flush=True)
        return checker.comparisons


def wine_client_area(xserver, geometry):
    """The Windows client area of a window maximised under openbox: the X
    window less the rows at its bottom that wine leaves black. Above 96 dpi
    wine 8 makes a maximised window's client area a few rows shorter than
    the X window that openbox maximised (at 144 dpi 5 of 1581: a program
    that does nothing but maximise a window of this style gets the same), and
    paints nothing below it. The form never paints a whole row black: each
    row crosses a panel's frame, in the face colour's highlight or shadow."""
    width, height = geometry.size
    shot = xserver.screen().crop(geometry.left, geometry.top, width, height)
    black = bytes(3 * width)
    rows = 0
    while rows < height and shot.rgb[3 * width * (height - 1 - rows):
                                     3 * width * (height - rows)] == black:
        rows += 1
    return Geometry(geometry.left, geometry.top, width, height - rows)


def launched_maximised(args, out_dir, workdir, prefix):
    """Started as a shortcut set to "Run: Maximised" starts it, at 150 %:
    the show state the launcher gives reaches the window, and the
    maximised client area is the form's, N = 1."""
    label = "[wine start /max at 144 dpi]"
    with wine_desktop(out_dir, workdir, prefix, DENSE_SCREEN, 144, True) as (
            processes, env, xserver, log):
        launcher = start(processes, env, log, ["start", "/wait", "/max", "/unix", args.program])
        window = XWindow(env, find_window(env, launcher, WINDOW_TIMEOUT))
        # Larger than the window opens at 1.5, 837 x 945: maximised.
        if not wait_until(lambda: all(a > b for a, b in zip(window.geometry().size, (837, 945))),
                          WINDOW_TIMEOUT):
            raise AssertionError(f"{label} the window opened at {window.geometry()}, "
                                 f"not maximised")
        renderer = Renderer(args.render, workdir)
        checker = ScreenChecker(xserver, out_dir, SETTLE_TIMEOUT)
        pictures = {}
        shown = {}

        def shows_form():
            geometry = window.geometry()
            client = shown["client"] = wine_client_area(xserver, geometry)
            # Still black before the first paint: not yet the form's.
            if geometry.height - client.height > MAXIMISED_ROWS_LEFT_TO_WINE:
                return False
            if client.size not in pictures:
                pictures[client.size] = renderer.render(client.size, [])
            return checker.settles_on(client, pictures[client.size], timeout=0.001)[1]

        wait_until(shows_form, WINDOW_TIMEOUT, interval=0.05)
        client, geometry = shown["client"], window.geometry()
        if geometry.height - client.height > MAXIMISED_ROWS_LEFT_TO_WINE:
            raise AssertionError(f"{label} the window {geometry} shows a client area of only "
                                 f"{client}")
        checker.check(f"{label} first frame", client, pictures[client.size], [])
        print(f"{label} maximised: {geometry}, its client area {client}, one client pixel a "
              f"device pixel", flush=True)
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
        # One copy of the warm prefix for every density: each case sets its
        # LogPixels before the program starts.
        prefix = wine.copy_prefix(os.path.join(workdir, "prefix-dpi"))
        for case in DENSITIES:
            name = f"wine-{case.screen[0]}x{case.screen[1]}-dpi{case.dpi}" + (
                "" if case.managed else "-bare")
            comparisons += at_density(args, os.path.join(args.out_dir, name), workdir, prefix,
                                      case)
        comparisons += launched_maximised(args, os.path.join(args.out_dir, "wine-max-dpi144"),
                                          workdir, prefix)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
