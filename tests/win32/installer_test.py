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
  (exit code 2), the files, the shortcut and the entry as they were;
- in each mode, /D= with a folder whose name has spaces and other letters
  than English's: installed there, and InstallLocation says so; an upgrade
  without /D= goes there too, one with /D= naming another folder is refused;
  the uninstall keeps a picture or a folder of the user's in the folder,
  removes the program and the entry, and an older installer then installs;
- /D= that cannot be used (a relative path, a file, a file in the way, a
  drive's top folder, a folder that cannot be written, a drive that is not
  there): refused with exit code 2, nothing made;
- an entry whose uninstaller is gone, as older uninstallers left one beside
  a file of the user's: counted as nothing installed, so an older installer
  installs, into its default folder.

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


def unix_path(prefix, windows_path):
    """C:\\a\\b as the file under the prefix's drive_c."""
    if not windows_path.upper().startswith("C:\\"):
        raise ValueError(windows_path)
    return os.path.join(prefix, "drive_c", *windows_path[3:].split("\\"))


class Mode:
    """Where an installation of one mode goes, in this prefix: the mode's
    own folder, or the one given (a Windows path, as /D= takes it)."""

    def __init__(self, name, prefix, folder=None):
        home = user_folder(prefix)
        self.name = name
        self.default_folder = None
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
        self.windows_folder = folder
        if folder:
            self.default_folder, self.folder = self.folder, unix_path(prefix, folder)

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
        # A UTF-8 locale: wine hands the installer a folder's letters as
        # they are, and its console's code page is 437.
        self.env = dict(wine.environment(self.xserver.env, self.prefix), LC_ALL="C.UTF-8")
        self.before = left_behind(self.prefix)

    def close(self):
        wine.stop_server(self.env)
        self.processes.stop_all()
        self.xserver.close()

    def entry(self, root, name):
        return self.entries(root).get(name)

    def entries(self, root):
        return wine.registry_values(self.env, root + "\\" + ENTRY)

    def install(self, installer, *switches, folder=None, wait=True):
        argv = [os.path.abspath(installer), "/S", *switches]
        if folder is not None:
            # Last and unquoted, as NSIS takes it: wine would quote one
            # argument with spaces, so each word is one, and wine joins
            # them with spaces.
            argv += ("/D=" + folder).split(" ")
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
        # In the console's code page (437), as cmd reads a batch file.
        with open(os.path.join(self.prefix, "drive_c", "uninstall-command.bat"), "w",
                  encoding="cp437", newline="\r\n") as f:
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
        location = mode.windows_folder or entry.get("InstallLocation")
        if location is None or unix_path(self.prefix, location) != mode.folder \
                or entry.get("InstallLocation") != location:
            raise AssertionError(f"{self.name}: InstallLocation {entry.get('InstallLocation')!r}"
                                 f", installed into {mode.folder}")
        if mode.default_folder and os.path.exists(mode.default_folder):
            raise AssertionError(f"{self.name}: {mode.default_folder} made, though /D= gave "
                                 f"{mode.windows_folder}")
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


# Where /D= puts each mode's installation, and the other folder an upgrade
# is refused: spaces, and a letter outside English's.
FOLDERS = {"CurrentUser": (r"C:\Custom Dir\Ondavél", r"C:\Another Dir\Ondavél"),
           "AllUsers": (r"C:\Für alle\Ondavél", r"C:\Another Dir\Ondavél")}


def add_own_files(case, mode, kind):
    """What a user puts into the program's folder: a picture that the
    installed ondavel-render draws there, or a folder with a file in it.
    Returns the path that the uninstall must keep."""
    if kind == "file":
        kept = os.path.join(mode.folder, "my picture.png")
        folder = mode.windows_folder or case.entry(mode.root, "InstallLocation")
        done = wine.run([os.path.join(mode.folder, "ondavel-render.exe"), "--out",
                         folder + "\\my picture.png"], case.env)
        if done.returncode != 0 or not os.path.isfile(kept):
            raise AssertionError(f"{case.name}: ondavel-render --out into the folder failed")
    else:
        kept = os.path.join(mode.folder, "lessons", "week 1.txt")
        os.makedirs(os.path.dirname(kept))
        with open(kept, "w") as f:
            f.write("harmonics 1 to 5\n")
    return kept


