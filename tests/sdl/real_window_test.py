#!/usr/bin/env python3
"""End-to-end test of the real window: the program runs on a private Xvfb
screen, is driven with the real pointer and resized from outside, and after
every step its client area on the screen must equal, pixel for pixel, what
ondavel-render draws for the same events.

The sequence runs twice: on a bare X server, and under openbox, where the
window is decorated, placed, focused, minimised and closed by the window
manager. Finally the program is started without any display.

usage: real_window_test.py --program build/bin/ondavel
                           --render build/bin/ondavel-render --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import os
import subprocess
import sys
import tempfile
import time

# The test and its modules are read from the source tree, which the test
# must leave as it found it.
sys.dont_write_bytecode = True

from processes import test_arguments  # noqa: E402
from screen_run import EXIT_TIMEOUT, ScreenRun  # noqa: E402
from xserver import client_environment  # noqa: E402


def check_without_display(program):
    """No display at all: one line on standard error, exit code 1. With and
    without a runtime directory (where a Wayland compositor would be looked
    for; it is empty here, so none is found)."""
    with tempfile.TemporaryDirectory(prefix="ondavel-e2e-runtime-") as runtime_dir:
        for label, runtime in (("no runtime directory", None), ("empty runtime directory", runtime_dir)):
            env = client_environment(None)
            env.pop("XDG_RUNTIME_DIR", None)
            if runtime:
                env["XDG_RUNTIME_DIR"] = runtime
            done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=EXIT_TIMEOUT)
            lines = done.stderr.splitlines()
            if (done.returncode != 1 or len(lines) != 1 or not done.stderr.endswith("\n")
                    or done.stdout):
                raise AssertionError(
                    f"without a display ({label}): exit code {done.returncode} (1 expected), "
                    f"stdout {done.stdout!r}, stderr {done.stderr!r} (one line expected)")
            print(f"[no display, {label}] exit code 1, stderr: {lines[0]}", flush=True)


def main():
    args = test_arguments(__doc__)
    os.makedirs(args.out_dir, exist_ok=True)

    began = time.monotonic()
    comparisons = 0
    for name, with_wm in (("bare-xvfb", False), ("openbox", True)):
        comparisons += ScreenRun(args, name, with_wm).run()
    check_without_display(args.program)
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
