"""Comparing the real screen with the renderer: ondavel-render plays the
events the window received, and the window's client area on the screen must
become that picture, pixel for pixel, within a bounded wait."""

import os
import re
import subprocess
import time

from images import blocks, describe_difference, read_ppm, write_png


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
    """screen is what holds the screen (an XServer); geometries are in
    client pixels, each shown as a scale x scale block of screen pixels,
    the client area's origin at origin + scale x its place."""

    def __init__(self, screen, evidence_dir, settle_timeout, scale=1, origin=(0, 0)):
        self._screen = screen
        self._evidence_dir = evidence_dir
        self._settle_timeout = settle_timeout
        self._scale = scale
        self._origin = origin
        self.comparisons = 0

    def capture(self, geometry):
        n = self._scale
        return self._screen.screen().crop(self._origin[0] + n * geometry.left,
                                          self._origin[1] + n * geometry.top,
                                          n * geometry.width, n * geometry.height)

    def shown(self, picture):
        """The picture as the screen shows it."""
        return picture if self._scale == 1 else blocks(picture, self._scale)

    def settles_on(self, where, expected, timeout=None):
        """Polls the screen until the client area equals expected or the
        time is up; returns the last capture and whether it matched. where is
        a geometry, or a function that finds it afresh on every poll (a
        window that the window manager is still placing may stand partly off
        the screen for a moment, or move)."""
        locate = where if callable(where) else (lambda: where)
        expected = self.shown(expected)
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
            expected = self.shown(expected)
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
