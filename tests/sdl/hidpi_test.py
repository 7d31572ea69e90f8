#!/usr/bin/env python3
"""The real window on high-density X11 desktops: Xvfb with large screens and
the X resource `Xft.dpi`, as a desktop set to 125 %, 150 %, 175 % or 200 %
keeps it. The desktop's scale is s = Xft.dpi / 96, exactly; the window opens
at its design size (558 x 630 logical pixels) times s in screen pixels, and
each client pixel is an N x N block of them, N = floor(s). So at 120, 144
and 168 dpi the form simply gets more pixels, one screen pixel each: 700 x
790, 837 x 945 and 980 x 1106, the picture exactly what ondavel-render
draws for a client area of that size. At 192 dpi the window is doubled,
every pixel of the renderer's 558 x 630 picture a 2 x 2 block, and the
pointer is mapped back to client pixels by rounding down: a drag with the
real pointer changes the picture as the same drag, in client pixels,
changes the renderer's. A window size that is not a multiple of N gives the
client area 1/N of it, rounded down, and the last column and row show the
face colour: at 240 dpi the window opens at 1395 x 1575, the form 697 x 787
in 2 x 2 blocks. GDK_SCALE=1 overrides the resource and shows the window
unscaled.

The scale is lowered, in steps of 1/96, until the whole window, its frame
included, fits the work area: under openbox a 1920 x 1080 screen at 144 dpi
needs no lowering (837 x 945 fits); 2560 x 1600 at 192 dpi opens the
window doubled, whole and on the screen; where a panel leaves a work area
(_NET_WORKAREA) of 1200 rows, 192 dpi is lowered to the largest k/96 at
which the window and its frame fit. A maximised window at 144 dpi gives the
form the whole maximised client area, one screen pixel a client pixel.

An explicit GDK_SCALE is the user's own choice and is kept, the window
larger than the screen: GDK_SCALE=2 on the 1080-pixel screen and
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

DESIGN = (558, 630)    # the window's size at 96 dpi, in client pixels
TIMEOUT = 20.0

# The densities between whole scales, on a screen where the window fits as
# asked: (Xft.dpi, the window's size in screen pixels, the design's times
# dpi / 96). N is 1: the client area is the window's. (At 240 dpi, on a
# larger screen, 1395 x 1575 and N = 2: the form 697 x 787, the last column
# and row in the face colour.)
FRACTIONAL = ((120, (700, 790)), (144, (837, 945)), (168, (980, 1106)))

# A panel leaves 1200 rows of 2560 x 1600 at 192 dpi. Without a window
# manager the frame is assumed at s = 2: 8 pixels at the sides and bottom, 64
# at the top, so the client area may have 1200 - 72 = 1128 rows. At k/96 the
# height is 630 x k / 96, the design's height raised by up to 16 where that
# makes it whole, else rounded: k = 172 gives 1128.75 -> 1129, too many;
# 171 (57/32) is whole at 640 rows, 1140, too many; 170 (85/48) is whole for
# no height from 630 to 646, so 1115.625 -> 1116 rows and 558 x 85/48 =
# 988.125 -> 988 columns. N = 1.
WORK_AREA = (0, 0, 2560, 1200)
LOWERED = (988, 1116)


class Desktop:
    """One X server of a screen size, optionally under openbox, on which
    the program is started again and again at the densities asked for."""

    def __init__(self, args, name, screen, window_manager):
        self.args = args
        self.name = name
        self.screen = screen
        self.out_dir = os.path.join(args.out_dir, name)
        os.makedirs(self.out_dir)
        self.processes = Processes()
        self.workdir = tempfile.mkdtemp(prefix="ondavel-hidpi-")
        self.log = open(os.path.join(self.out_dir, "ondavel.log"), "wb")
        self.xserver = XServer(self.processes, self.workdir, self.out_dir, screen_size=screen)
        self.managed = window_manager
        if window_manager:
            self.xserver.start_window_manager(self.out_dir)
        self.work_area = None
        self.renderer = Renderer(args.render, self.workdir)
        self.checker = ScreenChecker(self.xserver, self.out_dir, TIMEOUT)

    def publish_work_area(self, area):
        """_NET_WORKAREA on the root window, as a desktop's panel has it set
        (published without a window manager, which would set its own)."""
        done = subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set",
                               "_NET_WORKAREA", ",".join(map(str, area))], env=self.xserver.env,
                              capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            raise RuntimeError(f"xprop failed: {done.stderr.strip()}")
        self.work_area = area

    def start(self, dpi, gdk_scale=None):
        """The program started on this desktop at Xft.dpi `dpi`."""
        self.xserver.set_resources(f"Xft.dpi: {dpi}\n")
        env = {k: v for k, v in self.xserver.env.items() if k != "GDK_SCALE"}
        if gdk_scale:
            env["GDK_SCALE"] = gdk_scale
        program = self.processes.start([self.args.program], env=env, stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        return program, XWindow(self.xserver.env, find_window(self.xserver.env, program, TIMEOUT))

    def stop(self, program):
        self.processes.stop(program)

    def opens_at(self, window, size, label):
        if not wait_until(lambda: window.geometry().size == size, TIMEOUT):
            raise AssertionError(f"{label}: the window opened at {window.geometry()}, "
                                 f"not {size[0]}x{size[1]}")
        return window.geometry()

    def frame(self, window):
        """The frame around the window: left, right, top, bottom (openbox's
        own, or none without a window manager)."""
        return frame_extents(self.xserver.env, window.id) if self.managed else (0, 0, 0, 0)

    def outer(self, window, geometry):
        left, right, top, bottom = self.frame(window)
        return (geometry.left - left, geometry.top - top,
                geometry.left + geometry.width + right, geometry.top + geometry.height + bottom)

    def work(self):
        """The work area as a rectangle (left, top, right, bottom)."""
        area = self.work_area or (0, 0) + self.screen
        return (area[0], area[1], area[0] + area[2], area[1] + area[3])

    def whole_inside(self, window, geometry, label):
        """The window and its frame lie inside the work area."""
        outer = self.outer(window, geometry)
        work = self.work()
        if not (outer[0] >= work[0] and outer[1] >= work[1] and outer[2] <= work[2]
                and outer[3] <= work[3]):
            raise AssertionError(f"{label}: the window and its frame span {outer}, beyond the "
                                 f"work area {work}")
        return outer

    def keep(self, label):
        """The whole screen, frame and all, kept for a person to look at."""
        slug = label.replace(" ", "-").replace("/", "-")
        write_png(os.path.join(self.out_dir, f"screen-{slug}.png"),
                  self.xserver.screen().crop(0, 0, self.screen[0], self.screen[1]))

    def close(self):
        self.processes.stop_all()
        self.xserver.close()
        self.log.close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def drag(window, geometry, block, press, release):
    """A drag with the real pointer from window pixel `press` to `release`,
    and the same drag as script lines in client pixels: each window pixel
    lies in client pixel floor(window pixel / N)."""
    left, top = geometry.left, geometry.top
    window.xdotool("mousemove", "--sync", left + press[0], top + press[1], "mousedown", 1,
                   "mousemove", "--sync", left + release[0], top + release[1], "mouseup", 1)
    px, py = press[0] // block, press[1] // block
    rx, ry = release[0] // block, release[1] // block
    return [f"move {px} {py}", f"press {px} {py} left", f"move {rx} {ry}",
            f"release {rx} {ry} left"]


def in_strip_3(size, block):
    """A press and a release in strip 3 (harmonic 3) of a client area this
    size, in window pixels at N = block: its panel is the third of five of
    height h = rows div 8 stacked upwards from the bottom (the layout), and
    the drag goes from a quarter of its height to three quarters, rightwards.
    Each lands on the last window pixel of its client pixel's block, where a
    mapping that rounded to the nearest would take the next one."""
    width, height = size
    h = height // 8
    top = height - 3 * h
    points = ((width * 36 // 100, top + h // 4), (width * 41 // 100, top + 3 * h // 4))
    return tuple((x * block + block - 1, y * block + block - 1) for x, y in points)


def at_density(desktop, dpi, size):
    """Xft.dpi that is not a whole scale: the window of `size` screen
    pixels, each client pixel an N x N block, N = dpi div 96; the client
    area the window's size over N, rounded down, the rest in the face
    colour; the renderer's picture of that client area, and a drag."""
    block = dpi // 96
    form = (size[0] // block, size[1] // block)
    label = f"{desktop.name} at {dpi} dpi"
    program, window = desktop.start(dpi)
    geometry = desktop.opens_at(window, size, label)
    outer = desktop.whole_inside(window, geometry, label)
    first = desktop.renderer.render(form, [])
    desktop.checker.check(f"{label}: first frame", geometry, blocks(first, block, *size), [])
    script = drag(window, geometry, block, *in_strip_3(form, block))
    dragged = desktop.renderer.render(form, script)
    if dragged == first:
        raise AssertionError(f"{label}: the drag is meant to change the picture; its places "
                             f"are wrong")
    desktop.checker.check(f"{label}: after a drag in strip 3", geometry,
                          blocks(dragged, block, *size), script)
    desktop.keep(f"dpi{dpi}")
    blocked = f" in {block} x {block} blocks" if block > 1 else ""
    print(f"{label}: {geometry}, its frame {outer} in the work area; the first frame and a "
          f"drag are ondavel-render's pictures of {form[0]}x{form[1]}{blocked}", flush=True)
    desktop.stop(program)


def doubled(desktop):
    """192 dpi: the design doubled, the pointer mapped back by rounding
    down, and a resize to an odd size keeping N = 2."""
    label = f"{desktop.name} at 192 dpi"
    program, window = desktop.start(192)
    geometry = desktop.opens_at(window, (2 * DESIGN[0], 2 * DESIGN[1]), label)
    desktop.whole_inside(window, geometry, label)
    first = desktop.renderer.render(DESIGN, [])
    desktop.checker.check(f"{label}: first frame, doubled", geometry, blocks(first, 2), [])
    print(f"{label}: {geometry}, every pixel of ondavel-render's picture doubled", flush=True)

    # Strip 3 (harmonic 3): its panel begins at client row 630 - 3 x 78 =
    # 396, its drawing area one row lower. The press at window pixel (401,
    # 799) lies in client pixel (200, 399), the release at (460, 900) in
    # (230, 450); a mapping that rounded to the nearest client pixel would
    # make the drag one pixel shorter each way.
    script = drag(window, geometry, 2, (401, 799), (460, 900))
    dragged = desktop.renderer.render(DESIGN, script)
    if dragged == first:
        raise AssertionError("the drag is meant to change the picture; its places are wrong")
    desktop.checker.check(f"{label}: after a drag in strip 3", geometry, blocks(dragged, 2),
                          script)
    desktop.keep("dpi192-after-drag")
    print(f"{label}: after a drag, the picture of the same drag in client pixels, doubled",
          flush=True)

    geometry = window.resize(1001, 901, TIMEOUT)
    if geometry.size != (1001, 901):
        raise AssertionError(f"asked for 1001x901, the window is {geometry}")
    script.append("resize 500 450")
    resized = desktop.renderer.render(DESIGN, script)
    desktop.checker.check(f"{label}: resized to 1001x901", geometry,
                          blocks(resized, 2, 1001, 901), script)
    print(f"{label}: window 1001x901, client 500x450 doubled, the last column and row in the "
          f"face colour", flush=True)
    desktop.stop(program)


def unscaled_by_choice(desktop):
    """GDK_SCALE=1 at 192 dpi: the user's scale wins over the resource."""
    label = f"{desktop.name} at 192 dpi with GDK_SCALE=1"
    program, window = desktop.start(192, gdk_scale="1")
    geometry = desktop.opens_at(window, DESIGN, label)
    desktop.checker.check(label, geometry, desktop.renderer.render(DESIGN, []), [])
    print(f"{label}: the window unscaled", flush=True)
    desktop.stop(program)


def lowered_to_fit(desktop):
    """192 dpi in a work area of 1200 rows: lowered in steps of 1/96 to the
    largest scale at which the window and its assumed frame fit."""
    desktop.publish_work_area(WORK_AREA)
    label = f"{desktop.name} at 192 dpi in the work area {WORK_AREA}"
    program, window = desktop.start(192)
    geometry = desktop.opens_at(window, LOWERED, label)
    # Without a window manager nothing frames it: the window itself lies in
    # the work area (the frame it was fitted with is only assumed).
    outer = desktop.whole_inside(window, geometry, label)
    desktop.checker.check(f"{label}: first frame", geometry,
                          desktop.renderer.render(LOWERED, []), [])
    print(f"{label}: lowered to 85/48, {geometry}, {outer} in the work area", flush=True)
    desktop.stop(program)


def title_bar_inside(outer, client_top, work):
    """Whether the title bar (the frame above the client area) lies in the
    work area: all its rows, and as much of its width as the work area has
    room for."""
    rows = outer[1] >= work[1] and client_top <= work[3]
    width = min(outer[2], work[2]) - max(outer[0], work[0])
    return rows and width == min(outer[2] - outer[0], work[2] - work[0])


def kept(desktop, dpi, gdk_scale):
    """An explicit GDK_SCALE, kept as given: the window at the design times
    that scale however large, its title bar in the work area, and the part
    of the client area that the screen shows the renderer's picture in
    blocks."""
    scale = int(gdk_scale)
    label = f"{desktop.name} at {dpi} dpi with GDK_SCALE={gdk_scale}"
    program, window = desktop.start(dpi, gdk_scale=gdk_scale)
    geometry = desktop.opens_at(window, (scale * DESIGN[0], scale * DESIGN[1]), label)
    outer = desktop.outer(window, geometry)
    if not title_bar_inside(outer, geometry.top, desktop.work()):
        raise AssertionError(f"{label}: the title bar spans {outer[:3] + (geometry.top,)}, not "
                             f"inside the work area {desktop.work()}")
    screen = desktop.screen
    shown = Geometry(max(geometry.left, 0), max(geometry.top, 0),
                     min(geometry.left + geometry.width, screen[0]) - max(geometry.left, 0),
                     min(geometry.top + geometry.height, screen[1]) - max(geometry.top, 0))
    first = desktop.renderer.render(DESIGN, [])
    desktop.checker.check(f"{label}: first frame", shown,
                          blocks_part(first, scale, shown.left - geometry.left,
                                      shown.top - geometry.top, shown.width, shown.height), [])
    desktop.keep(f"gdk{gdk_scale}")
    print(f"{label}: {geometry}, spanning {outer}, its title bar in the work area", flush=True)
    desktop.stop(program)


def root_work_area(env):
    """The work area the window manager publishes: left, top, right,
    bottom."""
    done = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=env, capture_output=True,
                          text=True, timeout=20)
    values = [int(v) for v in done.stdout.split("=")[-1].split(",")[:4]]
    if done.returncode != 0 or len(values) != 4:
        raise AssertionError(f"no work area on the root window: {done.stdout.strip()!r}")
    return (values[0], values[1], values[0] + values[2], values[1] + values[3])


