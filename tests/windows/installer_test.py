#!/usr/bin/env python3
"""The Windows installer under wine, as a user without an administrator
meets it: a silent install (/S) into a copy of the warm prefix puts the two
programs, the licence, the read-me and the uninstaller into the user's
programs folder, a shortcut into the user's Start menu and an uninstall
entry into the user's registry (nothing machine-wide); the installed program,
started through its shortcut, shows the window as ondavel-render draws it;
a silent uninstall leaves nothing behind.

usage: installer_test.py --installer FILE --version V --render ondavel-render
                         --out-dir DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import wine  # noqa: E402
from processes import Processes, wait_until  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import XWindow, find_window  # noqa: E402

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.ondavel.Ondavel"
FILES = ("ondavel.exe", "ondavel-render.exe", "LICENSE.txt", "README.txt", "uninstall.exe")
TIMEOUT = 60.0


def user_folder(prefix):
    users = os.path.join(prefix, "drive_c", "users")
    names = [n for n in os.listdir(users) if n not in ("Public", "public")]
    if len(names) != 1:
        raise AssertionError(f"expected one user in the prefix, found {names}")
    return os.path.join(users, names[0])


def left_behind(prefix):
    """Every file or folder under the prefix whose name mentions ondavel."""
    found = []
    for folder, dirs, files in os.walk(os.path.join(prefix, "drive_c")):
        found += [os.path.join(folder, n) for n in dirs + files if "ondavel" in n.lower()]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--installer", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)

    workdir = tempfile.mkdtemp(prefix="ondavel-installer-")
    processes = Processes()
    xserver = None
    env = None
    try:
        prefix = wine.copy_prefix(os.path.join(workdir, "prefix"))
        xserver = XServer(processes, workdir, args.out_dir)
        env = wine.environment(xserver.env, prefix)
        before = left_behind(prefix)

        done = wine.run([os.path.abspath(args.installer), "/S"], env)
        if done.returncode != 0:
            raise AssertionError(f"the silent install exited with {done.returncode}")
        home = user_folder(prefix)
        installed = os.path.join(home, "AppData", "Local", "Programs", "Ondavel")
        missing = [f for f in FILES if not os.path.isfile(os.path.join(installed, f))]
        if missing:
            raise AssertionError(f"not installed into {installed}: {missing}")
        shortcut = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows",
                                "Start Menu", "Programs", "Ondavel.lnk")
        if not os.path.isfile(shortcut):
            raise AssertionError(f"no Start-menu shortcut at {shortcut}")
        version = wine.registry_value(env, UNINSTALL_KEY, "DisplayVersion")
        uninstall = wine.registry_value(env, UNINSTALL_KEY, "QuietUninstallString")
        if version != args.version or not uninstall:
            raise AssertionError(f"uninstall entry: version {version!r} ({args.version!r} "
                                 f"expected), quiet uninstall {uninstall!r}")
        print(f"installed for the user: {', '.join(FILES)}, the shortcut, the uninstall entry "
              f"(version {version})", flush=True)

        # The shortcut starts the program and returns: the window is followed.
        launcher = processes.start([wine.WINE, "start", "/unix", shortcut], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        window = XWindow(env, find_window(env, _Alive(), TIMEOUT))
        geometry = window.geometry()
        checker = ScreenChecker(xserver, args.out_dir, TIMEOUT)
        checker.check("first frame of the installed program", geometry,
                      Renderer(args.render, workdir).render(geometry.size, []), [])
        print(f"the installed program shows the first frame ({geometry})", flush=True)
        wine.stop_server(env)
        processes.stop(launcher)

        done = wine.run(["C:\\users\\" + os.path.basename(home) +
                         "\\AppData\\Local\\Programs\\Ondavel\\uninstall.exe", "/S"], env)
        remaining = [p for p in left_behind(prefix) if p not in before]
        key = wine.registry_value(env, UNINSTALL_KEY, "DisplayName")
        if remaining or key is not None:
            raise AssertionError(f"the silent uninstall left {remaining} and the uninstall "
                                 f"entry {'present' if key else 'gone'}")
        print("uninstalled silently: no file, shortcut or uninstall entry left", flush=True)
    finally:
        if env is not None:
            wine.stop_server(env)
        processes.stop_all()
        if xserver is not None:
            xserver.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed")


class _Alive:
    """find_window checks that the program still runs; the program started
    from a shortcut is not a child of ours, so it counts as running."""

    returncode = None

    def poll(self):
        return None


if __name__ == "__main__":
    main()
