#!/usr/bin/env python3
"""The real window on a Wayland desktop: weston (its x11 backend, in a
private Xvfb, see weston.py) as the compositor. The window there is the
native one, in shared memory without OpenGL (libEGL is never mapped), not
SDL's. The real-window sequence of real_window_test.py runs at output scale
1 and 2: after every step the client area on the screen must equal what
ondavel-render draws for the same events, each client pixel a 2 x 2 block at
scale 2, beginning with the first frame where weston placed the window,
before any input (libdecor's frame, drawn at scale 1 before the window is on
an output, lies over its edge). The window's title and app id are read from
weston's scene graph, and so is the cursor it sets over itself, the same
logical size at both scales.
At scale 1 the compositor is then killed: one line, exit code 1; at scale 2
the window is closed with the close button of its decoration (libdecor's):
exit code 0. Where both an X display (XWayland's) and WAYLAND_DISPLAY are
set, the window is the native one. Under XWayland (SDL_VIDEODRIVER=x11
there), SDL's X11 window opens unscaled even where the X desktop asks for
192 dpi, since the compositor scales it, and follows a drag. A window moved
between outputs of scale 1 and 2 follows the scale. A drag of 120 moves is
painted a frame at a time: no buffer is attached before the compositor has
shown the previous one (read from WAYLAND_DEBUG). Without a decoration
plugin for libdecor the window shows undecorated. A compositor without
xdg_wm_base (weston's fullscreen shell): SDL's X11 window where DISPLAY is
set, else one line and exit code 1. With neither a compositor nor an X
display: one line, exit code 1.

Exits 77 (skipped) where weston is not installed.

usage: wayland_test.py --program build/bin/ondavel --render build/bin/ondavel-render
                       --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True

from processes import Processes, test_arguments, wait_until  # noqa: E402
from screen_run import EXIT_TIMEOUT, SETTLE_TIMEOUT, WINDOW_TIMEOUT, Pointer, ScreenRun  # noqa: E402
from scenario import drag_in_strip  # noqa: E402
from screen_check import Renderer, ScreenChecker, ScreenMismatch  # noqa: E402
from weston import WINDOW_PLACE, Weston, WestonWindow  # noqa: E402
from xserver import client_environment  # noqa: E402
from xwindow import XWindow, find_window  # noqa: E402

SKIPPED = 77
OUTPUT_SIZE = (1000, 850)  # logical units: room to grow the window and to drag out of it
TITLE = "Ondavel (?)"
APP_ID = "org.ondavel.Ondavel"


class WaylandRun(ScreenRun):
    """The real-window sequence on weston at one scale. At the end the
    compositor is killed, or the program is ended."""

    screen_size = OUTPUT_SIZE

    def __init__(self, args, scale, kill_compositor):
        super().__init__(args, f"wayland-scale{scale}", with_window_manager=False)
        self.scale = scale
        self.kill_compositor = kill_compositor
        self.weston = None

    def open_desktop(self, processes, workdir):
        self.weston = Weston(processes, workdir, self.out_dir, self.scale, OUTPUT_SIZE)
        program = self.start_program(processes, self.weston.env)
        window = WestonWindow(self.weston, program.pid)
        found = wait_until(window.toplevel, WINDOW_TIMEOUT, interval=0.1)
        if not found:
            raise AssertionError(f"no window of the program on weston within {WINDOW_TIMEOUT} s "
                                 f"(exit code {program.poll()})")
        title, app_id, _ = found
        if (title, app_id) != (TITLE, APP_ID):
            raise AssertionError(f"the window is titled {title!r} with app id {app_id!r}, "
                                 f"not {TITLE!r} of {APP_ID!r}")
        self.log(f"title {title!r}, app id {app_id!r}")
        check_native(program.pid)
        checker = ScreenChecker(self.weston, self.out_dir, SETTLE_TIMEOUT, scale=self.scale)
        geometry = check_untouched_first_frame(checker, window, Renderer(self.args.render, workdir))
        self.log(f"first frame where weston placed it, before any input: {geometry}")
        # Placed where the sequence has room (weston places a new window at
        # random).
        window.move_to(*WINDOW_PLACE)
        size = cursor_size(self.weston, window, program.pid)
        CURSOR_SIZES[self.scale] = size
        self.log(f"cursor over the window: {size[0]} x {size[1]} logical pixels")
        return program, window, checker

    def close(self, processes, program, window):
        if not self.kill_compositor:
            close_by_decoration(self.weston, window, program)
            processes.forget(program)
            self.log("closed with the decoration's close button: exit code 0")
            return
        processes.stop(self.weston.proc)
        try:
            code = program.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program runs on {EXIT_TIMEOUT} s after the compositor "
                                 "ended") from None
        processes.forget(program)
        self.program_log.flush()
        with open(os.path.join(self.out_dir, "ondavel.log"), encoding="utf-8") as f:
            said = f.read()
        lines = said.splitlines()
        if code != 1 or len(lines) != 1 or "lost the display" not in said:
            raise AssertionError(f"the compositor ended: exit code {code} (1 expected), "
                                 f"said {said!r} (one line expected)")
        self.log(f"compositor killed: exit code 1, stderr: {lines[0]}")

    def close_desktop(self):
        if self.weston is not None:
            self.weston.close()


# The cursor's size over the window at each output scale, in logical
# pixels: the theme's arrow at N times its size, shown at buffer scale N, is
# the same size at every scale.
CURSOR_SIZES = {}


def cursor_size(weston, window, pid):
    """The pointer moved onto the window: the program sets its cursor, a
    surface of its own in weston's scene graph. Returns its size in logical
    pixels; the pointer is parked outside again."""
    g = window.geometry()
    inside = window.to_screen(g.left + g.width // 2, g.top + g.height // 2)
    subprocess.run(["xdotool", "mousemove", *map(str, weston.outside), "mousemove", "--sync",
                    *map(str, inside)], env=weston.xserver.env, capture_output=True, timeout=20,
                   check=True)
    pattern = (rf"role wl_pointer-cursor, PID {pid}[^\n]*\n"
               r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
    found = wait_until(lambda: re.search(pattern, weston.scene_graph()), SETTLE_TIMEOUT,
                       interval=0.1)
    window.xdotool()  # parked, and out of the window
    if not found:
        raise AssertionError("no cursor of the program over its window in weston's scene graph")
    x1, y1, x2, y2 = map(int, found.groups())
    return (x2 - x1, y2 - y1)


def check_untouched_first_frame(checker, window, renderer):
    """The first frame where weston placed the window, before the pointer
    or a move has come near it: libdecor draws its frame before the window
    has entered an output, at scale 1, and again at the output's scale once
    it has, and its shadow lies over the client area's edge; the client area
    must show the renderer's picture to its outermost device pixels all the
    same, and not only once libdecor has redrawn its frame for the pointer.
    A failure is not tried again on a new weston as a pointer step is:
    nothing of weston's pointer is involved. Returns the window's
    geometry."""
    geometry = window.geometry()
    try:
        checker.check("first frame, before any input", geometry,
                      renderer.render(geometry.size, []), [])
    except ScreenMismatch as e:
        raise AssertionError(str(e)) from None
    return geometry


def check_native(pid):
    """The window is the native Wayland one: libdecor mapped, and no
    OpenGL (SDL's Wayland window needs libEGL)."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as f:
        maps = f.read()
    if "libEGL" in maps or "libGL" in maps or "libdecor" not in maps:
        raise AssertionError("the Wayland window is not the native one: "
                             + ("libEGL or libGL is mapped" if "libdecor" in maps
                                else "libdecor is not mapped"))


def close_by_decoration(weston, window, program):
    """A click on the close button of the title bar that libdecor draws
    above the client area (a subsurface of the window in weston's scene
    graph, its bottom edge on the client area's top): the program ends
    with exit code 0."""
    g = window.geometry()
    bars = [tuple(map(int, m.groups())) for m in re.finditer(
        r"role wl_subsurface, PID (?:\d+)[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> "
        r"\((-?\d+), (-?\d+)\)", weston.scene_graph())]
    bar = next((b for b in bars if b[3] == g.top and b[0] <= g.left and b[2] >= g.left + g.width),
               None)
    if bar is None:
        raise AssertionError(f"no title bar above the window at {g} in weston's scene graph")
    height = bar[3] - bar[1]
    # The close button is the title bar's last, a square at its right end.
    x, y = bar[2] - height // 2, bar[1] + height // 2
    window.xdotool("mousemove", "--sync", *window.to_screen(x, y), "sleep", 0.3, "click", 1,
                   "sleep", 0.3)
    try:
        code = program.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the program runs on {EXIT_TIMEOUT} s after a click on its close "
                             f"button at ({x}, {y})") from None
    if code != 0:
        raise AssertionError(f"closed with the close button: exit code {code}, 0 expected")


