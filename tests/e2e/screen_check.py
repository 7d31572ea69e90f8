"""Comparing the real screen with the renderer: ondavel-render plays the
events the window received, and the window's client area on the screen must
become that picture, pixel for pixel, within a bounded wait."""

import os
import re
import subprocess
import time

from images import describe_difference, read_ppm, write_png


class ScreenMismatch(AssertionError):
    pass


class Renderer:
    def __init__(self, render_program, workdir):
        self._program = render_program
        self._out = os.path.join(workdir, "expected.ppm")

    def render(self, size, script_lines):
        width, height = size
        done = subprocess.run(
            [self._program, "--size", f"{width}x{height}", "--script", "-", "--out", self._out],
            input="".join(line + "\n" for line in script_lines), text=True,
            capture_output=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"ondavel-render failed ({done.returncode}): {done.stderr.strip()}")
        with open(self._out, "rb") as f:
            return read_ppm(f.read())


class ScreenChecker:
    def __init__(self, xserver, evidence_dir, settle_timeout):
        self._xserver = xserver
        self._evidence_dir = evidence_dir
        self._settle_timeout = settle_timeout
        self.comparisons = 0

    def capture(self, geometry):
        return self._xserver.screen().crop(geometry.left, geometry.top,
                                           geometry.width, geometry.height)

    def settles_on(self, where, expected, timeout=None):
        """Polls the screen until the client area equals expected or the
        time is up; returns the last capture and whether it matched. where is
        a geometry, or a function that finds it afresh on every poll (a
        window that the window manager is still placing may stand partly off
        the screen for a moment, or move)."""
        locate = where if callable(where) else (lambda: where)
        deadline = time.monotonic() + (timeout or self._settle_timeout)
        actual = None
        while True:
            try:
                actual = self.capture(locate())
            except ValueError:
                actual = None
            matched = actual == expected
            if matched or time.monotonic() >= deadline:
                return actual, matched
            time.sleep(0.02)

    def check(self, label, where, expected, script_lines):
        self.comparisons += 1
        actual, matched = self.settles_on(where, expected)
        if not matched:
            geometry = where() if callable(where) else where
            if actual is None:
                raise ScreenMismatch(f"{label}: the window ({geometry}) does not lie on the screen")
            summary = describe_difference(expected, actual)
            stem = self.save_evidence(label, expected, actual, script_lines, summary)
            raise ScreenMismatch(f"{label}: the window ({geometry}) does not show what "
                                 f"ondavel-render draws for the same events\n{summary}\n"
                                 f"images and script: {stem}-*")

    def save_evidence(self, label, expected, actual, script_lines, summary):
        slug = re.sub(r"[^a-z0-9]+", "-", label.lower()).strip("-")
        stem = os.path.join(self._evidence_dir, f"{self.comparisons:02d}-{slug}")
        write_png(stem + "-expected.png", expected)
        write_png(stem + "-screen.png", actual)
        with open(stem + "-diff.txt", "w") as f:
            f.write(summary + "\n")
        with open(stem + "-script.txt", "w") as f:
            f.write("".join(line + "\n" for line in script_lines))
        return stem
