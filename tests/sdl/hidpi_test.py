#!/usr/bin/env python3
"""The real window on a HiDPI X11 desktop: Xvfb with a large screen and the
X resource `Xft.dpi: 192`, as a desktop set to twice the usual density keeps
it. The window must open twice as large, show every pixel of what
ondavel-render draws as a 2 x 2 block, and take the pointer back to client
pixels: a drag with the real pointer must change the picture as the same
drag, in client pixels, changes the renderer's. A window size that is not a
multiple of 2 gives the client area half of it, rounded down, and the last
column and row of the window show the face colour. GDK_SCALE=1 overrides the
resource and shows the window unscaled.

The scale is lowered until the whole window, its frame included, fits the
screen: under openbox, a 1920 x 1080 screen at `Xft.dpi: 144` (a desktop at
150 %, which asks for 2) opens the window at scale 1, whole and on the
screen; 2560 x 1600 at 192 dpi opens it doubled, whole and on the screen,
but at scale 1 where a panel leaves a work area (_NET_WORKAREA) of 1200
rows. An explicit GDK_SCALE is the user's own choice and is kept, the
window larger than the screen: GDK_SCALE=2 on the 1080-pixel screen and
GDK_SCALE=16 on a 3840 x 2160 one. The window is then moved so that its
title bar lies in the work area, where the window can still be moved by it;
the part of the client area that the screen shows is the renderer's picture.

usage: hidpi_test.py --program build/bin/ondavel --render build/bin/ondavel-render
                     --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

from images import blocks, blocks_part, write_png  # noqa: E402
from processes import Processes, test_arguments, wait_until  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import Geometry, XWindow, find_window, frame_extents  # noqa: E402

SCREEN = (2400, 1600)
CLIENT = (558, 630)    # the client area the window opens with, in client pixels
TIMEOUT = 20.0

# The screens the window must fit: (screen, Xft.dpi, GDK_SCALE, the work
# area a desktop's panel leaves (published without a window manager), the
# scale the window opens at). Without a work area, openbox manages the
# window and says what its frame is.
FIT_CASES = (
    ((1920, 1080), 144, None, None, 1),
    ((2560, 1600), 192, None, None, 2),
    ((1920, 1080), 144, "2", None, 2),
    # 8928 x 10080 pixels and the frame: most of the window off the screen.
    ((3840, 2160), 192, "16", None, 16),
    # A panel leaves 1200 rows of the 1600: 1260 do not fit.
    ((2560, 1600), 192, None, (0, 0, 2560, 1200), 1),
)


class Run:
    def __init__(self, args):
        self.args = args
        self.processes = Processes()
        self.workdir = tempfile.mkdtemp(prefix="ondavel-hidpi-")
        self.log = open(os.path.join(args.out_dir, "ondavel.log"), "wb")
        self.xserver = XServer(self.processes, self.workdir, args.out_dir, screen_size=SCREEN)
        self.xserver.set_resources("Xft.dpi: 192\n")
        self.renderer = Renderer(args.render, self.workdir)
        self.checker = ScreenChecker(self.xserver, args.out_dir, TIMEOUT)

    def start(self, **extra_env):
        env = {k: v for k, v in self.xserver.env.items() if k != "GDK_SCALE"}
        env.update(extra_env)
        program = self.processes.start([self.args.program], env=env, stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        return program, XWindow(self.xserver.env, find_window(self.xserver.env, program, TIMEOUT))

    def opens_at(self, window, size):
        if not wait_until(lambda: window.geometry().size == size, TIMEOUT):
            raise AssertionError(f"the window opened at {window.geometry()}, not {size[0]}x{size[1]}")
        return window.geometry()

    def scaled(self):
        program, window = self.start()
        geometry = self.opens_at(window, (2 * CLIENT[0], 2 * CLIENT[1]))
        script = []
        first = self.renderer.render(CLIENT, script)
        self.checker.check("first frame, doubled", geometry, blocks(first, 2), script)
        print(f"first frame: {geometry}, every pixel of ondavel-render's picture doubled", flush=True)

        # Strip 3 (harmonic 3): its panel begins at client row 630 - 3 x 78
        # = 396, its drawing area one row lower. The press at window pixel
        # (401, 799) lies in client pixel (200, 399), the release at (460,
        # 900) in (230, 450); a mapping that rounded to the nearest client
        # pixel would make the drag one pixel shorter each way.
        left, top = geometry.left, geometry.top
        window.xdotool("mousemove", "--sync", left + 401, top + 799, "mousedown", 1,
                       "mousemove", "--sync", left + 460, top + 900, "mouseup", 1)
        script += ["move 200 399", "press 200 399 left", "move 230 450", "release 230 450 left"]
        dragged = self.renderer.render(CLIENT, script)
        if dragged == first:
            raise AssertionError("the drag is meant to change the picture; its places are wrong")
        self.checker.check("after a drag in strip 3", geometry, blocks(dragged, 2), script)
        # Kept for a person to look at: the window as the screen shows it.
        write_png(os.path.join(self.args.out_dir, "screen-after-drag.png"),
                  self.checker.capture(geometry))
        print("after a drag: the picture of the same drag in client pixels, doubled", flush=True)

        geometry = window.resize(1001, 901, TIMEOUT)
        if geometry.size != (1001, 901):
            raise AssertionError(f"asked for 1001x901, the window is {geometry}")
        script.append("resize 500 450")
        resized = self.renderer.render(CLIENT, script)
        self.checker.check("resized to 1001x901", geometry, blocks(resized, 2, 1001, 901), script)
        print("window 1001x901: client 500x450 doubled, the last column and row in the face "
              "colour", flush=True)
        self.processes.stop(program)

    def overridden(self):
        program, window = self.start(GDK_SCALE="1")
        geometry = self.opens_at(window, CLIENT)
        self.checker.check("GDK_SCALE=1", geometry, self.renderer.render(CLIENT, []), [])
        print("GDK_SCALE=1: the window unscaled", flush=True)
        self.processes.stop(program)

    def close(self):
        self.processes.stop_all()
        self.xserver.close()
        self.log.close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def publish_work_area(env, area):
    """_NET_WORKAREA on the root window, as a desktop's panel has it set."""
    done = subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set",
                           "_NET_WORKAREA", ",".join(map(str, area))], env=env,
                          capture_output=True, text=True, timeout=20)
    if done.returncode != 0:
        raise RuntimeError(f"xprop failed: {done.stderr.strip()}")


