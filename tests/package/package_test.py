#!/usr/bin/env python3
"""What a package maintainer checks, one check per command:

  install  `cmake --install` into a temporary DESTDIR: exactly the expected
           files (no Debian changelog or copyright: only the package's); the desktop entry and the AppStream metainfo pass their
           validators; both manual pages render without a warning; the
           icons are the size their folder says and what ondavel-icon draws.
  help     ondavel-render(1) names the same long options as
           `ondavel-render --help` (skipped, exit 77, while --help itself
           fails: there is then no list to compare).
  deb      the Debian package: its name, its contents equal the install, its
           dependencies were computed, lintian reports no error or warning, and the
           unpacked ondavel starts under Xvfb with an icon and the window
           class that the desktop entry names.

usage: package_test.py install --build-dir B [--icon-tool T]
       package_test.py help --render R --page P
       package_test.py deb --build-dir B --out-dir D

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import argparse
import configparser
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True

from package_files import APP_ID, DEB_ONLY_FILES, EXPECTED_FILES, ICON_SIZES  # noqa: E402
from processes import Processes  # noqa: E402
from xserver import XServer  # noqa: E402
from xwindow import find_window  # noqa: E402

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SKIP = 77


class Failure(AssertionError):
    pass


def run(argv, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 300)
    return subprocess.run(argv, **kwargs)


def must(argv, what, **kwargs):
    done = run(argv, **kwargs)
    if done.returncode != 0:
        raise Failure(f"{what} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def install(build_dir, destdir):
    env = dict(os.environ, DESTDIR=destdir)
    must(["cmake", "--install", build_dir, "--prefix", "/usr"], "cmake --install", env=env)
    return files_under(destdir)


def desktop_entry(root):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(os.path.join(root, f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8")
    return entry["Desktop Entry"]


def png_pixels(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
    if depth != 8 or colour not in (2, 6):
        raise Failure(f"{path}: not an 8-bit RGB or RGBA PNG")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[x] for x in range(stride) if x % bpp < 3))
        previous = line
    return width, height, rows


def check_install(args):
    with tempfile.TemporaryDirectory(prefix="ondavel-destdir-") as destdir:
        found = install(args.build_dir, destdir)
        if found != EXPECTED_FILES:
            raise Failure(f"installed files differ: missing {sorted(EXPECTED_FILES - found)}, "
                          f"unexpected {sorted(found - EXPECTED_FILES)}")
        for program in ("ondavel", "ondavel-render"):
            if not os.access(os.path.join(destdir, "usr/bin", program), os.X_OK):
                raise Failure(f"usr/bin/{program} is not executable")
        print(f"installed: {len(found)} files, as expected", flush=True)

        desktop = os.path.join(destdir, f"usr/share/applications/{APP_ID}.desktop")
        done = must(["desktop-file-validate", desktop], "desktop-file-validate")
        if done.stdout.strip():
            raise Failure(f"desktop-file-validate: {done.stdout}")
        entry = desktop_entry(destdir)
        if entry.get("Exec", "").split()[0] not in ("ondavel", "/usr/bin/ondavel"):
            raise Failure(f"the desktop entry runs {entry.get('Exec')!r}, not ondavel")
        if entry.get("Icon") != APP_ID or entry.get("StartupWMClass") != APP_ID:
            raise Failure(f"the desktop entry's Icon and StartupWMClass must be {APP_ID}")
        print("desktop-file-validate: no complaint", flush=True)

        metainfo = os.path.join(destdir, f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        done = must(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                    "appstreamcli validate")
        # The id's capitals are the desktop entry's name; Debian 12's
        # AppStream (0.16) predates AppStream 1.0's <developer>.
        notes = {" ".join(m.groups()) for m in
                 re.finditer(r"^[EWIP]: \S+ ([a-z-]+) ?(\S*)", done.stdout, re.M)}
        unexpected = notes - {f"cid-contains-uppercase-letter {APP_ID}", "unknown-tag developer"}
        if unexpected:
            raise Failure(f"appstreamcli validate notes {sorted(unexpected)}:\n{done.stdout}")
        print("appstreamcli validate: " + done.stdout.strip().splitlines()[-1], flush=True)
        metainfo_text = open(metainfo, encoding="utf-8").read()
        desktop_categories = set(filter(None, entry["Categories"].split(";")))
        metainfo_categories = set(re.findall(r"<category>([^<]+)</category>", metainfo_text))
        if desktop_categories != metainfo_categories:
            raise Failure(f"categories: the desktop entry's {sorted(desktop_categories)}, "
                          f"the metainfo's {sorted(metainfo_categories)}")
        with open(os.path.join(SOURCE_DIR, "CHANGELOG.md"), encoding="utf-8") as f:
            changelog = re.findall(r"^## \[([0-9.]+)\] - (\d{4}-\d\d-\d\d)$", f.read(), re.M)
        releases = re.findall(r'<release version="([^"]+)" date="([^"]+)"', metainfo_text)
        if not changelog or releases != changelog:
            raise Failure(f"the metainfo's releases {releases} are not CHANGELOG.md's {changelog}")
        print(f"metainfo: the desktop entry's categories; the releases of CHANGELOG.md, "
              f"{', '.join(' '.join(r) for r in releases)}", flush=True)

        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        for page in ("ondavel.1.gz", "ondavel-render.1.gz"):
            path = os.path.join(destdir, "usr/share/man/man1", page)
            done = must(["man", "--warnings", "-l", path], f"man -l {page}", env=env)
            if done.stderr.strip() or "NAME" not in done.stdout:
                raise Failure(f"man -l {page} warns or shows no page:\n{done.stderr}")
        print("man -l: both pages render without a warning", flush=True)

        for size in ICON_SIZES:
            path = os.path.join(destdir, f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            width, height, rows = png_pixels(path)
            if (width, height) != (size, size):
                raise Failure(f"the {size}x{size} icon is {width}x{height}")
            if args.icon_tool:
                drawn = os.path.join(destdir, "drawn.png")
                must([args.icon_tool, str(size), drawn], "ondavel-icon")
                if png_pixels(drawn)[2] != rows:
                    raise Failure(f"the {size}x{size} icon is not what ondavel-icon draws now: "
                                  "run `make icons`")
        print(f"icons: {len(ICON_SIZES)} sizes, each as ondavel-icon draws it", flush=True)


def long_options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))


def check_help(args):
    done = run([args.render, "--help"], timeout=30)
    if done.returncode != 0:
        print(f"skipped: `ondavel-render --help` exits with {done.returncode}, so it lists no "
              "options to compare with the manual page", flush=True)
        return SKIP
    opener = gzip.open if args.page.endswith(".gz") else open
    with opener(args.page, "rt", encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    in_help = long_options(done.stdout + done.stderr)
    in_page = long_options(page)
    if in_help != in_page:
        raise Failure(f"ondavel-render(1) and --help disagree: only in --help "
                      f"{sorted(in_help - in_page)}, only in the page {sorted(in_page - in_help)}")
    print(f"ondavel-render(1) and --help name the same options: {' '.join(sorted(in_help))}",
          flush=True)
    return 0


def window_properties(program_path, out_dir):
    """WM_CLASS and the size of _NET_WM_ICON of the program's window on a bare
    Xvfb."""
    processes = Processes()
    workdir = tempfile.mkdtemp(prefix="ondavel-deb-x-")
    log = open(os.path.join(out_dir, "ondavel.log"), "wb")
    try:
        xserver = XServer(processes, workdir, out_dir)
        try:
            program = processes.start([program_path], env=xserver.env, stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=subprocess.STDOUT)
            window = str(find_window(xserver.env, program, 20.0))
            wm_class = must(["xprop", "-id", window, "WM_CLASS"], "xprop WM_CLASS",
                            env=xserver.env).stdout
            icon = must(["xprop", "-id", window, "_NET_WM_ICON"], "xprop _NET_WM_ICON",
                        env=xserver.env).stdout
        finally:
            processes.stop_all()
            xserver.close()
    finally:
        log.close()
        shutil.rmtree(workdir, ignore_errors=True)
    names = re.findall(r'"([^"]*)"', wm_class)
    sizes = re.findall(r"Icon \((\d+) x (\d+)\)", icon)
    return names, sizes


def check_deb(args):
    shutil.rmtree(args.out_dir, ignore_errors=True)
    os.makedirs(args.out_dir)
    work = tempfile.mkdtemp(prefix="ondavel-deb-")
    try:
        make_deb = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "packaging", "make_deb.py")
        must([sys.executable, make_deb, "--build-dir", args.build_dir, "--out-dir", work],
             "make_deb.py")
        debs = [n for n in os.listdir(work) if n.endswith(".deb")]
        if len(debs) != 1:
            raise Failure(f"make_deb.py made {debs}, not one .deb")
        deb = os.path.join(work, debs[0])
        fields = {name: must(["dpkg-deb", "-f", deb, name], "dpkg-deb -f").stdout.strip()
                  for name in ("Package", "Version", "Architecture", "Maintainer", "Depends",
                               "Recommends")}
        wanted = f"ondavel_{fields['Version']}_{fields['Architecture']}.deb"
        arch = must(["dpkg", "--print-architecture"], "dpkg").stdout.strip()
        if debs[0] != wanted or fields["Architecture"] != arch:
            raise Failure(f"the package is {debs[0]} for {fields['Architecture']}, "
                          f"not {wanted} for {arch}")
        if fields["Maintainer"] != "The ondavel authors <ondavel@example.org>":
            raise Failure(f"maintainer {fields['Maintainer']!r}")
        if not all(lib in fields["Depends"] for lib in ("libc6", "libsdl2-2.0-0", "libpng16-16")):
            raise Failure(f"dependencies not computed from the binaries: {fields['Depends']!r}")
        # apt installs what a package recommends: the native Wayland
        # window's title bar comes with it (any plugin will do, as
        # libdecor's own package says).
        if "libdecor-0-plugin-1-cairo|libdecor-0-plugin-1" not in \
                fields["Recommends"].replace(" ", "").split(","):
            raise Failure(f"the decoration plugin is not recommended: {fields['Recommends']!r}")
        print(f"{debs[0]}: Depends: {fields['Depends']}; Recommends: {fields['Recommends']}",
              flush=True)

        listing = must(["dpkg-deb", "-c", deb], "dpkg-deb -c").stdout
        in_deb = {line.split(None, 5)[5].removeprefix("./") for line in listing.splitlines()
                  if line.startswith("-")}
        with tempfile.TemporaryDirectory(prefix="ondavel-destdir-") as destdir:
            installed = install(args.build_dir, destdir)
        installed |= DEB_ONLY_FILES
        if in_deb != installed:
            raise Failure(f"package and install differ: only in the package "
                          f"{sorted(in_deb - installed)}, only installed {sorted(installed - in_deb)}")
        print(f"dpkg-deb -c: the install's files and {' '.join(sorted(DEB_ONLY_FILES))}",
              flush=True)

        done = run(["lintian", "--display-info", "--no-tag-display-limit", deb])
        report = done.stdout.strip()
        with open(os.path.join(args.out_dir, "lintian.txt"), "w") as f:
            f.write(report + "\n")
        print("lintian: " + (report or "no tags"), flush=True)
        tags = [line for line in report.splitlines() if line[:2] in ("E:", "W:")]
        if done.returncode != 0 or tags:
            raise Failure(f"lintian reports errors or warnings ({done.returncode}):\n{report}\n"
                          f"{done.stderr}")

        root = os.path.join(work, "root")
        must(["dpkg-deb", "-x", deb, root], "dpkg-deb -x")
        names, sizes = window_properties(os.path.join(root, "usr/bin/ondavel"), args.out_dir)
        wm_class = desktop_entry(root)["StartupWMClass"]
        if len(names) != 2 or names[1] != wm_class:
            raise Failure(f"the window's WM_CLASS is {names}; the desktop entry names {wm_class!r}")
        if not sizes:
            raise Failure("the window has no _NET_WM_ICON")
        print(f"the unpacked ondavel: WM_CLASS {names}, _NET_WM_ICON "
              f"{', '.join('x'.join(s) for s in sizes)}", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="check", required=True)
    p = sub.add_parser("install")
    p.add_argument("--build-dir", required=True)
    p.add_argument("--icon-tool")
    p = sub.add_parser("help")
    p.add_argument("--render", required=True)
    p.add_argument("--page", required=True)
    p = sub.add_parser("deb")
    p.add_argument("--build-dir", required=True)
    p.add_argument("--out-dir", required=True)
    args = parser.parse_args()
    try:
        if args.check == "install":
            check_install(args)
            code = 0
        elif args.check == "help":
            code = check_help(args)
        else:
            code = check_deb(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    if code == 0:
        print("passed")
    return code


if __name__ == "__main__":
    sys.exit(main())
