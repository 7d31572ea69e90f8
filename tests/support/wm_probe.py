"""Waits until a window manager really manages new windows.

Naming itself on the root window (what `wmctrl -m` reads) is not enough: a
window manager can do that and still be busy starting up (openbox rebuilding
a stale font cache, for one), and a window mapped in that gap is never
mapped by it. So a probe window of our own is mapped, and the window manager
counts as ready once it has framed it (reparented it away from the root) and
shown it. A probe that stays unframed for a while was lost in such a gap and
is replaced by a fresh one.

Only Python's standard library: Xlib is reached through ctypes.

    python3 wm_probe.py NAME [TIMEOUT]     uses $DISPLAY; exit 0 when ready
"""

import ctypes
import ctypes.util
import os
import sys
import time

_IS_VIEWABLE = 2


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


def _xlib():
    path = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.CDLL(path)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(_WindowAttributes)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


class _Probe:
    def __init__(self, x, display, root):
        self._x, self._display, self._root = x, display, root
        self.window = x.XCreateSimpleWindow(display, root, 0, 0, 40, 30, 0, 0, 0xF0F0F0)
        x.XStoreName(display, self.window, b"window manager probe")
        x.XMapWindow(display, self.window)
        x.XSync(display, 0)

    def managed(self):
        """Framed by the window manager and shown."""
        x, d = self._x, self._display
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(d, self.window, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return False
        if children:
            x.XFree(children)
        attributes = _WindowAttributes()
        if not x.XGetWindowAttributes(d, self.window, ctypes.byref(attributes)):
            return False
        return parent.value != self._root and attributes.map_state == _IS_VIEWABLE

    def destroy(self):
        self._x.XDestroyWindow(self._display, self.window)
        self._x.XSync(self._display, 0)


def wait_until_managing(display_name, wm_name, timeout=30.0, wm_alive=lambda: True,
                        patience=3.0):
    """Returns once a probe window on display_name has been framed and shown;
    raises RuntimeError, naming the window manager, if none is within
    timeout seconds or the window manager ends."""
    x = _xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open the X display {display_name} to probe {wm_name}")
    try:
        root = x.XDefaultRootWindow(display)
        deadline = time.monotonic() + timeout
        probes = 0
        while True:
            probe = _Probe(x, display, root)
            probes += 1
            given_up = min(deadline, time.monotonic() + patience)
            try:
                while time.monotonic() < given_up:
                    if not wm_alive():
                        raise RuntimeError(f"{wm_name} ended while starting")
                    if probe.managed():
                        return
                    time.sleep(0.02)
            finally:
                probe.destroy()
            if time.monotonic() >= deadline:
                raise RuntimeError(
                    f"{wm_name} did not manage a new window within {timeout:.0f} s: "
                    f"none of {probes} probe windows was framed and shown")
    finally:
        x.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or "DISPLAY" not in os.environ:
        sys.exit("usage: DISPLAY=:N wm_probe.py NAME [TIMEOUT]")
    try:
        wait_until_managing(os.environ["DISPLAY"], sys.argv[1],
                            float(sys.argv[2]) if len(sys.argv) == 3 else 30.0)
    except RuntimeError as e:
        sys.exit(f"wm_probe: {e}")