def frames_of(debug_log):
    """From the program's WAYLAND_DEBUG log: how many buffers it attached to
    its window's surface (the first surface it made), how many pointer
    moves it took, and every attach made while the frame callback asked for
    with the previous one was not yet done. (WAYLAND_DEBUG's format:
    "[time]  -> object@id.request(...)" sent, "[time] object@id.event(...)"
    received.)"""
    surface = pointer = None
    pending = None  # the frame callback of the last commit, until done
    attaches = moves = 0
    early = []
    for number, line in enumerate(debug_log.splitlines(), 1):
        if surface is None:
            m = re.search(r"-> wl_compositor@\d+\.create_surface\(new id (wl_surface@\d+)\)", line)
            if m:
                surface = m.group(1)
            continue
        if pointer is None:
            # The program's own pointer is its first; libdecor has another.
            m = re.search(r"-> wl_seat@\d+\.get_pointer\(new id (wl_pointer@\d+)\)", line)
            if m:
                pointer = m.group(1)
        elif f"] {pointer}.motion(" in line:
            moves += 1
        m = re.search(rf"-> {surface}\.frame\(new id (wl_callback@\d+)\)", line)
        if m:
            pending = m.group(1)
        elif pending and re.search(rf"\] {pending}\.done\(", line):
            pending = None
        elif f"-> {surface}.attach(" in line:
            attaches += 1
            if pending and attaches > 1:
                early.append(number)
    return attaches, moves, early


