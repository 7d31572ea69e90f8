"""weston as the Wayland compositor of a test: its x11 backend shows the
output in a window of a private Xvfb, whose pointer and keyboard are then
weston's seat (its headless backend has none, and SDL cannot start without
one). The screen is read from the Xvfb; the pointer is driven with xdotool
on it.

weston's x11 backend takes the X pointer's absolute position only when the
pointer enters its window, and draws its own cursor into the picture. So
every pointer step starts with the X pointer outside weston's window and
enters it with its first move, and ends with the cursor parked in a corner
of the output, away from the program's window, before the pointer leaves
again and the screen is read."""

import os
import re
import subprocess

from processes import wait_until
from xserver import XServer, client_environment
from xwindow import Geometry

SOCKET = "ondavel-test"
READY_TIMEOUT = 20.0
# Where the program's window is moved to on the output (logical units):
# below weston's panel, with room to grow and to drag out of it.
WINDOW_PLACE = (10, 50)


class Weston:
    """weston at a whole scale, its output output_size logical units large,
    optionally with XWayland. With second_scale, a second output of the
    same logical size at that scale lies right of the first (weston then
    shows each output in an X window of its own, the second one right of
    the first on the Xvfb). With shell, another of weston's shells than its
    desktop shell (fullscreen-shell.so offers no xdg_wm_base)."""

    def __init__(self, processes, workdir, log_dir, scale, output_size, xwayland=False,
                 second_scale=None, shell=None):
        self._processes = processes
        self.scale = scale
        self.output_size = output_size
        width, height = output_size
        # (left edge in logical units, scale, left edge of its X window)
        self.outputs = [(0, scale, 0)]
        if second_scale:
            # Far enough right that a drag from it to the first output stays
            # on the Xvfb in its units.
            self.outputs.append((width, second_scale, width * second_scale + 100))
        tallest = max(n for _, n, _ in self.outputs) * height
        # Room beside and below weston's windows for the X pointer to leave.
        self.xserver = XServer(processes, workdir, log_dir,
                               screen_size=(self.outputs[-1][2] + width * self.outputs[-1][1] + 100,
                                            tallest + 100))
        self.outside = (width * scale + 50, tallest + 50)
        self.runtime_dir = os.path.join(workdir, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        self._log_path = os.path.join(log_dir, "weston.log")
        self._log = open(self._log_path, "wb")
        argv = ["weston", "--backend=x11-backend.so", f"--width={width}", f"--height={height}",
                "--use-pixman", f"--socket={SOCKET}", "--idle-time=0",
                "--debug"]  # --debug: weston-debug's scene graph
        if xwayland:
            argv.append("--xwayland")
        if shell:
            argv.append(f"--shell={shell}")
        if second_scale:
            config = os.path.join(workdir, "weston.ini")
            with open(config, "w") as f:
                f.write(f"[output]\nname=screen0\nscale={scale}\n\n"
                        f"[output]\nname=screen1\nscale={second_scale}\n")
            argv += ["--output-count=2", f"--config={config}"]
        else:
            argv.append(f"--scale={scale}")  # on the command line it overrides the file's
        env = dict(self.xserver.env, XDG_RUNTIME_DIR=self.runtime_dir)
        self.proc = processes.start(argv, env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                    stderr=subprocess.STDOUT)
        self.env = client_environment(None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=SOCKET)
        if not wait_until(self._ready, READY_TIMEOUT, interval=0.1):
            raise RuntimeError(f"weston did not come up within {READY_TIMEOUT} s "
                               f"({self._log_tail()})")
        self.x_display = self._xwayland_display() if xwayland else None
        if second_scale:
            self._place_second_window()
        # The X pointer starts in the middle of the Xvfb, inside weston's
        # window, where weston never saw it enter: it leaves and enters once.
        subprocess.run(["xdotool", "mousemove", *map(str, self.outside), "mousemove", "--sync",
                        "10", "10", "mousemove", "--sync", *map(str, self.outside)],
                       env=self.xserver.env, capture_output=True, timeout=20, check=True)

    def _place_second_window(self):
        """Both X windows open at the Xvfb's origin; the second is moved."""
        def moved():
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.xserver.env,
                                  capture_output=True, text=True, timeout=20).stdout
            m = re.search(r"(0x[0-9a-f]+) \"Weston Compositor - screen1\".*\+(\d+)\+(\d+)\s*$",
                          tree, re.M)
            if not m:
                return False
            if int(m.group(2)) == self.outputs[1][2] and int(m.group(3)) == 0:
                return True
            subprocess.run(["xdotool", "windowmove", m.group(1), str(self.outputs[1][2]), "0"],
                           env=self.xserver.env, capture_output=True, timeout=20)
            return False
        if not wait_until(moved, READY_TIMEOUT, interval=0.2):
            raise RuntimeError("cannot move weston's second window")

    def output_at(self, x):
        return next((o for o in reversed(self.outputs) if x >= o[0]), self.outputs[0])

    def to_screen(self, x, y, output=None):
        """A logical point as a pixel of the Xvfb: in the X window of the
        output it lies on, or of the given output. While a button is down
        the X server reports the pointer to the window where it went down,
        and weston takes the place there in that output's units, also
        beyond its edge: a drag's points are given in the press's output."""
        left, scale, x_left = output or self.output_at(x)
        return (x_left + scale * (x - left), scale * y)

    def _ready(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"weston ended with {self.proc.returncode} ({self._log_tail()})")
        return "Output 0" in self.scene_graph()

    def _xwayland_display(self):
        """The X display weston listens on for XWayland clients (it starts
        the X server when the first one connects)."""
        def named():
            m = re.search(r"xserver listening on display (:\d+)", self._log_text())
            return m and m.group(1)
        display = wait_until(named, READY_TIMEOUT, interval=0.1)
        if not display:
            raise RuntimeError(f"weston named no XWayland display ({self._log_tail()})")
        return display

    def _log_text(self):
        self._log.flush()
        with open(self._log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def _log_tail(self):
        return "weston.log: " + (self._log_text()[-1500:].strip() or "empty")

    def scene_graph(self):
        done = subprocess.run(["weston-debug", "scene-graph"], env=self.env, capture_output=True,
                              text=True, timeout=20)
        return done.stdout

    def screen(self):
        return self.xserver.screen()

    def close(self):
        self._processes.stop(self.proc)
        self._log.close()
        self.xserver.close()


class WestonWindow:
    """The program's top-level window on weston's output, as weston's scene
    graph places it (logical units, which are client pixels), handled with
    the X pointer and keyboard of weston's seat."""

    pointer_leaves = True

    def __init__(self, weston, pid):
        self._weston = weston
        self._pid = pid

    def toplevel(self):
        """(title, app id, geometry) of the program's window, or None."""
        pattern = (rf"View \d+ \(role xdg_toplevel, PID {self._pid}, [^\n]*?"
                   r"top-level window '([^\n]*)' of ([^\s,]*)[^\n]*\n"
                   r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
        m = re.search(pattern, self._weston.scene_graph())
        if not m:
            return None
        x1, y1, x2, y2 = map(int, m.groups()[2:])
        return m.group(1), m.group(2), Geometry(x1, y1, x2 - x1, y2 - y1)

    def geometry(self):
        found = self.toplevel()
        if found is None:
            raise RuntimeError("weston's scene graph has no window of the program")
        return found[2]

    def to_screen(self, x, y, output=None):
        return self._weston.to_screen(x, y, output)

    def park(self):
        """The bottom-right corner of the last output, which the window does
        not reach."""
        width, height = self._weston.output_size
        left = self._weston.outputs[-1][0]
        return self.to_screen(left + width - 20, height - 20)

    def xdotool(self, *commands):
        """The commands, entered from outside weston's window; afterwards the
        cursor is parked and the pointer leaves."""
        # No --sync on the first move: the pointer is usually outside
        # already, and xdotool then waits long for a move that never comes.
        argv = ["xdotool", "mousemove", *self._weston.outside, *map(str, commands),
                "mousemove", "--sync", *self.park(), "mousemove", "--sync", *self._weston.outside]
        done = subprocess.run(list(map(str, argv)), env=self._weston.xserver.env,
                              capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            raise RuntimeError(f"xdotool failed: {done.stderr.strip()}")

    def move_to(self, left, top):
        """weston's move binding: Super and a left-button drag."""
        g = self.geometry()
        x, y = g.left + g.width // 2, g.top + g.height // 2
        output = self._weston.output_at(x)
        self.xdotool("keydown", "super", "mousemove", "--sync", *self.to_screen(x, y),
                     "mousedown", 1, "mousemove", "--sync",
                     *self.to_screen(x + left - g.left, y + top - g.top, output),
                     "mouseup", 1, "keyup", "super")
        wait_until(lambda: self.geometry().left == left and self.geometry().top == top, 10.0)

    def resize(self, width, height, timeout):
        """weston's resize binding: Super and a right-button drag from near
        the window's bottom-right corner (weston moves the nearest edges),
        by the change of size. Returns the geometry the window settles on."""
        g = self.geometry()
        x, y = g.left + max(g.width - 3, 0), g.top + max(g.height - 3, 0)
        self.xdotool("keydown", "super", "mousemove", "--sync", *self.to_screen(x, y),
                     "mousedown", 3,
                     "mousemove", "--sync",
                     *self.to_screen(x + width - g.width, y + height - g.height),
                     "mouseup", 3, "keyup", "super")
        # Done once the window has the size asked for, or another that it
        # keeps for half a second (a least size of the decorations, or the
        # output's edge).
        seen = []

        def settled():
            now = self.geometry()
            seen.append(now)
            if now.size == (width, height):
                return now
            if now.size != g.size and len(seen) >= 5 and all(s == now for s in seen[-5:]):
                return now
            return None

        return wait_until(settled, timeout, interval=0.1) or self.geometry()
