#!/usr/bin/env python3
"""The native Wayland window against compositors that fail it
(fake_compositor.py), with no X display to fall back on. Each case ends on
its own: never a hang, never a crash.

- A compositor that accepts the connection and answers nothing: one line
  naming the display, exit code 1, once the opening's deadline has passed.
- One that answers the round trips but never configures the window: the
  same. It offers every global at the least version the window needs:
  nothing is bound above the version offered.
- One whose wl_compositor is older than version 4, which libdecor's
  decoration cannot use: the native window declines without a word and
  binds nothing for libdecor, so the one line is the next backend's (SDL,
  which finds no X display); no protocol error.
- One whose wl_seat is older than the decoration's version 3, or whose
  wl_shm lacks the ARGB8888 format libdecor draws with: libdecor's error as
  one line, exit code 1.

usage: compositor_faults_test.py --program build/bin/ondavel

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

from fake_compositor import SHM_FORMATS, WINDOW_GLOBALS, FakeCompositor, FrozenCompositor  # noqa: E402
from xserver import client_environment  # noqa: E402

# Far past the program's own deadline on opening (five seconds): reached
# only by a program that hangs.
HANG_TIMEOUT = 60.0

OLD_COMPOSITOR = (("wl_compositor", 3),) + WINDOW_GLOBALS[1:]
# The least versions a window can be given: libdecor's decoration needs
# wl_compositor 4, wl_seat 3 and wl_output 2, every other global is taken at
# its first. A bind above what is offered is refused.
LEAST_VERSIONS = {"wl_compositor": 4, "wl_seat": 3, "wl_output": 2}
FIRST_VERSIONS = tuple((i, LEAST_VERSIONS.get(i, 1)) for i, _ in WINDOW_GLOBALS)
OLD_SEAT = tuple((i, 2 if i == "wl_seat" else v) for i, v in WINDOW_GLOBALS)

# Where libdecor refuses the compositor it drops what it made for it: in a
# build with LeakSanitizer, that is suppressed for these runs alone.
LIBDECOR_ERROR_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                           "lsan-libdecor-error.txt")

# (what, the compositor's making, what the one line must say, the binds of
# wl_compositor the fake may see, as (interface, version) pairs; None: any)
CASES = (
    ("a compositor that answers nothing", lambda d, n: FrozenCompositor(d, n),
     ["no answer from the Wayland display '{name}'"], None),
    ("a compositor that never configures the window",
     lambda d, n: FakeCompositor(d, n, FIRST_VERSIONS),
     ["the Wayland display '{name}' did not show the window"], None),
    ("wl_compositor version 3", lambda d, n: FakeCompositor(d, n, OLD_COMPOSITOR),
     ["cannot open the Wayland display '{name}'", "DISPLAY is unset"],
     [("wl_compositor", 3)]),
    ("wl_seat version 2", lambda d, n: FakeCompositor(d, n, OLD_SEAT),
     ["the window's decoration failed", "wl_seat"], None),
    ("wl_shm without ARGB8888", lambda d, n: FakeCompositor(d, n, shm_formats=SHM_FORMATS[1:]),
     ["the window's decoration failed"], None),
)


def run_case(program, what, make, expected, compositor_binds):
    with tempfile.TemporaryDirectory(prefix="ondavel-compositor-faults-") as runtime_dir:
        name = "wayland-fake"
        with make(runtime_dir, name) as compositor:
            env = client_environment(None)
            env.update(XDG_RUNTIME_DIR=runtime_dir, WAYLAND_DISPLAY=name)
            if "decoration failed" in expected[0]:
                env["LSAN_OPTIONS"] = (f"suppressions={LIBDECOR_ERROR_SUPPRESSIONS}"
                                       ":print_suppressions=0")
            try:
                done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=HANG_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"{what}: the program still waits after {HANG_TIMEOUT} s") \
                    from None
            lines = done.stderr.splitlines()
            said = [e.format(name=name) for e in expected]
            if (done.returncode != 1 or len(lines) != 1 or done.stdout
                    or not all(s in lines[0] for s in said)):
                raise AssertionError(f"{what}: exit code {done.returncode} (1 expected), stdout "
                                     f"{done.stdout!r}, stderr {done.stderr!r} (one line with "
                                     f"{said} expected)")
            if compositor.connections != 1:
                raise AssertionError(f"{what}: {compositor.connections} connections, not 1")
            bound = getattr(compositor, "bound", [])
            binds = [b for b in bound if b[0] == "wl_compositor"]
            if compositor_binds is not None and binds != compositor_binds:
                raise AssertionError(f"{what}: wl_compositor bound as {binds}, "
                                     f"{compositor_binds} expected (all binds: {bound})")
            refused = getattr(compositor, "refused", None)
            if refused:
                raise AssertionError(f"{what}: a bind the compositor refused: {refused}")
            print(f"[{what}] exit code 1, stderr: {lines[0]}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    program = os.path.abspath(parser.parse_args().program)
    for case in CASES:
        run_case(program, *case)
    print(f"passed: {len(CASES)} compositors")


if __name__ == "__main__":
    main()