class WestonCheck:
    """One check's own weston: its out folder (emptied first), a work folder,
    the program's log there, and weston started with the arguments given;
    all stopped, closed and removed when the check ends, however it ends."""

    def __init__(self, args, name, scale, size, log_name="ondavel.log", **weston_options):
        self.out_dir = os.path.join(args.out_dir, name)
        self.log_path = os.path.join(self.out_dir, log_name)
        self._name = name
        self._weston_args = (scale, size)
        self._weston_options = weston_options
        self.processes = Processes()
        self.weston = None
        self.log = None
        self.workdir = None

    def __enter__(self):
        shutil.rmtree(self.out_dir, ignore_errors=True)
        os.makedirs(self.out_dir)
        self.workdir = tempfile.mkdtemp(prefix=f"ondavel-{self._name}-")
        self.log = open(self.log_path, "wb")
        try:
            self.weston = Weston(self.processes, self.workdir, self.out_dir, *self._weston_args,
                                 **self._weston_options)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def show(self, program, env, what="no window of the program on weston"):
        """Starts the program on this weston, its output in the check's log,
        and waits for its window: the process and the window; `what` is the
        failure's message when none shows."""
        process = self.processes.start([program], env=env, stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        window = WestonWindow(self.weston, process.pid)
        if not wait_until(window.toplevel, WINDOW_TIMEOUT, interval=0.1):
            raise AssertionError(what)
        return process, window

    def __exit__(self, *exc):
        self.processes.stop_all()
        if self.weston is not None:
            self.weston.close()
        if not self.log.closed:
            self.log.close()
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False


def check_frame_pacing(args):
    """A drag of many small moves: each buffer after the first is attached
    only once the compositor has said the previous frame was shown (its
    frame callback), so a flood of moves is painted once a frame; and the
    window then shows what ondavel-render draws for the same moves."""
    with WestonCheck(args, "frame-pacing", 1, OUTPUT_SIZE, log_name="wayland-debug.log") as check:
        processes, weston, log = check.processes, check.weston, check.log
        out_dir, workdir = check.out_dir, check.workdir
        log_path = check.log_path
        program, window = check.show(args.program, dict(weston.env, WAYLAND_DEBUG="1"))
        window.move_to(*WINDOW_PLACE)
        geometry = window.geometry()
        renderer = Renderer(args.render, workdir)
        checker = ScreenChecker(weston, out_dir, SETTLE_TIMEOUT)
        script = []
        moves = [(200 + i, 10 + (i * 7) % 50) for i in range(1, 121)]
        Pointer(window).perform(drag_in_strip(3, (200, 10), *moves)(geometry, OUTPUT_SIZE),
                                geometry, script)
        checker.check("after a drag of 120 moves", geometry, renderer.render((558, 630), script),
                      script)
        processes.stop(program)
        log.close()
        with open(log_path, encoding="utf-8", errors="replace") as f:
            attaches, moves_seen, early = frames_of(f.read())
        if early:
            raise AssertionError(f"buffers attached before the previous frame was shown, at "
                                 f"lines {early[:5]} of {log_path}")
        if attaches < 2 or moves_seen < 100:
            raise AssertionError(f"{attaches} buffers attached for {moves_seen} moves: the log "
                                 f"{log_path} does not show the drag")
        print(f"[frame pacing] {moves_seen} moves, {attaches} frames, each after the previous "
              "one was shown", flush=True)
        return checker.comparisons


def check_without_decoration_plugin(args):
    """libdecor without a plugin to draw decorations (its plugin folder
    empty): the window shows undecorated, its first frame as ondavel-render
    draws it, and libdecor says so in a line of its own."""
    with WestonCheck(args, "no-decoration-plugin", 1, OUTPUT_SIZE) as check:
        processes, weston, log = check.processes, check.weston, check.log
        out_dir, workdir = check.out_dir, check.workdir
        log_path = check.log_path
        plugins = os.path.join(workdir, "no-plugins")
        os.makedirs(plugins)
        program, window = check.show(
            args.program, dict(weston.env, LIBDECOR_PLUGIN_DIR=plugins),
            "without a decoration plugin: no window of the program on weston")
        window.move_to(*WINDOW_PLACE)
        geometry = window.geometry()
        checker = ScreenChecker(weston, out_dir, SETTLE_TIMEOUT)
        checker.check("undecorated: first frame", geometry,
                      Renderer(args.render, workdir).render((558, 630), []), [])
        if "wl_subsurface" in weston.scene_graph():
            raise AssertionError("without a decoration plugin the window has a decoration")
        processes.stop(program)
        log.close()
        with open(log_path, encoding="utf-8", errors="replace") as f:
            said = f.read().strip()
        print(f"[no decoration plugin] undecorated, first frame as the renderer's; libdecor says: "
              f"{said!r}", flush=True)
        return checker.comparisons


def check_two_outputs(args):
    """Outputs of scale 1 and 2 side by side: the window moved from one to
    the other and back shows its pixels as 1 x 1, then 2 x 2 blocks, then
    1 x 1 again, and a drag on the scale-2 output lands in client pixels."""
    size = (800, 700)
    with WestonCheck(args, "two-outputs", 1, size, second_scale=2) as check:
        processes, weston = check.processes, check.weston
        out_dir, workdir = check.out_dir, check.workdir
        program, window = check.show(args.program, weston.env)
        renderer = Renderer(args.render, workdir)
        checkers = {n: ScreenChecker(weston, out_dir, SETTLE_TIMEOUT, scale=n,
                                     origin=(x_left - n * left, 0))
                    for left, n, x_left in weston.outputs}
        script = []
        for step, (left, n) in enumerate(((10, 1), (size[0] + 10, 2), (10, 1))):
            window.move_to(left, WINDOW_PLACE[1])
            geometry = window.geometry()
            if step == 1:
                pointer = Pointer(window)
                pointer.perform(drag_in_strip(3, (200, 10), (230, 60))(geometry, size), geometry,
                                script)
            checkers[n].check(f"{step + 1}: on the output of scale {n}", geometry,
                              renderer.render((558, 630), script), script)
            print(f"[two outputs] {geometry}: every pixel a {n} x {n} block"
                  f"{', after a drag' if step == 1 else ''}", flush=True)
        processes.stop(program)
        return sum(c.comparisons for c in checkers.values())


def framed(weston, x_window):
    """The X window's geometry once weston's window manager has framed it:
    its client area then lies inside the frame's view in the scene graph."""
    geometry = x_window.geometry()
    for view in re.finditer(r"top-level window 'Ondavel \(\?\)'[^\n]*\n"
                            r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)",
                            weston.scene_graph()):
        x1, y1, x2, y2 = map(int, view.groups())
        if (x1 < geometry.left and geometry.left + geometry.width < x2
                and y1 < geometry.top and geometry.top + geometry.height < y2):
            return geometry
    return None


