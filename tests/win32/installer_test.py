#!/usr/bin/env python3
"""The Windows installer under wine, as a school's administrator and a
teacher meet it, each case in a copy of the warm prefix:

- for the current user (/S, the default) and for everyone (/S /AllUsers):
  the files in the mode's folder, the Start-menu shortcut, one uninstall
  entry in the mode's registry (HKCU or HKLM) and nothing in the other, no
  desktop shortcut; the program started from the shortcut shows the window
  as ondavel-render draws it; the uninstall entry's QuietUninstallString
  leaves nothing behind (files, shortcuts, HKCU and HKLM entries);
- in each mode, an installer of an older version (built here with another
  version number) replaced in place by this one, leaving one entry with the
  new version; this version kept when the older installer runs again
  (refused, exit code 2, nothing changed);
- with the installed program running, an install and an uninstall refused
  (exit code 2), the files, the shortcut and the entry as they were.

usage: installer_test.py --installer FILE --version V --render ondavel-render
                         --script installer.nsi --programs DIR --icon FILE
                         --out-dir DIR

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

import wine  # noqa: E402
from processes import Processes  # noqa: E402
from screen_check import Renderer, ScreenChecker  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import XWindow, find_window  # noqa: E402

ENTRY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\org.ondavel.Ondavel"
FILES = ("ondavel.exe", "ondavel-render.exe", "LICENSE.txt", "README.txt", "uninstall.exe")
OLDER = "0.9.0"
REFUSED = 2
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


class Mode:
    """Where an installation of one mode goes, in this prefix."""

    def __init__(self, name, prefix):
        home = user_folder(prefix)
        self.name = name
        if name == "AllUsers":
            self.root, self.other_root = "HKLM", "HKCU"
            self.folder = os.path.join(prefix, "drive_c", "Program Files", "Ondavel")
            self.start_menu = os.path.join(prefix, "drive_c", "ProgramData", "Microsoft",
                                           "Windows", "Start Menu", "Programs")
            self.desktop = os.path.join(prefix, "drive_c", "users", "Public", "Desktop")
        else:
            self.root, self.other_root = "HKCU", "HKLM"
            self.folder = os.path.join(home, "AppData", "Local", "Programs", "Ondavel")
            self.start_menu = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows",
                                           "Start Menu", "Programs")
            self.desktop = os.path.join(home, "Desktop")
        self.shortcut = os.path.join(self.start_menu, "Ondavel.lnk")

    def switch(self):
        return "/AllUsers" if self.name == "AllUsers" else "/CurrentUser"


class Case:
    """One prefix of its own, with an X server for the program's window."""

    def __init__(self, args, name, workdir):
        self.args = args
        self.name = name
        self.out_dir = os.path.join(args.out_dir, name)
        os.makedirs(self.out_dir)
        self.workdir = os.path.join(workdir, name)
        os.makedirs(self.workdir)
        self.processes = Processes()
        self.prefix = wine.copy_prefix(os.path.join(self.workdir, "prefix"))
        self.xserver = XServer(self.processes, self.workdir, self.out_dir)
        self.env = wine.environment(self.xserver.env, self.prefix)
        self.before = left_behind(self.prefix)

    def close(self):
        wine.stop_server(self.env)
        self.processes.stop_all()
        self.xserver.close()

    def entry(self, root, name):
        return self.entries(root).get(name)

    def entries(self, root):
        return wine.registry_values(self.env, root + "\\" + ENTRY)

    def install(self, installer, *switches, wait=True):
        argv = [os.path.abspath(installer), "/S", *switches]
        if wait:
            return wine.run(argv, self.env).returncode
        # The program runs: wineserver stays until it ends, so only the
        # installer is waited for.
        return subprocess.run([wine.WINE, *argv], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120).returncode

    def uninstall(self, mode, wait=True):
        """The entry's QuietUninstallString, as a deployment tool runs it."""
        command = self.entry(mode.root, "QuietUninstallString")
        if not command:
            raise AssertionError(f"{self.name}: no QuietUninstallString under {mode.root}")
        # A batch file passes the command line to Windows as it stands
        # (wine would quote an argument that holds spaces or quotes).
        with open(os.path.join(self.prefix, "drive_c", "uninstall-command.bat"), "w",
                  newline="\r\n") as f:
            f.write(f"@{command}\n@exit %errorlevel%\n")
        argv = ["cmd", "/c", "C:\\uninstall-command.bat"]
        if wait:
            return wine.run(argv, self.env).returncode
        return subprocess.run([wine.WINE, *argv], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120).returncode

    def state(self, mode):
        """What an install changes: the files and their contents, the
        shortcuts and the entries of both registries."""
        files = {}
        if os.path.isdir(mode.folder):
            for name in sorted(os.listdir(mode.folder)):
                with open(os.path.join(mode.folder, name), "rb") as f:
                    files[name] = hashlib.sha256(f.read()).hexdigest()
        return {
            "files": files,
            "shortcut": os.path.isfile(mode.shortcut),
            mode.root: self.entries(mode.root),
            mode.other_root: self.entries(mode.other_root),
        }

    def check_installed(self, mode, version):
        missing = [f for f in FILES if not os.path.isfile(os.path.join(mode.folder, f))]
        if missing:
            raise AssertionError(f"{self.name}: not installed into {mode.folder}: {missing}")
        for name in ("ondavel.exe", "README.txt"):
            with open(os.path.join(mode.folder, name), "rb") as f, \
                    open(os.path.join(self.args.programs, name), "rb") as g:
                if f.read() != g.read():
                    raise AssertionError(f"{self.name}: the installed {name} is not this "
                                         f"version's")
        if not os.path.isfile(mode.shortcut):
            raise AssertionError(f"{self.name}: no Start-menu shortcut at {mode.shortcut}")
        if os.path.exists(os.path.join(mode.desktop, "Ondavel.lnk")):
            raise AssertionError(f"{self.name}: a desktop shortcut nobody asked for")
        entry = self.entries(mode.root)
        if entry.get("DisplayVersion") != version:
            raise AssertionError(f"{self.name}: {mode.root}'s entry has version "
                                 f"{entry.get('DisplayVersion')!r}, not {version!r}")
        size = entry.get("EstimatedSize")
        if not size or int(size, 0) < 100:
            raise AssertionError(f"{self.name}: EstimatedSize {size!r} (KB)")
        if self.entries(mode.other_root):
            raise AssertionError(f"{self.name}: an entry under {mode.other_root} too")

    def check_nothing_left(self, what):
        remaining = [p for p in left_behind(self.prefix) if p not in self.before]
        entries = [r for r in ("HKCU", "HKLM") if self.entries(r)]
        if remaining or entries:
            raise AssertionError(f"{self.name}: {what} left {remaining} and the entries under "
                                 f"{entries}")

    def start_program(self, argv):
        program = self.processes.start([wine.WINE, *argv], env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        return XWindow(self.env, find_window(self.env, _Alive(), TIMEOUT)), program

    def check_first_frame(self, mode):
        """The program started through the mode's shortcut shows the window
        as ondavel-render draws it."""
        window, launcher = self.start_program(["start", "/unix", mode.shortcut])
        geometry = window.geometry()
        checker = ScreenChecker(self.xserver, self.out_dir, TIMEOUT)
        checker.check(f"{self.name}: first frame from the shortcut", geometry,
                      Renderer(self.args.render, self.workdir).render(geometry.size, []), [])
        wine.stop_server(self.env)
        self.processes.stop(launcher)
        return geometry


def older_installer(args, workdir):
    """This installer's script built with an older version number, its
    read-me told apart from this version's."""
    out = os.path.join(workdir, f"ondavel-{OLDER}-setup.exe")
    programs = os.path.join(workdir, "older-programs")
    shutil.copytree(args.programs, programs)
    with open(os.path.join(programs, "README.txt"), "ab") as f:
        f.write(f"\r\n(version {OLDER})\r\n".encode())
    done = subprocess.run(["makensis", "-V2", f"-DVERSION={OLDER}", f"-DVERSION4={OLDER}.0",
                           f"-DPROGRAMS={programs}", f"-DICON={args.icon}",
                           f"-DOUTFILE={out}", args.script],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"makensis failed: {done.stdout[-2000:]} {done.stderr[-2000:]}")
    return out


def mode_case(args, workdir, older, name):
    """Install, start, upgrade over an older version, refuse the downgrade,
    uninstall: in one mode."""
    case = Case(args, name, workdir)
    try:
        mode = Mode(name, case.prefix)
        switches = () if name == "CurrentUser" else (mode.switch(),)
        label = "/S " + " ".join(switches) if switches else "/S"

        code = case.install(older, *switches)
        if code != 0 or case.entry(mode.root, "DisplayVersion") != OLDER:
            raise AssertionError(f"{name}: the older installer exited with {code}")
        code = case.install(args.installer, *switches)
        if code != 0:
            raise AssertionError(f"{name}: {label} over {OLDER} exited with {code}")
        case.check_installed(mode, args.version)
        print(f"[{name}] {label} over {OLDER}: replaced in place, one entry under {mode.root} "
              f"with version {args.version}, the shortcut, no desktop shortcut", flush=True)

        installed = case.state(mode)
        code = case.install(older, *switches)
        after = case.state(mode)
        if code != REFUSED or after != installed:
            raise AssertionError(f"{name}: the older installer over {args.version} exited with "
                                 f"{code} (2 expected), state {after}, was {installed}")
        print(f"[{name}] {OLDER} over {args.version}: refused with exit code {code}, nothing "
              f"changed", flush=True)

        geometry = case.check_first_frame(mode)
        print(f"[{name}] started from {os.path.basename(mode.shortcut)}: the first frame "
              f"({geometry})", flush=True)

        code = case.uninstall(mode)
        if code != 0:
            raise AssertionError(f"{name}: the silent uninstall exited with {code}")
        case.check_nothing_left("the silent uninstall")
        print(f"[{name}] uninstalled silently: no file, shortcut or entry left", flush=True)
    finally:
        case.close()


def running_case(args, workdir):
    """The program running: an install over it and an uninstall refused,
    nothing changed."""
    case = Case(args, "running", workdir)
    try:
        mode = Mode("CurrentUser", case.prefix)
        if case.install(args.installer) != 0:
            raise AssertionError("running: the first install failed")
        installed = case.state(mode)
        window, program = case.start_program([os.path.join(mode.folder, "ondavel.exe")])
        code = case.install(args.installer, wait=False)
        after = case.state(mode)
        if code != REFUSED or after != installed:
            raise AssertionError(f"running: an install over the running program exited with "
                                 f"{code} (2 expected), state {after}, was {installed}")
        print(f"[running] an install while the program runs: refused with exit code {code}, "
              f"nothing changed", flush=True)
        code = case.uninstall(mode, wait=False)
        after = case.state(mode)
        if code != REFUSED or after != installed:
            raise AssertionError(f"running: an uninstall while the program runs exited with "
                                 f"{code} (2 expected), state {after}, was {installed}")
        print(f"[running] an uninstall while the program runs: refused with exit code {code}, "
              f"nothing changed", flush=True)
        wine.stop_server(case.env)
        case.processes.stop(program)
        if case.uninstall(mode) != 0:
            raise AssertionError("running: the uninstall once the program ended failed")
        case.check_nothing_left("the uninstall once the program ended")
        print("[running] once the program ended: uninstalled, nothing left", flush=True)
    finally:
        case.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("installer", "version", "render", "script", "programs", "icon", "out-dir"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    for option in ("installer", "script", "programs", "icon"):
        setattr(args, option, os.path.abspath(getattr(args, option)))
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    workdir = tempfile.mkdtemp(prefix="ondavel-installer-")
    try:
        older = older_installer(args, workdir)
        for name in ("CurrentUser", "AllUsers"):
            mode_case(args, workdir, older, name)
        running_case(args, workdir)
    finally:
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