def uninstall_keeping_own_files(case, mode, own, older, switches):
    """The uninstall with a file or a folder of the user's (own) in the
    program's folder: the program, the shortcut and the entry gone, the
    user's own kept; an older installer after it installs."""
    kept = add_own_files(case, mode, own)
    code = case.uninstall(mode)
    left = [f for f in FILES if os.path.exists(os.path.join(mode.folder, f))]
    if code != 0 or left or not os.path.isfile(kept) or os.path.exists(mode.shortcut):
        raise AssertionError(f"{case.name}: the uninstall with a {own} of the user's "
                             f"exited with {code}, left {left}, shortcut "
                             f"{os.path.exists(mode.shortcut)}, kept {os.path.isfile(kept)}")
    entries = [r for r in ("HKCU", "HKLM") if case.entries(r)]
    if entries:
        raise AssertionError(f"{case.name}: the uninstall left the entry under {entries}, "
                             f"its uninstaller gone")
    print(f"[{case.name}] uninstalled with a {own} of the user's in the folder: the program "
          f"and the entry gone, {os.path.relpath(kept, mode.folder)} kept", flush=True)

    code = case.install(older, *switches)
    if code != 0 or case.entry(mode.root, "DisplayVersion") != OLDER:
        raise AssertionError(f"{case.name}: the older installer after the uninstall exited "
                             f"with {code}")
    print(f"[{case.name}] {OLDER} after it: installed", flush=True)


def custom_folder_case(args, workdir, older, name, own):
    """/D= in one mode: the install, the upgrade that follows it there, the
    upgrade elsewhere refused; then the uninstall with a file or a folder of
    the user's (own) in the folder."""
    case = Case(args, f"folder-{name}", workdir)
    try:
        folder, other = FOLDERS[name]
        mode = Mode(name, case.prefix, folder)
        switches = () if name == "CurrentUser" else (mode.switch(),)
        code = case.install(args.installer, *switches, folder=folder)
        if code != 0:
            raise AssertionError(f"{case.name}: /D={folder} exited with {code}")
        case.check_installed(mode, args.version)
        print(f"[{case.name}] /D={folder}: installed there, InstallLocation says so, nothing "
              f"in {mode.default_folder}", flush=True)

        code = case.install(args.installer, *switches)
        if code != 0:
            raise AssertionError(f"{case.name}: the upgrade without /D= exited with {code}")
        case.check_installed(mode, args.version)
        print(f"[{case.name}] again without /D=: replaced in {folder}", flush=True)

        installed = case.state(mode)
        code = case.install(args.installer, *switches, folder=other)
        after = case.state(mode)
        if code != REFUSED or after != installed or os.path.exists(unix_path(case.prefix, other)):
            raise AssertionError(f"{case.name}: /D={other} over the installation in {folder} "
                                 f"exited with {code} (2 expected), state {after}, was "
                                 f"{installed}")
        print(f"[{case.name}] again with /D={other}: refused with exit code {code}, nothing "
              f"changed", flush=True)

        uninstall_keeping_own_files(case, mode, own, older, switches)
    finally:
        case.close()


def make_unwritable(folder):
    """No file can be made in folder, even by root (as these tests run):
    immutable. Returns the undo."""
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i", folder], check=True, timeout=60)
        undo = ["chattr", "-i", folder]
    else:
        os.chmod(folder, 0o555)
        undo = ["chmod", "755", folder]
    try:
        with open(os.path.join(folder, "probe"), "w"):
            pass
    except OSError:
        return undo
    subprocess.run(undo, check=True, timeout=60)
    raise RuntimeError(f"cannot make {folder} unwritable here")


