#!/usr/bin/env python3
"""docs_check.py on a small tree: a tree whose documents name only what
exists passes, and each kind of fault planted in it is reported by name."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "docs_check.py")

TREE = {
    "Makefile": "run: build\n\t./run\n\nbuild test: deps\n\ttrue\n",
    "packaging/release-files.list": "# role name\namd64 ondavel_VERSION_amd64.deb\nsums SHA256SUMS\n",
    "LICENSE": "MIT\n",
    "docs/window.png": "",
    "README.md": """# ondavel

## Get it

`ondavel_2.0.0_amd64.deb`, checked with `SHA256SUMS`; `make run`, `make test`.
The page is `ondavel.html`, or `site/` with `index.html` and `ondavel-2.0.0.js`, served as
`text/javascript`. See [the guide](docs/guide.md#recipes) and `LICENSE`, `LICENSE.txt` in the
zips. For everyone, the entry is under `HKLM`; for you, `HKCU`.

## Use it

`GDK_SCALE` and `WAYLAND_DISPLAY` choose the scale and the display.
`ondavel-render` draws it:

    ondavel-render --size 10x10 --out window.png

| option | meaning |
|---|---|
| `--out FILE\\|-` | where |
""",
    "docs/guide.md": "# Guide\n\n## Recipes\n\n![The window](window.png), `window.png`.\n",
    "data/man/ondavel.1": ".TH ONDAVEL 1\n.SH SYNOPSIS\n.B ondavel\n.SH ENVIRONMENT\n.TP\n"
                          ".B GDK_SCALE\nThe scale.\n.TP\n.B WAYLAND_DISPLAY\nThe display.\n",
    "data/man/ondavel-render.1": ".TH ONDAVEL\\-RENDER 1\n.SH SYNOPSIS\n.B ondavel\\-render\n"
                                 ".RB [ \\-\\-size\n.IR W x H ]\n.SH OPTIONS\n.TP\n"
                                 ".BI \\-\\-out \" FILE\"\nWhere.\n",
    "build-web/ondavel.html": "",
    "build-web/site/index.html": "",
    # What make web wrote; site/ondavel.js is left over from an older build.
    "build-web/files.txt": "ondavel.html\nsite/index.html\nsite/ondavel-2.0.0.js\n",
    "build-web/site/ondavel.js": "",
    "build-web/site/ondavel-2.0.0.js": "",
    "render": "#!/bin/sh\necho 'usage: ondavel-render [--size WxH] [--delay MS] --out FILE'\n",
}

# (what is planted, a file and the text added to it, what the report names)
FAULTS = [
    ("a make target", "README.md", "Then `make frobnicate`.\n", "make frobnicate"),
    ("an option of ondavel-render", "README.md", "Or `ondavel-render --bogus`.\n", "--bogus"),
    ("an option of ondavel", "docs/guide.md", "Start `ondavel --help`.\n", "ondavel --help"),
    ("a file", "docs/guide.md", "See `docs/missing.script`.\n", "docs/missing.script"),
    ("a link", "README.md", "[Here](docs/nothing.md).\n", "docs/nothing.md"),
    ("an anchor", "README.md", "[There](docs/guide.md#no-such-part).\n", "no-such-part"),
    ("a download of another version", "docs/guide.md", "Get `ondavel_1.9.0_amd64.deb`.\n",
     "ondavel_1.9.0_amd64.deb"),
    ("a variable only in the README", "README.md", "`SDL_VIDEODRIVER` too.\n", "SDL_VIDEODRIVER"),
    ("a variable only in a manual page", "data/man/ondavel.1", ".TP\n.B DISPLAY\nThe display.\n",
     "DISPLAY"),
    ("an option only in a manual page", "data/man/ondavel-render.1",
     ".TP\n.BI \\-\\-delay \" MS\"\nThe delay.\n", "only in ondavel-render(1) ['--delay']"),
    ("a page file", "README.md", "And `site/ondavel.js`.\n", "site/ondavel.js"),
]


class DocsCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ondavel-docs-check-")
        for name, text in TREE.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        os.chmod(os.path.join(self.root, "render"), 0o755)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_check(self):
        names = subprocess.run([sys.executable, CHECK, "names", "--source-dir", self.root,
                                "--render", os.path.join(self.root, "render"), "--version",
                                "2.0.0"], capture_output=True, text=True, timeout=60)
        pages = subprocess.run([sys.executable, CHECK, "page-files", "--source-dir", self.root,
                                "--web-dir", os.path.join(self.root, "build-web")],
                               capture_output=True, text=True, timeout=60)
        return names.returncode | pages.returncode, names.stdout + names.stderr + pages.stdout

    def test_a_true_tree_passes(self):
        code, report = self.run_check()
        self.assertEqual(code, 0, report)

    def test_each_fault_is_named(self):
        for what, name, added, named in FAULTS:
            with self.subTest(what):
                path = os.path.join(self.root, name)
                with open(path, encoding="utf-8") as f:
                    kept = f.read()
                with open(path, "a", encoding="utf-8") as f:
                    f.write("\n" + added)
                try:
                    code, report = self.run_check()
                finally:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(kept)
                self.assertNotEqual(code, 0, report)
                self.assertIn(named, report)


if __name__ == "__main__":
    unittest.main()