def maximised(desktop, dpi, size):
    """Maximised by the window manager at a fractional scale: the window
    fills the work area, and the form gets all of its client area, N = 1."""
    label = f"{desktop.name} at {dpi} dpi, maximised"
    program, window = desktop.start(dpi)
    desktop.opens_at(window, size, label)
    done = subprocess.run(["wmctrl", "-i", "-r", hex(window.id), "-b",
                           "add,maximized_vert,maximized_horz"], env=desktop.xserver.env,
                          capture_output=True, text=True, timeout=20)
    if done.returncode != 0:
        raise RuntimeError(f"wmctrl failed: {done.stderr.strip()}")
    work = root_work_area(desktop.xserver.env)
    if not wait_until(lambda: desktop.outer(window, window.geometry()) == work, TIMEOUT):
        raise AssertionError(f"{label}: the window and its frame span "
                             f"{desktop.outer(window, window.geometry())}, not the work area "
                             f"{work}")
    geometry = window.geometry()
    script = [f"resize {geometry.width} {geometry.height}"]
    desktop.checker.check(f"{label}: first frame", geometry,
                          desktop.renderer.render(size, script), script)
    desktop.keep(f"dpi{dpi}-maximised")
    print(f"{label}: {geometry}, the form {geometry.width}x{geometry.height}, every pixel "
          f"ondavel-render's", flush=True)
    desktop.stop(program)


def on(args, name, screen, window_manager, *cases):
    """The cases, one after the other, on one X server."""
    desktop = Desktop(args, name, screen, window_manager)
    try:
        for case, *arguments in cases:
            case(desktop, *arguments)
    finally:
        desktop.close()


def main():
    args = test_arguments(__doc__)
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    # Under openbox, which frames the window and says how (_NET_FRAME_EXTENTS).
    on(args, "openbox-1920x1080", (1920, 1080), True,
       (at_density, 144, (837, 945)),
       (maximised, 144, (837, 945)),
       (kept, 144, "2"))
    on(args, "openbox-2560x1600", (2560, 1600), True,
       *((at_density, dpi, size) for dpi, size in FRACTIONAL),
       (doubled,))
    # GDK_SCALE=16: 8928 x 10080 pixels and the frame, most of the window
    # off the screen.
    on(args, "openbox-3840x2160", (3840, 2160), True,
       (at_density, 240, (1395, 1575)),
       (kept, 192, "16"))
    # Without a window manager: the frame assumed; last, a panel's work area.
    on(args, "bare-2560x1600", (2560, 1600), False,
       (doubled,),
       (unscaled_by_choice,),
       (lowered_to_fit,))
    print("passed")


if __name__ == "__main__":
    main()
