"""A private X server for one run: Xvfb on a free display that it picks
itself (-displayfd), its screen memory-mapped to a file (-fbdir) that the test
reads as the real screen, and optionally openbox managing its windows.

The server draws no pointer (-nocursor): the pointer is the server's overlay,
not the program's drawing, and under a window manager, which gives the root
window an arrow that the program's window inherits, it would otherwise cover
part of the client area wherever the last drag ended."""

import os
import select
import shutil
import subprocess
import time

from images import XwdScreen
from wm_probe import wait_until_managing

SCREEN_SIZE = (1280, 1024)
# openbox's first start on a machine rebuilds stale font caches first.
WM_READY_TIMEOUT = 30.0


class XServer:
    def __init__(self, processes, workdir, log_dir, screen_size=SCREEN_SIZE):
        self._processes = processes
        self._fbdir = os.path.join(workdir, "fb")
        os.makedirs(self._fbdir, exist_ok=True)
        read_end, write_end = os.pipe()
        try:
            width, height = screen_size
            self._log = open(os.path.join(log_dir, "xvfb.log"), "wb")
            self.proc = processes.start(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-fbdir", self._fbdir, "-nocursor", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=self._log, stderr=subprocess.STDOUT)
            os.close(write_end)
            write_end = None
            self.display = ":" + self._read_display_number(read_end)
        finally:
            if write_end is not None:
                os.close(write_end)
            os.close(read_end)
        self.env = client_environment(self.display)
        self._wm = None
        self._wm_log = None

    def _read_display_number(self, fd, timeout=15.0):
        """Xvfb writes the display it chose, then a newline, once it accepts
        clients."""
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                raise RuntimeError("Xvfb did not report a display (see xvfb.log)")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise RuntimeError("Xvfb closed -displayfd without a display (see xvfb.log)")
                text += chunk
        return text.decode().strip()

    def set_resources(self, text):
        """Sets X resources on the screen as a desktop's settings daemon or
        `xrdb` in a session's start-up does (-nocpp: the lines as they are)."""
        done = subprocess.run(["xrdb", "-nocpp", "-merge"], input=text, text=True, env=self.env,
                              capture_output=True, timeout=20)
        if done.returncode != 0:
            raise RuntimeError(f"xrdb failed: {done.stderr.strip()}")

    def screen(self):
        """The whole screen as Xvfb holds it now."""
        with open(os.path.join(self._fbdir, "Xvfb_screen0"), "rb") as f:
            return XwdScreen(f.read())

    def start_window_manager(self, log_dir):
        """openbox, with its default configuration; returns once it frames
        and shows new windows (wm_probe), which can be seconds after it has
        named itself on the root window."""
        log_path = os.path.join(log_dir, "openbox.log")
        self._wm_log = open(log_path, "wb")
        self._wm = self._processes.start(
            ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=self._wm_log, stderr=subprocess.STDOUT)
        try:
            wait_until_managing(self.display, "openbox", timeout=WM_READY_TIMEOUT,
                                wm_alive=lambda: self._wm.poll() is None)
        except RuntimeError as e:
            self._wm_log.flush()
            with open(log_path, "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace").strip()
            raise RuntimeError(f"{e} (openbox.log: {tail or 'empty'})") from None

    def close(self):
        if self._wm is not None:
            self._processes.stop(self._wm)
            self._wm_log.close()
        self._processes.stop(self.proc)
        self._log.close()
        shutil.rmtree(self._fbdir, ignore_errors=True)


def client_environment(display):
    """The environment for programs on this display: the caller's, with
    every other way to a window system removed."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
    if display is not None:
        env["DISPLAY"] = display
    return env
