"""The processes the test starts: each is remembered by its Popen (its pid)
and ended by that pid, newest first, whatever happens to the test. Should
the test itself be killed outright, the kernel ends them too (Linux's
parent-death signal), so that no X server outlives it."""

import argparse
import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def _end_with_parent():
    """Runs in the child before exec: SIGTERM when the test process dies."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass  # not Linux: the test's own cleanup has to do


class Processes:
    def __init__(self):
        self._started = []

    def start(self, argv, **popen_args):
        proc = subprocess.Popen(argv, preexec_fn=_end_with_parent, **popen_args)
        self._started.append(proc)
        return proc

    def stop(self, proc, grace=5.0):
        """Ends one of our processes: SIGTERM, then SIGKILL after the grace
        time. Returns its exit status (negative: the signal that ended it)."""
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.forget(proc)
        return proc.returncode

    def forget(self, proc):
        """The process has ended by itself and was waited for."""
        if proc in self._started:
            self._started.remove(proc)

    def stop_all(self):
        for proc in reversed(list(self._started)):
            self.stop(proc)


def wait_until(condition, timeout, interval=0.02):
    """Polls condition() until it returns something true or timeout seconds
    pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def _end_on_sigterm(signum, _frame):
    """ctest ends a test that runs too long with a signal: leave through the
    cleanup, which ends every process started here."""
    raise SystemExit(f"ended by signal {signum}")


def test_arguments(doc):
    """A real-window test's start: SIGTERM leaves through its cleanup, and
    its arguments are the program, the renderer (absolute paths) and the
    folder for what it leaves on failure."""
    signal.signal(signal.SIGTERM, _end_on_sigterm)
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.render = os.path.abspath(args.render)
    return args
