#!/usr/bin/env python3
"""The native window under KWin (kwin.py: its X11 windowed backend in a
private Xvfb, its software renderer, the Breeze title bar), one KWin for
each output scale: 1, 1.25, 1.5, 1.75 and 2. KWin 5.27 offers
wp_fractional_scale_v1 and wp_viewporter, so the program draws at the
scale KWin prefers and KWin shows its buffer 1:1: at scale s the window's
client area has the device size of the design size at s (1.25: 700 x 790,
1.5: 837 x 945, 1.75: 980 x 1106, 2: 1116 x 1260), the form's client area
that over N = floor(s), each client pixel an N x N block. The first frame,
found on the screen wherever KWin placed it, is what ondavel-render draws
for the form's client area, blocked by N, and so is the picture after each
drag with the X pointer of KWin's seat (one within a strip, one down out of
the window), at the same place. At 1.5 the window is then maximised (a
double click on its title bar): its client area must become the logical
size KWin configured times 1.5 (rounded half away from zero, as the
protocol says), exactly, the form that over N, and a drag in it exact too.
KWin draws Breeze's title bar, 37 logical pixels high, 55.5 device pixels
high there, its lower edge over the first device row of the client area:
that row is left out of the maximised window's comparisons (the program's
buffer, 1145 rows high, is read from its log). At 1.75 and 2 KWin's output
then changes to 1.5 while the window is open (SCALE_CHANGES): the window
keeps its logical size, its device size follows s, and a drag at the new
scale is exact.

The program runs with WAYLAND_DEBUG=client: the events KWin sent it
(preferred scales, configured sizes, the pointer) are read from its log,
printed, and give the maximised window's logical size and the drags'
script. KWin's X11 windowed backend hands its seat the X pointer's moves in
whole logical pixels, so at a fractional scale the program cannot be told
the device pixel under the X pointer exactly: the script ondavel-render
plays is what KWin sent, each position mapped by the rule (the device pixel
it lies in at s, over N, rounded down), and each press must lie within
MOST_OFF client pixels of the place the test aimed at.

Exits 77 (skipped) where KWin (kwin-wayland) is not installed. By hand,
ONDAVEL_KWIN_SCALES (say "1.5" or "1.25 2") runs those scales alone.

usage: kwin_test.py --program build/bin/ondavel --render build/bin/ondavel-render
                    --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

sys.dont_write_bytecode = True

from images import Image, blocks, write_png  # noqa: E402
from kwin import KWin, KWinWindow, find_picture, installed  # noqa: E402
from processes import Processes, test_arguments, wait_until  # noqa: E402
from scenario import drag_in_strip  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from screen_run import SETTLE_TIMEOUT, WINDOW_TIMEOUT, Pointer  # noqa: E402
from xwindow import Geometry  # noqa: E402

SKIPPED = 77
# The window's client area at its design size (558 x 630 logical pixels)
# in device pixels at each scale: the figures of the high-density rule.
DEVICE_SIZES = {
    "1": (558, 630),
    "1.25": (700, 790),
    "1.5": (837, 945),
    "1.75": (980, 1106),
    "2": (1116, 1260),
}
MAXIMISED_AT = "1.5"
DRAGS = (
    ("drag up and right in strip 1",
     drag_in_strip(1, (100, 30), (110, 25), (130, 18), (146, 10))),
    ("drag in strip 4 down out of the window, inverting it",
     drag_in_strip(4, (400, 5), (410, 60), (420, 160))),
)
MAXIMISED_DRAG = ("drag in strip 2 of the maximised window",
                  drag_in_strip(2, (300, 20), (320, 30), (340, 45)))
# The output's scale changed while the window is open (as when it is moved
# to an output of another scale): from 1.75 it keeps its logical size of
# 560 x 632, 840 x 948 device pixels at 1.5 (not the 837 x 945 of a window
# opened at 1.5); from 2 its 2 x 2 blocks become device pixels.
SCALE_CHANGES = {"1.75": "1.5", "2": "1.5"}
SCALE_CHANGE_DRAG = ("drag in strip 3 at the new scale",
                     drag_in_strip(3, (200, 10), (230, 20), (260, 30)))

# How far, in client pixels, KWin's whole logical pixels may move a press
# from the device pixel the X pointer was put on: half a logical pixel,
# at most 7/8 of a device pixel at the scales tested, and the rounding down.
MOST_OFF = 2

CONFIGURE = re.compile(r"xdg_toplevel@\d+\.configure\((-?\d+), (-?\d+), array")
PREFERRED = re.compile(r"wp_fractional_scale_v1@\d+\.preferred_scale\((\d+)\)")
OWN_SURFACE = re.compile(r"-> wl_compositor@\d+\.create_surface\(new id wl_surface@(\d+)\)")
OWN_POINTER = re.compile(r"-> wl_seat@\d+\.get_pointer\(new id wl_pointer@(\d+)\)")
POINTER_EVENT = re.compile(r"\] wl_pointer@(\d+)\.(enter|leave|motion|button)\((.*)\)$")
BUTTONS = {272: "left", 273: "right", 274: "middle"}


def device_length(logical, s):
    """logical x s rounded half away from zero, as fractional-scale-v1
    says a toplevel's buffer is sized."""
    return int(logical * s + Fraction(1, 2))