def unusable_folder_case(args, workdir):
    """/D= that cannot be used, in a table: refused, nothing made."""
    case = Case(args, "unusable-folders", workdir)
    drive_c = os.path.join(case.prefix, "drive_c")
    locked = os.path.join(drive_c, "Locked")
    os.makedirs(locked)
    undo = make_unwritable(locked)
    try:
        with open(os.path.join(drive_c, "notes.txt"), "w") as f:
            f.write("not a folder\n")
        rows = (
            ("a relative path", "Ondavel", ()),
            ("a relative path with spaces", r"Programs\My Ondavel", ()),
            ("a file", r"C:\notes.txt", ()),
            ("a file in the way", r"C:\notes.txt\Ondavel", ()),
            ("a drive's top folder", "C:\\", ()),
            ("a folder that cannot be written", r"C:\Locked\Ondavel", ()),
            ("a folder that cannot be written, for everyone", r"C:\Locked\Ondavel",
             ("/AllUsers",)),
            ("a drive that is not there", r"Q:\Ondavel", ()),
        )
        before = sorted(os.listdir(drive_c))
        failures = []
        for label, folder, switches in rows:
            code = case.install(args.installer, *switches, folder=folder)
            made = [p for p in left_behind(case.prefix) if p not in case.before]
            entries = [r for r in ("HKCU", "HKLM") if case.entries(r)]
            now = sorted(os.listdir(drive_c))
            if code != REFUSED or made or entries or now != before:
                failures.append(f"{label} (/D={folder}): exit code {code}, made {made} "
                                f"{sorted(set(now) - set(before))}, entries under {entries}")
            else:
                print(f"[{case.name}] {label} (/D={folder}): refused with exit code {code}, "
                      f"nothing made", flush=True)
        if failures:
            raise AssertionError(f"{case.name}: " + "; ".join(failures))
    finally:
        subprocess.run(undo, check=False, timeout=60)
        case.close()


def orphaned_entry_case(args, workdir, older):
    """The entry that older uninstallers left beside a file of the user's:
    the program and its uninstaller gone, the entry still there. Nothing
    counts as installed: an older installer installs, into its default
    folder, not the entry's."""
    case = Case(args, "orphaned-entry", workdir)
    try:
        folder = r"C:\Old place\Ondavel"
        mode = Mode("CurrentUser", case.prefix, folder)
        if case.install(args.installer, folder=folder) != 0:
            raise AssertionError(f"{case.name}: the first install failed")
        kept = add_own_files(case, mode, "file")
        for name in FILES:
            os.remove(os.path.join(mode.folder, name))
        if case.entry(mode.root, "DisplayVersion") != args.version:
            raise AssertionError(f"{case.name}: no entry to leave behind")
        code = case.install(older)
        default = Mode("CurrentUser", case.prefix)
        installed = all(os.path.isfile(os.path.join(default.folder, f)) for f in FILES)
        if code != 0 or not installed or case.entry("HKCU", "DisplayVersion") != OLDER:
            raise AssertionError(f"{case.name}: {OLDER} over an entry without its uninstaller "
                                 f"exited with {code}, installed into {default.folder}: "
                                 f"{installed}, entry {case.entries('HKCU')}")
        if not os.path.isfile(kept):
            raise AssertionError(f"{case.name}: the user's {kept} is gone")
        print(f"[{case.name}] {OLDER} over {args.version}'s entry without its uninstaller: "
              f"installed into the default folder", flush=True)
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
        for name, own in (("CurrentUser", "file"), ("AllUsers", "folder")):
            custom_folder_case(args, workdir, older, name, own)
        unusable_folder_case(args, workdir)
        orphaned_entry_case(args, workdir, older)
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
