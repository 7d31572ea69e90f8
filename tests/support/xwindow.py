"""The program's window as another X client sees it, handled the way a person
would handle it: the pointer and buttons through xdotool (XTest), sizes
asked for from outside, and the client area's place on the screen read back
with xwininfo."""

import re
import subprocess

from processes import wait_until

CAPTION_PATTERN = r"^Ondavel \(\?\)$"

BUTTONS = {"left": 1, "middle": 2, "right": 3}


class Geometry:
    """The client area: its top-left corner on the screen and its size."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    @property
    def size(self):
        return (self.width, self.height)

    def __eq__(self, other):
        return vars(self) == vars(other)

    def __repr__(self):
        return f"{self.width}x{self.height} at ({self.left}, {self.top})"


def _run(argv, env):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=20)


def find_window(env, program, timeout):
    """The id of the program's visible top-level window, once it exists."""
    def search():
        if program.poll() is not None:
            raise RuntimeError(f"the program ended with {program.returncode} before showing a window")
        found = _run(["xdotool", "search", "--onlyvisible", "--name", CAPTION_PATTERN], env)
        ids = found.stdout.split()
        if len(ids) > 1:
            raise RuntimeError(f"more than one window is captioned like the program's: {ids}")
        return int(ids[0]) if ids else None

    window = wait_until(search, timeout, interval=0.05)
    if window is None:
        # Say whether the window exists but was never mapped (the window
        # manager's doing) or does not exist at all (the program's).
        hidden = _run(["xdotool", "search", "--name", CAPTION_PATTERN], env).stdout.split()
        states = [_run(["xwininfo", "-id", w], env).stdout for w in hidden]
        maps = [re.search(r"Map State:\s*(\S+)", s).group(1) for s in states if "Map State" in s]
        raise RuntimeError(f"no visible window captioned {CAPTION_PATTERN} within {timeout} s; "
                           f"windows so captioned: {hidden or 'none'}, map states: {maps or 'none'}")
    return window


class XWindow:
    def __init__(self, env, window_id):
        self._env = env
        self.id = window_id

    def geometry(self):
        info = _run(["xwininfo", "-id", str(self.id)], self._env)
        if info.returncode != 0:
            raise RuntimeError(f"xwininfo failed: {info.stderr.strip()}")

        def field(name):
            return int(re.search(rf"^\s*{name}:\s*(-?\d+)", info.stdout, re.M).group(1))

        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height"))

    def xdotool(self, *commands):
        """One xdotool run with chained commands; they reach the X server in
        this order."""
        done = _run(["xdotool", *map(str, commands)], self._env)
        if done.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, commands))} failed: {done.stderr.strip()}")

    def resize(self, width, height, timeout):
        """Asks for this client size from outside, as a window manager or a
        person dragging the frame would, and returns the geometry that the
        window then settles on: the one asked for, or, if the window system
        gives another, whatever stays put."""
        self.xdotool("windowsize", self.id, width, height)
        if wait_until(lambda: self.geometry().size == (width, height), timeout):
            return self.geometry()
        last = [self.geometry()]

        def steady():
            now = self.geometry()
            same = now == last[0]
            last[0] = now
            return same

        wait_until(steady, timeout, interval=0.2)
        return last[0]

    def close_as_desktop_does(self):
        """The window manager's close: it sends the window WM_DELETE_WINDOW."""
        done = _run(["wmctrl", "-i", "-c", hex(self.id)], self._env)
        if done.returncode != 0:
            raise RuntimeError(f"wmctrl -c failed: {done.stderr.strip()}")

    def minimize(self):
        self.xdotool("windowminimize", "--sync", self.id)

    def activate(self):
        self.xdotool("windowactivate", "--sync", self.id)


def frame_extents(env, window_id):
    """The frame openbox drew around the window (_NET_FRAME_EXTENTS): left,
    right, top, bottom."""
    done = subprocess.run(["xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS"], env=env,
                          capture_output=True, text=True, timeout=20)
    values = done.stdout.split("=")[-1].split(",")
    if done.returncode != 0 or len(values) != 4:
        raise AssertionError(f"no frame extents on the window: {done.stdout.strip()!r}")
    return tuple(int(v) for v in values)
