"""One run of the real-window sequence (scenario.py) on a screen of its own:
the program started, its first frame awaited, every step played with the
real pointer or the window system and the screen compared with what
ondavel-render draws for the same events, then the window closed. The X11
test runs it on Xvfb, bare and under openbox; the Wayland test and the
Windows test under wine start the program or the desktop otherwise by
overriding a method.
"""

import os
import shutil
import subprocess
import tempfile

from processes import Processes, wait_until
from scenario import START, MinimizeStep, Move, PointerStep, Press, Release, ResizeStep, steps
from screen_check import Renderer, ScreenChecker
from xserver import SCREEN_SIZE, XServer
from xwindow import BUTTONS, XWindow, find_window

WINDOW_TIMEOUT = 20.0   # the program's window appears and shows its first frame
SETTLE_TIMEOUT = 10.0   # the screen shows a step's result
EXIT_TIMEOUT = 10.0     # the program ends after it is asked to close
START_SIZE = (558, 630)  # the client area the window opens with


class Pointer:
    """The real pointer, moved and pressed with xdotool, and the same
    events written as script lines. A move is written only when the pointer
    really moves, since only then does the window receive one. The window
    may place its client pixels on the screen otherwise than one to one
    (window.to_screen), and may take the pointer away between steps
    (window.pointer_leaves: the first move of each step then enters)."""

    def __init__(self, window):
        self._window = window
        self._at = None  # screen position, unknown at first

    def perform(self, actions, geometry, script):
        commands = []
        if getattr(self._window, "pointer_leaves", False):
            self._at = None
        to_screen = getattr(self._window, "to_screen", lambda x, y: (x, y))

        def move_to(x, y):
            target = to_screen(geometry.left + x, geometry.top + y)
            if target != self._at:
                commands.extend(["mousemove", "--sync", *target])
                script.append(f"move {x} {y}")
                self._at = target

        for action in actions:
            if isinstance(action, Press):
                move_to(action.x, action.y)
                last = (action.x, action.y)
                commands.extend(["mousedown", BUTTONS[action.button]])
                script.append(f"press {action.x} {action.y} {action.button}")
            elif isinstance(action, Move):
                move_to(action.x, action.y)
                last = (action.x, action.y)
            elif isinstance(action, Release):
                commands.extend(["mouseup", BUTTONS[action.button]])
                x, y = last
                script.append(f"release {x} {y} {action.button}")
        self._window.xdotool(*commands)


