#!/usr/bin/env python3
"""What a backend sees: every file in a backend's folder (each folder under
platform/backends/) includes, of the project's own headers, only the contract
(platform/backend.h), the small value headers it names and the helpers every
desktop backend shares, and files of its own folder. Nothing of the widget
kit (form, controls, canvas, application), nothing of the program, and not
the script reader or the picture writers (formats/), which are not platform.

Usage: backend_includes_test.py PLATFORM_DIR
Checks the tree, then checks a small tree with one fault of each kind to
prove the check finds them. Exit 0 when both come out as they should.
"""
import pathlib
import re
import sys
import tempfile

# The contract, its value headers, and what the desktop backends share.
ALLOWED = {
    "platform/backend.h",
    "platform/bitmap.h",
    "platform/color.h",
    "platform/events.h",
    "platform/geometry.h",
    "platform/max_client_size.h",
    "platform/desktop_scale.h",
    "platform/presenter.h",
}
SOURCE_SUFFIXES = {".h", ".cpp", ".cc", ".mm", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def faults(platform_dir):
    """Every include in a backend's folder that reaches past the contract,
    as 'folder/file:line: "header"'."""
    platform_dir = pathlib.Path(platform_dir)
    found = []
    for folder in sorted(p for p in (platform_dir / "backends").iterdir() if p.is_dir()):
        own = f"platform/backends/{folder.name}/"
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = m.group(1)
                if header in ALLOWED or header.startswith(own):
                    continue
                found.append(f"{source.relative_to(platform_dir)}:{number}: \"{header}\"")
    return found


def self_test():
    """A tree with one backend that keeps to the contract and one that
    reaches past it in each way: the check must name exactly the latter."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp) / "platform"
        backends = root / "backends"
        (backends / "good").mkdir(parents=True)
        (backends / "bad" / "deep").mkdir(parents=True)
        (root / "widgets").mkdir()
        (root / "widgets" / "form.h").write_text('#include "platform/widgets/canvas.h"\n')
        (backends / "good" / "good_backend.cpp").write_text(
            '#include "platform/backends/good/good_backend.h"\n#include <vector>\n'
            '#include "platform/backend.h"\n#include "platform/geometry.h"\n'
            '#include "platform/max_client_size.h"\n')
        (backends / "bad" / "bad_backend.cpp").write_text(
            '#include "platform/backend.h"\n#include "platform/widgets/form.h"\n'
            '  #  include "app/main_window.h"\n#include "formats/script.h"\n')
        (backends / "bad" / "deep" / "other.h").write_text(
            '#include "platform/backends/good/good_backend.h"\n')
        got = faults(root)
        want = ['backends/bad/bad_backend.cpp:2: "platform/widgets/form.h"',
                'backends/bad/bad_backend.cpp:3: "app/main_window.h"',
                'backends/bad/bad_backend.cpp:4: "formats/script.h"',
                'backends/bad/deep/other.h:1: "platform/backends/good/good_backend.h"']
        if got != want:
            print("the check itself is wrong: on the fixture it found", got, "instead of", want)
            return False
    return True


def main():
    if len(sys.argv) != 2:
        print("usage: backend_includes_test.py PLATFORM_DIR")
        return 2
    if not self_test():
        return 1
    found = faults(sys.argv[1])
    for fault in found:
        print(f"{fault}: a backend includes only backend.h and its value headers")
    print(f"{len(found)} include(s) past the contract")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
