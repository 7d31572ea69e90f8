#!/usr/bin/env python3
"""Writes a zip archive that is the same bytes on every build: names sorted,
every entry dated SOURCE_DATE_EPOCH (or 1980-01-01 without it), regular files
with mode 0644 (0755 for programs), no owner, no extra fields.

usage: zip_folder.py OUT.zip PREFIX FILE[=NAME] ...

Each FILE goes into the archive as PREFIX/NAME (NAME defaults to the file's
own name); a folder given as FILE goes in whole, its files under its name."""

import os
import sys
import time
import zipfile


def entries(items):
    out = {}
    for item in items:
        path, _, name = item.partition("=")
        name = name or os.path.basename(path.rstrip("/"))
        if os.path.isdir(path):
            for folder, _, files in os.walk(path):
                for f in files:
                    full = os.path.join(folder, f)
                    out[os.path.join(name, os.path.relpath(full, path))] = full
        else:
            out[name] = path
    return out


def write_zip(target, prefix, files):
    """Writes `files` ({name in the archive: path}) as `target`, each under
    PREFIX/ (none when PREFIX is empty); the archive appears only once whole."""
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # Zip dates begin in 1980 and keep even seconds only: an odd one is
    # rounded down here rather than left to zipfile.
    stamp = time.gmtime(max(epoch, 315532800) // 2 * 2)[:6]
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path in sorted(files.items()):
            info = zipfile.ZipInfo(f"{prefix}/{name}" if prefix else name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            executable = os.access(path, os.X_OK) or name.endswith(".exe")
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read())
    os.replace(partial, target)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().split("\n\n")[1])
    target, prefix, items = sys.argv[1], sys.argv[2], sys.argv[3:]
    write_zip(target, prefix, entries(items))


if __name__ == "__main__":
    main()