def check_xwayland(args):
    """An X11 window under XWayland at 192 dpi: unscaled, and a drag in
    strip 3 changes it as the renderer's picture. weston frames the window
    itself; the client area's place is read with xwininfo on XWayland's
    display, which in weston's rootless XWayland is its place on the
    output."""
    with WestonCheck(args, "xwayland", 1, OUTPUT_SIZE, xwayland=True) as check:
        processes, weston, log = check.processes, check.weston, check.log
        out_dir, workdir = check.out_dir, check.workdir
        env = dict(weston.env, DISPLAY=weston.x_display)
        # With both displays and no driver chosen: the native window, not one
        # through XWayland.
        native = processes.start([args.program], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT)
        if not wait_until(WestonWindow(weston, native.pid).toplevel, WINDOW_TIMEOUT, interval=0.1):
            raise AssertionError("with DISPLAY and WAYLAND_DISPLAY set, the program shows no "
                                 "native Wayland window")
        check_native(native.pid)
        processes.stop(native)
        print("[xwayland] DISPLAY and WAYLAND_DISPLAY set: the native Wayland window", flush=True)
        # The X desktop asks for twice the density: not applied under XWayland.
        subprocess.run(["xrdb", "-nocpp", "-merge"], input="Xft.dpi: 192\n", text=True, env=env,
                       capture_output=True, timeout=20, check=True)
        program = processes.start([args.program], env=dict(env, SDL_VIDEODRIVER="x11"),
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        x_window = XWindow(env, find_window(env, program, WINDOW_TIMEOUT))
        renderer = Renderer(args.render, workdir)
        checker = ScreenChecker(weston, out_dir, SETTLE_TIMEOUT)
        geometry = wait_until(lambda: framed(weston, x_window), WINDOW_TIMEOUT, interval=0.1)
        if not geometry:
            raise AssertionError(f"weston did not frame the X window ({x_window.geometry()})")
        first = renderer.render((558, 630), [])
        if geometry.size != (558, 630):
            raise AssertionError(f"under XWayland at Xft.dpi 192 the window is {geometry}, "
                                 "not 558x630: scaled by the program too")
        pointer = WestonWindow(weston, program.pid)
        pointer.xdotool()  # weston's cursor away from the window
        checker.check("XWayland: first frame", geometry, first, [])
        # Strip 3's drawing area begins one row below its panel's top. A
        # press that follows the pointer's entry at once, or a move that
        # follows the press at once, is at times lost between weston and
        # XWayland: the steps are apart by a moment, as a person's are.
        top = 630 - 3 * (630 // 8) + 1
        script = [f"move 200 {top + 10}", f"press 200 {top + 10} left",
                  f"move 240 {top + 60}", f"release 240 {top + 60} left"]
        pointer.xdotool("mousemove", "--sync", geometry.left + 200, geometry.top + top + 10,
                        "sleep", 0.3, "mousedown", 1, "sleep", 0.3,
                        "mousemove", "--sync", geometry.left + 240, geometry.top + top + 60,
                        "sleep", 0.3, "mouseup", 1)
        dragged = renderer.render((558, 630), script)
        if dragged == first:
            raise AssertionError("the drag is meant to change the picture; its places are wrong")
        checker.check("XWayland: after a drag in strip 3", geometry, dragged, script)
        print(f"[xwayland] at Xft.dpi 192: {geometry}, unscaled; a drag as the renderer's",
              flush=True)
        processes.stop(program)
        return checker.comparisons


def check_without_required_global(args):
    """weston's fullscreen shell offers no xdg_wm_base: the native window
    declines without a word, and SDL's X11 window opens where DISPLAY is set
    (here the Xvfb weston shows its output in); without DISPLAY, one line
    and exit code 1."""
    with WestonCheck(args, "no-xdg-shell", 1, OUTPUT_SIZE, shell="fullscreen-shell.so") as check:
        processes, weston, log, out_dir = check.processes, check.weston, check.log, check.out_dir
        env = {k: v for k, v in weston.env.items() if k != "DISPLAY"}
        done = subprocess.run([args.program], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=EXIT_TIMEOUT)
        lines = done.stderr.splitlines()
        if done.returncode != 1 or len(lines) != 1 or done.stdout:
            raise AssertionError(f"without xdg_wm_base and DISPLAY: exit code {done.returncode}, "
                                 f"stdout {done.stdout!r}, stderr {done.stderr!r}")
        print(f"[no xdg_wm_base, no X display] exit code 1, stderr: {lines[0]}", flush=True)
        env = dict(weston.env, DISPLAY=weston.xserver.display)
        program = processes.start([args.program], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT)
        find_window(env, program, WINDOW_TIMEOUT)
        processes.stop(program)
        log.flush()
        with open(os.path.join(out_dir, "ondavel.log"), encoding="utf-8") as f:
            said = f.read()
        if said:
            raise AssertionError(f"the native window declined with words: {said!r}")
        print("[no xdg_wm_base, DISPLAY set] SDL's X11 window, nothing said", flush=True)


def check_without_compositor(program):
    """WAYLAND_DISPLAY names no compositor that could show the window, and
    there is no X display: in each case the native window declines without
    a word, and the one line is the X11 window's, exit code 1. The cases: no
    socket at all; a socket path too long for an address (libwayland would
    say so itself); a socket whose other end hangs up at once."""
    with tempfile.TemporaryDirectory(prefix="ondavel-wayland-runtime-") as runtime_dir:
        hang_up = os.path.join(runtime_dir, "hangs-up")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(hang_up)
        server.listen(8)

        def hang_up_on_each():
            while True:
                try:
                    connection, _ = server.accept()
                except OSError:
                    return
                connection.close()

        threading.Thread(target=hang_up_on_each, daemon=True).start()
        cases = (("no socket", "wayland-absent"),
                 ("a path too long for a socket", "w" * 200),
                 ("a socket that hangs up", hang_up))
        try:
            for what, name in cases:
                env = client_environment(None)
                env.update(XDG_RUNTIME_DIR=runtime_dir, WAYLAND_DISPLAY=name)
                done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=EXIT_TIMEOUT)
                lines = done.stderr.splitlines()
                if (done.returncode != 1 or len(lines) != 1 or done.stdout
                        or "DISPLAY is unset" not in lines[0]):
                    raise AssertionError(f"{what}, no X display: exit code {done.returncode}, "
                                         f"stdout {done.stdout!r}, stderr {done.stderr!r}")
                print(f"[{what}, no X display] exit code 1, stderr: {lines[0]}", flush=True)
        finally:
            server.close()


def main():
    args = test_arguments(__doc__)
    if not shutil.which("weston") or not shutil.which("weston-debug"):
        print("weston is not installed (scripts/install-deps test): skipped")
        sys.exit(SKIPPED)
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    began = time.monotonic()
    comparisons = 0
    for scale, kill in ((1, True), (2, False)):
        try:
            comparisons += WaylandRun(args, scale, kill).run()
        except ScreenMismatch as e:
            # weston's x11 backend now and then takes the X pointer's entry
            # into its window with an offset, and a drag lands elsewhere: the
            # run is tried once more, on a new weston; its evidence is kept.
            print(f"[wayland-scale{scale}] tried again after: {str(e).splitlines()[0]}",
                  flush=True)
            run = WaylandRun(args, scale, kill)
            run.name += "-again"
            run.out_dir += "-again"
            shutil.rmtree(run.out_dir, ignore_errors=True)
            os.makedirs(run.out_dir)
            comparisons += run.run()
    if CURSOR_SIZES.get(1) != CURSOR_SIZES.get(2) or not 8 <= CURSOR_SIZES[1][0] <= 64:
        raise AssertionError(f"the cursor's logical size at scale 1 and 2: {CURSOR_SIZES} "
                             "(the same, the theme's arrow, expected)")
    comparisons += check_two_outputs(args)
    comparisons += check_frame_pacing(args)
    comparisons += check_without_decoration_plugin(args)
    comparisons += check_xwayland(args)
    check_without_required_global(args)
    check_without_compositor(args.program)
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