class EventLog:
    """The program's WAYLAND_DEBUG log: what KWin sent it."""

    def __init__(self, path):
        self._path = path

    def _text(self):
        with open(self._path, "rb") as f:
            return f.read().decode(errors="replace")

    def configures(self):
        return [(int(w), int(h)) for w, h in CONFIGURE.findall(self._text())]

    def preferred_scales(self):
        return [int(n) for n in PREFERRED.findall(self._text())]

    def buffers(self):
        return [(int(w), int(h)) for w, h in BUFFER.findall(self._text())]

    def size(self):
        return len(self._text())

    def pointer_script(self, since, s, n):
        """The script lines of what the window's own pointer received on
        its surface after the first `since` characters of the log, each
        position (wl_fixed, in logical pixels) mapped to the client pixel
        floor(floor(position x s) / N)."""
        text = self._text()
        surface = OWN_SURFACE.search(text).group(1)
        pointer = OWN_POINTER.search(text).group(1)
        lines = []
        inside = False
        at = None
        for line in text[since:].splitlines():
            event = POINTER_EVENT.search(line)
            if not event or event.group(1) != pointer:
                continue
            kind, fields = event.group(2), [f.strip() for f in event.group(3).split(",")]
            if kind == "enter":
                inside = fields[1] == f"wl_surface@{surface}"
                position = fields[2:4]
            elif kind == "leave":
                inside = False
                continue
            elif kind == "motion":
                position = fields[1:3]
            else:
                if inside and at and int(fields[2]) in BUTTONS:
                    verb = "press" if fields[3] == "1" else "release"
                    lines.append(f"{verb} {at[0]} {at[1]} {BUTTONS[int(fields[2])]}")
                continue
            if not inside:
                continue
            # WAYLAND_DEBUG prints a wl_fixed exactly: 8 decimals of k / 256.
            at = tuple(math.floor(Fraction(v) * s) // n for v in position)
            lines.append(f"move {at[0]} {at[1]}")
        return lines

    def summary(self):
        return (f"preferred_scale {', '.join(map(str, self.preferred_scales())) or 'none'}; "
                f"configure {', '.join(f'{w}x{h}' for w, h in self.configures())}")


BUFFER = re.compile(r"-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@\d+, \d+, (\d+), "
                    r"(\d+), ")


def without_top(image, rows):
    """image less its first rows."""
    return Image(image.width, image.height - rows, image.rgb[3 * image.width * rows:])


class CoveredTopChecker(ScreenChecker):
    """A ScreenChecker that leaves out the client area's first device rows,
    which the compositor's title bar lies over."""

    def __init__(self, *args, covered, **kwargs):
        super().__init__(*args, **kwargs)
        self._covered = covered

    def capture(self, geometry):
        return without_top(super().capture(geometry), self._covered)

    def shown(self, picture):
        return without_top(super().shown(picture), self._covered)


def find_window(program, kwin, shown, out_dir, what, covered=0):
    """The device pixel where `shown` lies on the screen (its first
    `covered` rows left out), waited for."""
    visible = without_top(shown, covered)

    def placed():
        if program.poll() is not None:
            raise AssertionError(f"the program ended with {program.returncode}")
        at = find_picture(kwin.screen(), visible)
        return at and (at[0], at[1] - covered)

    origin = wait_until(placed, WINDOW_TIMEOUT, interval=0.1)
    if origin is None:
        screen = kwin.screen()
        write_png(os.path.join(out_dir, "screen.png"),
                  screen.crop(0, 0, screen.width, screen.height))
        write_png(os.path.join(out_dir, "expected.png"), shown)
        raise AssertionError(f"no {what} anywhere on the screen within {WINDOW_TIMEOUT} s "
                             "(screen.png, expected.png)")
    return origin


def drag(name, checker, renderer, window, pointer, start, form, script, previous, label,
         actions, kwin, events, s, n):
    """One drag in the form's client area of `form` pixels; the script
    starts at `start`."""
    client = Geometry(0, 0, *form)
    since = events.size()
    aimed = []
    pointer.perform(actions(client, kwin.screen_size), client, aimed)
    # The release is the last event of the drag: logged once it came.
    if not wait_until(lambda: events.pointer_script(since, s, n)[-1:] and
                      events.pointer_script(since, s, n)[-1].startswith("release"),
                      SETTLE_TIMEOUT):
        raise AssertionError(f"{label}: the window received no release ({events.summary()})")
    received = events.pointer_script(since, s, n)
    presses = lambda lines: [tuple(map(int, l.split()[1:3])) for l in lines  # noqa: E731
                             if l.startswith("press")]
    for want, got in zip(presses(aimed), presses(received), strict=True):
        if max(abs(want[0] - got[0]), abs(want[1] - got[1])) > MOST_OFF:
            raise AssertionError(f"{label}: a press aimed at {want} reached the window at {got}")
    script.extend(received)
    expected = renderer.render(start, script)
    if expected == previous:
        raise AssertionError(f"{label}: its events change nothing; its places are wrong")
    checker.check(label, client, expected, script)
    print(f"[{name}] ok: {label}", flush=True)
    return expected


def shown_at_new_size(name, kwin, program, events, renderer, start, script, out_dir, logical,
                      s, n, what, step, covered=0):
    """The window after a change of its logical size or of s: its buffer
    and its client area on the screen the logical size times s (rounded
    half away from zero), the form that over N, then a drag in it; returns
    the number of screen comparisons. The first `covered` device rows are
    left out, under the title bar."""
    device = (device_length(logical[0], s), device_length(logical[1], s))
    form = (device[0] // n, device[1] // n)
    script.append(f"resize {form[0]} {form[1]}")
    expected = renderer.render(start, script)
    at = find_window(program, kwin, blocks(expected, n, *device), out_dir,
                     f"{what} of {device[0]} x {device[1]} device pixels ({logical[0]} x "
                     f"{logical[1]} logical, the form {form[0]} x {form[1]} in {n} x {n} "
                     "blocks)", covered=covered)
    buffer = events.buffers()[-1]
    if buffer != device:
        raise AssertionError(f"{what}: the window's buffer is {buffer[0]} x {buffer[1]}, not "
                             f"{device[0]} x {device[1]}")
    print(f"[{name}] {what}: {logical[0]} x {logical[1]} logical, {device[0]} x {device[1]} "
          f"device pixels at {at}, the form {form[0]} x {form[1]} in {n} x {n} blocks",
          flush=True)
    checker = CoveredTopChecker(kwin, out_dir, SETTLE_TIMEOUT, scale=n, origin=at,
                                covered=covered)
    checker.comparisons += 1  # the window at its new size, found
    window = KWinWindow(kwin, at, n)
    label, actions = step
    drag(name, checker, renderer, window, Pointer(window), start, form, script, expected, label,
         actions, kwin, events, s, n)
    return checker.comparisons


def maximise(name, kwin, program, events, renderer, start, script, out_dir, origin, device, s,
             n):
    """Maximises the window with a double click on its title bar (just
    above the client area) and checks it at the size KWin configured."""
    before = len(events.configures())
    window = KWinWindow(kwin, origin, n)
    window.xdotool("mousemove", "--sync", origin[0] + device[0] // 2, origin[1] - 12,
                   "click", "--repeat", "2", "--delay", "100", "1")
    if not wait_until(lambda: len(events.configures()) > before and
                      events.configures()[-1] != (0, 0), SETTLE_TIMEOUT):
        raise AssertionError("KWin configured no new size after the double click on the "
                             f"title bar ({events.summary()})")
    logical = events.configures()[-1]
    if device_length(logical[0], s) <= device[0] or device_length(logical[1], s) <= device[1]:
        raise AssertionError(f"the maximised window's {logical[0]} x {logical[1]} logical "
                             "pixels are no larger than the window was")
    return shown_at_new_size(name, kwin, program, events, renderer, start, script, out_dir,
                             logical, s, n, "maximised", MAXIMISED_DRAG, covered=1)


def change_scale(name, kwin, program, events, renderer, start, script, out_dir, scale):
    """KWin's output to another scale while the window is open: the window
    keeps the logical size KWin configured last, and its device size
    follows the new s."""
    s = Fraction(scale)
    n = max(1, int(s))
    before = len(events.preferred_scales())
    kwin.set_output_scale(float(s))
    if not wait_until(lambda: events.preferred_scales()[before:][-1:] == [s * 120],
                      SETTLE_TIMEOUT):
        raise AssertionError(f"KWin sent no preferred scale of {s * 120} after its output's "
                             f"scale became {scale} ({events.summary()})")
    logical = [size for size in events.configures() if 0 not in size][-1]
    return shown_at_new_size(name, kwin, program, events, renderer, start, script, out_dir,
                             logical, s, n, f"at {scale} since the output's scale changed",
                             SCALE_CHANGE_DRAG)


def run(args, scale):
    """The first frame and the drags under KWin at one scale (and at 1.5
    the maximised window, at 1.75 and 2 a change of scale); returns the
    number of screen comparisons."""
    s = Fraction(scale)
    n = max(1, int(s))
    device = DEVICE_SIZES[scale]
    form = (device[0] // n, device[1] // n)
    name = f"kwin-scale{scale}"
    out_dir = os.path.join(args.out_dir, name)
    os.makedirs(out_dir)
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix=f"ondavel-{name}-")
    kwin = None
    try:
        began = time.monotonic()
        kwin = KWin(processes, workdir, out_dir, float(s))
        print(f"[{name}] KWin answers on its socket after {time.monotonic() - began:.1f} s",
              flush=True)
        log_path = os.path.join(out_dir, "ondavel.log")
        events = EventLog(log_path)
        with open(log_path, "wb") as log:
            program = processes.start([args.program], env=dict(kwin.env, WAYLAND_DEBUG="client"),
                                      stdin=subprocess.DEVNULL, stdout=log,
                                      stderr=subprocess.STDOUT)
            renderer = Renderer(args.render, workdir)
            first = renderer.render(form, [])
            origin = find_window(program, kwin, blocks(first, n, *device), out_dir,
                                 f"first frame of {device[0]} x {device[1]} device pixels "
                                 f"(the form {form[0]} x {form[1]} in {n} x {n} blocks)")
            print(f"[{name}] first frame of {device[0]} x {device[1]} device pixels at "
                  f"{origin}; KWin sent {events.summary()}", flush=True)
            checker = ScreenChecker(kwin, out_dir, SETTLE_TIMEOUT, scale=n, origin=origin)
            checker.comparisons += 1  # the first frame, found whole
            window = KWinWindow(kwin, origin, n)
            pointer = Pointer(window)
            script = []
            previous = first
            for label, actions in DRAGS:
                previous = drag(name, checker, renderer, window, pointer, form, form, script,
                                previous, label, actions, kwin, events, s, n)
            comparisons = checker.comparisons
            if scale == MAXIMISED_AT:
                comparisons += maximise(name, kwin, program, events, renderer, form, script,
                                        out_dir, origin, device, s, n)
            if scale in SCALE_CHANGES:
                comparisons += change_scale(name, kwin, program, events, renderer, form, script,
                                            out_dir, SCALE_CHANGES[scale])
            if program.poll() is not None:
                raise AssertionError(f"the program ended with {program.returncode}")
            processes.stop(program)
        print(f"[{name}] KWin sent {events.summary()}", flush=True)
        return comparisons
    finally:
        processes.stop_all()
        if kwin is not None:
            kwin.close()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    args = test_arguments(__doc__)
    if not installed():
        print("KWin is not installed (scripts/install-deps test): skipped")
        sys.exit(SKIPPED)
    scales = os.environ.get("ONDAVEL_KWIN_SCALES", " ".join(DEVICE_SIZES)).split()
    unknown = [s for s in scales if s not in DEVICE_SIZES]
    if unknown:
        sys.exit(f"ONDAVEL_KWIN_SCALES: no device size known for {', '.join(unknown)} "
                 f"(known: {', '.join(DEVICE_SIZES)})")
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    began = time.monotonic()
    comparisons = sum(run(args, scale) for scale in scales)
    print(f"passed: {comparisons} screen comparisons in {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main()