def title_bar_inside(outer, client_top, work):
    """Whether the title bar (the frame above the client area) lies in the
    work area: all its rows, and as much of its width as the work area has
    room for."""
    rows = outer[1] >= work[1] and client_top <= work[3]
    width = min(outer[2], work[2]) - max(outer[0], work[0])
    return rows and width == min(outer[2] - outer[0], work[2] - work[0])


def fits(args, screen, dpi, gdk_scale, work_area, scale):
    """The window opened on this screen, at this density."""
    name = f"fit-{screen[0]}x{screen[1]}-dpi{dpi}" + (f"-gdk{gdk_scale}" if gdk_scale else "") + \
        (f"-work{work_area[3]}" if work_area else "")
    out_dir = os.path.join(args.out_dir, name)
    os.makedirs(out_dir)
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="ondavel-fit-")
    xserver = XServer(processes, workdir, out_dir, screen_size=screen)
    log = open(os.path.join(out_dir, "ondavel.log"), "wb")
    try:
        xserver.set_resources(f"Xft.dpi: {dpi}\n")
        if work_area:
            publish_work_area(xserver.env, work_area)
        else:
            xserver.start_window_manager(out_dir)
        env = {k: v for k, v in xserver.env.items() if k != "GDK_SCALE"}
        if gdk_scale:
            env["GDK_SCALE"] = gdk_scale
        program = processes.start([args.program], env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
        window = XWindow(xserver.env, find_window(xserver.env, program, TIMEOUT))
        size = (scale * CLIENT[0], scale * CLIENT[1])
        if not wait_until(lambda: window.geometry().size == size, TIMEOUT):
            raise AssertionError(f"{name}: the window opened at {window.geometry()}, "
                                 f"not {size[0]}x{size[1]}")
        geometry = window.geometry()
        left, right, top, bottom = (0, 0, 0, 0) if work_area else \
            frame_extents(xserver.env, window.id)
        outer = (geometry.left - left, geometry.top - top,
                 geometry.left + geometry.width + right, geometry.top + geometry.height + bottom)
        limits = work_area or (0, 0) + screen
        work = (limits[0], limits[1], limits[0] + limits[2], limits[1] + limits[3])
        on_screen = outer[0] >= work[0] and outer[1] >= work[1] and \
            outer[2] <= work[2] and outer[3] <= work[3]
        if gdk_scale is None and not on_screen:
            raise AssertionError(f"{name}: the window and its frame span {outer}, beyond the "
                                 f"{screen[0]}x{screen[1]} screen")
        if not title_bar_inside(outer, geometry.top, work):
            raise AssertionError(f"{name}: the title bar spans {outer[:3] + (geometry.top,)}, "
                                 f"not inside the work area {work}")
        # The client area's pixels as far as the screen shows them: all of
        # them where the window fits.
        shown = Geometry(max(geometry.left, 0), max(geometry.top, 0),
                         min(geometry.left + geometry.width, screen[0]) - max(geometry.left, 0),
                         min(geometry.top + geometry.height, screen[1]) - max(geometry.top, 0))
        checker = ScreenChecker(xserver, out_dir, TIMEOUT)
        first = Renderer(args.render, workdir).render(CLIENT, [])
        checker.check(f"{name}: first frame", shown,
                      blocks_part(first, scale, shown.left - geometry.left,
                                  shown.top - geometry.top, shown.width, shown.height), [])
        # Kept for a person to look at: the whole screen, frame and all.
        screen_image = xserver.screen()
        write_png(os.path.join(out_dir, "screen.png"),
                  screen_image.crop(0, 0, screen[0], screen[1]))
        where = "whole and on the screen" if on_screen else \
            f"spanning {outer}, its title bar in the work area"
        print(f"{screen[0]}x{screen[1]} at {dpi} dpi"
              f"{' with GDK_SCALE=' + gdk_scale if gdk_scale else ''}"
              f"{' in the work area ' + str(work_area) if work_area else ''}: scale {scale}, "
              f"{geometry}, frame {left},{right},{top},{bottom}, {where}", flush=True)
        processes.stop(program)
    finally:
        processes.stop_all()
        xserver.close()
        log.close()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    args = test_arguments(__doc__)
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    run = Run(args)
    try:
        run.scaled()
        run.overridden()
    finally:
        run.close()
    for case in FIT_CASES:
        fits(args, *case)
    print("passed")


if __name__ == "__main__":
    main()
