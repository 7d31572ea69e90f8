#!/usr/bin/env python3
"""The release's files in dist/ (make dist), one check per command:

  contents  exactly the expected files; SHA256SUMS lists them all and
            `sha256sum -c` agrees; each archive holds exactly its expected
            files, owned by root and dated the last commit's date; the two
            Debian packages are for their architecture, with the version and
            computed dependencies; the page names the version; the course
            packages hold the web zip's page, with manifests true to their
            standards.
  lintian   both Debian packages: no error and no warning.
  arm64     the arm64 package's ondavel-render, unpacked and run under
            qemu-aarch64 with Debian's arm64 libraries, draws the same
            pictures, byte for byte, as this build's ondavel-render.

usage: dist_test.py contents --dist D --version V --source-dir S
       dist_test.py lintian --dist D --version V
       dist_test.py arm64 --dist D --version V --arm64-root R --render N --scripts F...

Its shared modules are in tests/support/, which must be on PYTHONPATH
(ctest puts it there).
"""

import argparse
import fnmatch
import hashlib
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True

from course_manifests import WEB_APP_NAMES, check_cartridge, check_scorm12  # noqa: E402
from package_files import DEB_FILES  # noqa: E402

EM_X86_64, EM_AARCH64 = 62, 183


class Failure(AssertionError):
    pass


def must(argv, what, **kwargs):
    done = subprocess.run(argv, capture_output=True, timeout=300, **kwargs)
    if done.returncode != 0:
        raise Failure(f"{what} failed ({done.returncode}):\n"
                      f"{done.stdout.decode(errors='replace')}{done.stderr.decode(errors='replace')}")
    return done.stdout


RELEASE_FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             "release-files.list")