class ScreenRun:
    """One run of the sequence on its own X server. Another desktop (a
    Wayland compositor) overrides open_desktop and close_desktop."""

    screen_size = SCREEN_SIZE

    def __init__(self, args, name, with_window_manager):
        self.args = args
        self.name = name
        self.with_wm = with_window_manager
        self.minimizes = with_window_manager  # the sequence ends with a minimise
        self.out_dir = os.path.join(args.out_dir, name)
        shutil.rmtree(self.out_dir, ignore_errors=True)
        os.makedirs(self.out_dir)

    def run(self):
        processes = Processes()
        workdir = tempfile.mkdtemp(prefix=f"ondavel-e2e-{self.name}-")
        self.program_log = open(os.path.join(self.out_dir, "ondavel.log"), "wb")
        self.xserver = None
        try:
            program, window, checker = self.open_desktop(processes, workdir)
            renderer = Renderer(self.args.render, workdir)
            self.play(program, window, renderer, checker)
            self.close(processes, program, window)
            return checker.comparisons
        finally:
            processes.stop_all()
            self.close_desktop()
            self.program_log.close()
            shutil.rmtree(workdir, ignore_errors=True)

    def open_desktop(self, processes, workdir):
        """Starts the display and the program on it; returns the program,
        its window and the checker that reads the screen."""
        self.xserver = XServer(processes, workdir, self.out_dir)
        if self.with_wm:
            self.xserver.start_window_manager(self.out_dir)
        program = self.start_program(processes, self.xserver.env)
        window = XWindow(self.xserver.env, find_window(self.xserver.env, program, WINDOW_TIMEOUT))
        return program, window, ScreenChecker(self.xserver, self.out_dir, SETTLE_TIMEOUT)

    def start_program(self, processes, env):
        return processes.start([self.args.program], env=env, stdin=subprocess.DEVNULL,
                               stdout=self.program_log, stderr=subprocess.STDOUT)

    def close_desktop(self):
        if self.xserver is not None:
            self.xserver.close()

    def first_frame(self, window, renderer, checker):
        """Waits until the window shows the default picture at whatever size
        the window system gave it: no input is sent before, since a press
        that reaches X before the window is mapped would be lost."""
        pictures = {}
        state = {}

        def shows_first_frame():
            geometry = window.geometry()
            if geometry.size not in pictures:
                pictures[geometry.size] = renderer.render(geometry.size, [])
            state["geometry"] = geometry
            _, matched = checker.settles_on(geometry, pictures[geometry.size], timeout=0.001)
            return matched

        if not wait_until(shows_first_frame, WINDOW_TIMEOUT, interval=0.05):
            geometry = state["geometry"]
            checker.check("first frame", geometry, pictures[geometry.size], [])
        checker.comparisons += 1
        return state["geometry"]

    def play(self, program, window, renderer, checker):
        geometry = self.first_frame(window, renderer, checker)
        start = geometry
        self.log(f"first frame: {geometry}")
        # Without a window manager nothing but the program sizes the window;
        # a compositor leaves the size to it, too.
        if not self.minimizes and start.size != START_SIZE:
            raise AssertionError(f"the window opened with a client area of {geometry}, "
                                 f"not {START_SIZE[0]}x{START_SIZE[1]}")
        pointer = Pointer(window)
        script = []
        previous = renderer.render(start.size, script)
        for step in steps(self.minimizes):
            if isinstance(step, PointerStep):
                pointer.perform(step.actions(geometry, self.screen_size), geometry, script)
            elif isinstance(step, ResizeStep):
                width = self.wanted(step.width, geometry.width, start.width)
                height = self.wanted(step.height, geometry.height, start.height)
                geometry = window.resize(width, height, SETTLE_TIMEOUT)
                if geometry.size != (width, height):
                    self.log(f"asked for {width}x{height}, the window system gave {geometry}")
                script.append(f"resize {geometry.width} {geometry.height}")
            elif isinstance(step, MinimizeStep):
                window.minimize()
                window.activate()
                script += ["deactivate", "activate"]
                geometry = window.geometry()
            if program.poll() is not None:
                raise AssertionError(f"{step.name}: the program ended with {program.returncode}")
            expected = renderer.render(start.size, script)
            if isinstance(step, PointerStep) and (expected != previous) != step.changes:
                raise AssertionError(f"{step.name}: the step is meant to "
                                     f"{'change' if step.changes else 'keep'} the picture, "
                                     "but its events do not; its places are wrong")
            # After a minimise the window manager may still be mapping and
            # placing the window: find it afresh while waiting.
            where = window.geometry if isinstance(step, MinimizeStep) else geometry
            checker.check(step.name, where, expected, script)
            if isinstance(step, MinimizeStep):
                geometry = window.geometry()
            previous = expected
            self.log(f"ok: {step.name} ({geometry})")

    @staticmethod
    def wanted(value, current, start):
        if value is None:
            return current
        return start if value == START else value

    def close(self, processes, program, window):
        if self.with_wm:
            window.close_as_desktop_does()
            try:
                code = program.wait(timeout=EXIT_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"the program did not end within {EXIT_TIMEOUT} s of "
                                     "the window manager's close")
            processes.forget(program)
            if code != 0:
                raise AssertionError(f"closed by the window manager, the program exited with {code}")
            self.log("closed by the window manager: exit code 0")
        else:
            processes.stop(program)

    def log(self, line):
        print(f"[{self.name}] {line}", flush=True)
