#!/usr/bin/env python3
"""Builds the Debian package of a build folder: what `cmake --install`
installs (stripped), with the Debian changelog and copyright (the install
component `debian`), under the control file that CMake configured
(packaging/control.in), with the dependencies dpkg-shlibdeps reads from the
programs. The package is the same bytes on every build of one commit: every
file dated SOURCE_DATE_EPOCH (when unset, the last commit's date, as the
build was configured), modes 0755 and 0644, owner root, names sorted
(dpkg-deb does), xz on one thread.

usage: make_deb.py --build-dir B --out-dir D [--libraries DIR]

--libraries names a folder of the target's library packages, each unpacked
with its control files (scripts/arm64-root): a cross build's dependencies are
read from their symbols files, as this machine has none of its own for that
architecture. Prints the package's path.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The programs and the window's module that the program loads (its SDL
# window): what dpkg-shlibdeps reads the dependencies from.
PROGRAMS = ("usr/bin/ondavel", "usr/bin/ondavel-render", "usr/lib/ondavel/ondavel-backend-sdl.so")


def must(argv, **kwargs):
    done = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        sys.exit(f"make_deb: {' '.join(argv)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def source_date_epoch(build_dir):
    """SOURCE_DATE_EPOCH, or else the last commit's date the build was configured
    with (cmake/release_date.cmake)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    with open(os.path.join(build_dir, "packaging", "source-date-epoch"), encoding="utf-8") as f:
        return int(f.read())


def normalise(root, epoch):
    """Modes 0755 for folders and programs, 0644 for the rest; every date
    the release's."""
    for folder, dirs, files in os.walk(root):
        os.chmod(folder, 0o755)
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            executable = os.stat(path).st_mode & 0o111
            os.chmod(path, 0o755 if executable else 0o644)
    for folder, dirs, files in os.walk(root, topdown=False):
        for name in files + dirs:
            os.utime(os.path.join(folder, name), (epoch, epoch), follow_symlinks=False)
        os.utime(folder, (epoch, epoch))


def installed_size(root):
    """Kibibytes, as dpkg-gencontrol counts them: each file rounded up, one
    for each folder and link."""
    total = 0
    for folder, dirs, files in os.walk(root):
        total += len(dirs)
        for name in files:
            path = os.path.join(folder, name)
            total += 1 if os.path.islink(path) else (os.path.getsize(path) + 1023) // 1024
    return total


def depends(stage, arch, libraries):
    """dpkg-shlibdeps's Depends for the programs."""
    os.makedirs(os.path.join(stage, "debian"))
    with open(os.path.join(stage, "debian", "control"), "w") as f:
        f.write("Source: ondavel\n\nPackage: ondavel\nArchitecture: any\n")
    argv = ["dpkg-shlibdeps", "-O", "--warnings=0"]
    if libraries:
        # Each package's own folder, searched in the target's library folders.
        triplet = must(["dpkg-architecture", "-a", arch, "-qDEB_HOST_MULTIARCH"]).strip()
        argv += [f"-l/usr/lib/{triplet}", f"-l/lib/{triplet}"]
        libraries = os.path.abspath(libraries)
        argv += [f"-S{os.path.join(libraries, name)}" for name in sorted(os.listdir(libraries))]
    argv += [os.path.join("root", p) for p in PROGRAMS]
    env = dict(os.environ, DEB_HOST_ARCH=arch)
    out = must(argv, cwd=stage, env=env)
    match = re.search(r"^shlibs:Depends=(.*)$", out, re.M)
    if not match:
        sys.exit(f"make_deb: dpkg-shlibdeps gave no dependencies:\n{out}")
    shutil.rmtree(os.path.join(stage, "debian"))
    return match.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--libraries")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    epoch = source_date_epoch(build_dir)
    with open(os.path.join(build_dir, "packaging", "control"), encoding="utf-8") as f:
        control = f.read()
    arch = re.search(r"^Architecture: (\S+)$", control, re.M).group(1)
    version = re.search(r"^Version: (\S+)$", control, re.M).group(1)

    stage = tempfile.mkdtemp(prefix="ondavel-deb-")
    try:
        root = os.path.join(stage, "root")
        env = dict(os.environ, DESTDIR=root)
        must(["cmake", "--install", build_dir, "--prefix", "/usr", "--strip"], env=env)
        # The Debian changelog and copyright, which only the package holds.
        must(["cmake", "--install", build_dir, "--prefix", "/usr", "--component", "debian"],
             env=env)
        for program in PROGRAMS:
            if not os.path.isfile(os.path.join(root, program)):
                sys.exit(f"make_deb: the install has no {program}")
        control = control.replace("@DEPENDS@", depends(stage, arch, args.libraries))

        files = []
        for folder, _, names in os.walk(root):
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        control = control.replace("@INSTALLED_SIZE@", str(installed_size(root)))
        meta = os.path.join(root, "DEBIAN")
        os.makedirs(meta)
        with open(os.path.join(meta, "control"), "w", encoding="utf-8") as f:
            f.write(control)
        with open(os.path.join(meta, "md5sums"), "w", encoding="utf-8") as f:
            for name in sorted(files):
                with open(os.path.join(root, name), "rb") as data:
                    f.write(f"{hashlib.md5(data.read()).hexdigest()}  {name}\n")
        normalise(root, epoch)

        os.makedirs(args.out_dir, exist_ok=True)
        deb = os.path.join(args.out_dir, f"ondavel_{version}_{arch}.deb")
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
        must(["dpkg-deb", "--root-owner-group", "-Zxz", "-z9", "--threads-max=1", "--build", root,
              deb], env=env)
        print(deb)
    finally:
        shutil.rmtree(stage, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