def names(version):
    """{role: file name} of packaging/release-files.list."""
    found = {}
    with open(RELEASE_FILES, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                found[fields[0]] = fields[1].replace("VERSION", version)
    return found


def git_epoch_and_files(source_dir):
    """The last commit's date and files, or None outside a git checkout."""
    top = subprocess.run(["git", "-C", source_dir, "rev-parse", "--show-toplevel"],
                         capture_output=True, text=True)
    # A source archive unpacked inside another checkout is not one.
    if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != os.path.realpath(source_dir):
        return None
    epoch = int(must(["git", "-C", source_dir, "log", "-1", "--format=%ct"], "git log"))
    files = must(["git", "-C", source_dir, "ls-files", "-z"], "git ls-files").decode().split("\0")
    return epoch, {f for f in files if f}


def source_epoch(source_dir):
    found = git_epoch_and_files(source_dir)
    if found:
        return found[0]
    with open(os.path.join(source_dir, "cmake", "source-date")) as f:
        return int(f.readline())


def expect_set(what, found, wanted):
    if found != wanted:
        raise Failure(f"{what}: missing {sorted(wanted - found)}, unexpected {sorted(found - wanted)}")


def check_zip(path, prefix, wanted, epoch):
    # A zip entry's time holds even seconds only (DOS time), from 1980 on.
    stamp = time.gmtime(max(epoch, 315532800) // 2 * 2)[:6]
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        listed = [i.filename for i in infos]
        if listed != sorted(listed):
            raise Failure(f"{os.path.basename(path)}: names not sorted: {listed}")
        expect_set(os.path.basename(path), set(listed), {f"{prefix}/{n}" if prefix else n for n in wanted})
        for info in infos:
            if info.date_time != stamp:
                raise Failure(f"{info.filename} is dated {info.date_time}, not {stamp}")
        return {i.filename: z.read(i) for i in infos}


def deb_members(path):
    """(control fields, {name: TarInfo}) of a Debian package, read with dpkg-deb."""
    fields = {}
    for line in must(["dpkg-deb", "-f", path], "dpkg-deb -f").decode().splitlines():
        if line and not line.startswith(" "):
            key, _, value = line.partition(": ")
            fields[key] = value
    data = must(["dpkg-deb", "--fsys-tarfile", path], "dpkg-deb --fsys-tarfile")
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        members = {m.name.removeprefix("./"): m for m in tar.getmembers()}
        programs = {name: tar.extractfile(members[name]).read(20)
                    for name in ("usr/bin/ondavel", "usr/bin/ondavel-render") if name in members}
    return fields, members, programs


def check_deb(path, version, arch, machine, epoch):
    fields, members, programs = deb_members(path)
    for key, wanted in (("Package", "ondavel"), ("Version", version), ("Architecture", arch)):
        if fields.get(key) != wanted:
            raise Failure(f"{os.path.basename(path)}: {key} is {fields.get(key)!r}, not {wanted!r}")
    depends = {d.split()[0] for d in fields.get("Depends", "").split(", ")}
    if not {"libc6", "libsdl2-2.0-0", "libpng16-16", "libstdc++6"} <= depends:
        raise Failure(f"{os.path.basename(path)}: dependencies not computed: {fields.get('Depends')!r}")
    files = {n for n, m in members.items() if m.isfile()}
    expect_set(os.path.basename(path), files, DEB_FILES)
    for name, m in members.items():
        if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "root", "root") or m.mtime != epoch:
            raise Failure(f"{name}: owner {m.uname}:{m.gname} ({m.uid}:{m.gid}), date {m.mtime}; "
                          f"wanted root:root, {epoch}")
    for name, head in programs.items():
        found = int.from_bytes(head[18:20], "little")
        if head[:4] != b"\x7fELF" or found != machine:
            raise Failure(f"{os.path.basename(path)}: {name} is for machine {found}, not {machine}")
    return fields


def check_contents(args):
    n = names(args.version)
    epoch = source_epoch(args.source_dir)
    in_git = git_epoch_and_files(args.source_dir)
    wanted = {v for k, v in n.items() if k != "source" or in_git}
    expect_set("dist/", set(os.listdir(args.dist)), wanted)

    sums = {}
    with open(os.path.join(args.dist, "SHA256SUMS")) as f:
        for line in f:
            digest, name = line.rstrip("\n").split("  ", 1)
            sums[name] = digest
    expect_set("SHA256SUMS", set(sums), wanted - {"SHA256SUMS"})
    must(["sha256sum", "--strict", "-c", "SHA256SUMS"], "sha256sum -c", cwd=args.dist)
    print(f"dist/: {len(wanted)} files; sha256sum -c: all {len(sums)} match", flush=True)

    for arch, machine in (("amd64", EM_X86_64), ("arm64", EM_AARCH64)):
        fields = check_deb(os.path.join(args.dist, n[arch]), args.version, arch, machine, epoch)
        print(f"{n[arch]}: {len(DEB_FILES)} files, root-owned, dated {epoch}; "
              f"Depends: {fields['Depends']}", flush=True)

    prefix = f"ondavel-{args.version}-windows-x64"
    check_zip(os.path.join(args.dist, n["windows"]), prefix,
              {"ondavel.exe", "ondavel-render.exe", "LICENSE.txt", "README.txt"}, epoch)
    with open(os.path.join(args.dist, n["setup"]), "rb") as f:
        if f.read(2) != b"MZ":
            raise Failure(f"{n['setup']} is not a Windows program")
    print(f"{n['windows']}: the two programs, licence and read-me; {n['setup']}: a program",
          flush=True)

    prefix = f"ondavel-{args.version}-web"
    script, module = f"ondavel-{args.version}.js", f"ondavel-{args.version}.wasm"
    web = check_zip(os.path.join(args.dist, n["web"]), prefix,
                    {"ondavel.html", "site/index.html", f"site/{script}", f"site/{module}",
                     "site/ondavel.webmanifest", "site/ondavel-192.png", "site/ondavel-512.png",
                     "site/service-worker.js", "LICENSE.txt"}, epoch)
    generator = f'<meta name="generator" content="ondavel {args.version}">'.encode()
    for page in ("ondavel.html", "site/index.html"):
        if generator not in web[f"{prefix}/{page}"]:
            raise Failure(f"{n['web']}: {page} lacks {generator.decode()}")
    # The versioned names, so that a cached script of another release is
    # never paired with this module.
    if f'<script src="{script}">'.encode() not in web[f"{prefix}/site/index.html"]:
        raise Failure(f"{n['web']}: site/index.html does not load {script}")
    if f"fetch('{module}')".encode() not in web[f"{prefix}/site/{script}"]:
        raise Failure(f"{n['web']}: {script} does not fetch {module}")
    # The site is an installable app, whose worker keeps this version's
    # files; the one file is neither.
    manifest = b'<link rel="manifest" href="ondavel.webmanifest">'
    if manifest not in web[f"{prefix}/site/index.html"] or manifest in web[f"{prefix}/ondavel.html"]:
        raise Failure(f"{n['web']}: the manifest is not linked by site/index.html alone")
    if f'"{script}","{module}"'.encode() not in web[f"{prefix}/site/service-worker.js"]:
        raise Failure(f"{n['web']}: site/service-worker.js does not keep {script} and {module}")
    with open(os.path.join(args.source_dir, "LICENSE"), "rb") as f:
        if web[f"{prefix}/LICENSE.txt"] != f.read():
            raise Failure(f"{n['web']}: LICENSE.txt is not the project's LICENSE")
    print(f"{n['web']}: the page, the site's files, naming {args.version}, its manifest and worker, "
          "and the licence",
          flush=True)

    # The course packages: the same page, each with its manifest at its root.
    site = {name.removeprefix(f"{prefix}/site/"): body for name, body in web.items()
            if name.startswith(f"{prefix}/site/")}
    lesson = {name for name in site if name != "index.html"
              and not any(fnmatch.fnmatch(name, p) for p in WEB_APP_NAMES)}
    scorm = check_zip(os.path.join(args.dist, n["scorm12"]), None,
                      lesson | {"index.html", "scorm12.js", "LICENSE.txt", "imsmanifest.xml"}, epoch)
    cartridge = check_zip(os.path.join(args.dist, n["cartridge"]), None,
                          {"ondavel.html", "LICENSE.txt", "imsmanifest.xml"}, epoch)
    for name, entries, check in ((n["scorm12"], scorm, check_scorm12), (n["cartridge"], cartridge, check_cartridge)):
        problems = check(entries)
        if problems:
            raise Failure(f"{name}: " + "; ".join(problems))
        if entries["LICENSE.txt"] != web[f"{prefix}/LICENSE.txt"]:
            raise Failure(f"{name}: LICENSE.txt is not the web zip's")
    for file in lesson:
        if scorm[file] != site[file]:
            raise Failure(f"{n['scorm12']}: {file} is not the web zip's site/{file}")
    if cartridge["ondavel.html"] != web[f"{prefix}/ondavel.html"]:
        raise Failure(f"{n['cartridge']}: ondavel.html is not the web zip's")
    print(f"{n['scorm12']}: site/'s {', '.join(sorted(lesson))}, its launch page and manifest; "
          f"{n['cartridge']}: the web zip's ondavel.html and its manifest", flush=True)

    if in_git:
        commit_epoch, files = in_git
        with tarfile.open(os.path.join(args.dist, n["source"])) as tar:
            members = tar.getmembers()
            top = f"ondavel-{args.version}/"
            listed = {m.name.removeprefix(top) for m in members if m.isfile() or m.issym()}
            if any(not (m.name + "/").startswith(top) for m in members):
                raise Failure(f"{n['source']}: entries outside {top}")
            expect_set(n["source"], listed, files)
            for m in members:
                if (m.uid, m.gid) != (0, 0) or m.mtime != commit_epoch:
                    raise Failure(f"{m.name}: owner {m.uid}:{m.gid}, date {m.mtime}")
            date = tar.extractfile(top + "cmake/source-date").read().decode().strip()
            if date != str(commit_epoch):
                raise Failure(f"{n['source']}: cmake/source-date holds {date!r}, not {commit_epoch}")
        print(f"{n['source']}: the {len(files)} files of git ls-files, dated {commit_epoch}",
              flush=True)
    else:
        print("not a git checkout: no source archive expected", flush=True)
    return 0


def check_lintian(args):
    n = names(args.version)
    bad = []
    for arch in ("amd64", "arm64"):
        done = subprocess.run(["lintian", "--display-info", "--tag-display-limit", "0",
                               os.path.join(args.dist, n[arch])],
                              capture_output=True, text=True, timeout=600)
        report = done.stdout.strip()
        print(f"lintian {n[arch]}: " + (report or "no tags"), flush=True)
        tags = [line for line in report.splitlines() if line[:2] in ("E:", "W:")]
        if done.returncode != 0 or tags:
            bad.append(f"{n[arch]} ({done.returncode}):\n" + "\n".join(tags) + done.stderr)
    if bad:
        raise Failure("lintian reports errors or warnings: " + "\n".join(bad))
    return 0


def check_arm64(args):
    deb = os.path.join(args.dist, names(args.version)["arm64"])
    with tempfile.TemporaryDirectory(prefix="ondavel-arm64-") as work:
        must(["dpkg-deb", "-x", deb, work], "dpkg-deb -x")
        program = os.path.join(work, "usr/bin/ondavel-render")
        for script in args.scripts:
            native = must([args.render, "--script", script, "--out", "-", "--format", "ppm"],
                          "the native ondavel-render")
            emulated = must(["qemu-aarch64", "-L", args.arm64_root, program, "--script", script,
                             "--out", "-", "--format", "ppm"], "the arm64 ondavel-render")
            if native != emulated:
                raise Failure(f"{os.path.basename(script)}: the arm64 picture differs "
                              f"({hashlib.sha256(emulated).hexdigest()[:12]} against "
                              f"{hashlib.sha256(native).hexdigest()[:12]})")
            print(f"{os.path.basename(script)}: the arm64 picture is the native one "
                  f"({len(native)} bytes)", flush=True)
        png = os.path.join(work, "picture.png")
        must(["qemu-aarch64", "-L", args.arm64_root, program, "--script", args.scripts[0],
              "--out", png], "the arm64 ondavel-render writing PNG")
        with open(png, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                raise Failure("the arm64 ondavel-render wrote no PNG")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="check", required=True)
    for name in ("contents", "lintian", "arm64"):
        p = sub.add_parser(name)
        p.add_argument("--dist", required=True)
        p.add_argument("--version", required=True)
    sub.choices["contents"].add_argument("--source-dir", required=True)
    sub.choices["arm64"].add_argument("--arm64-root", required=True)
    sub.choices["arm64"].add_argument("--render", required=True)
    sub.choices["arm64"].add_argument("--scripts", nargs="+", required=True)
    args = parser.parse_args()
    checks = {"contents": check_contents, "lintian": check_lintian, "arm64": check_arm64}
    try:
        checks[args.check](args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
