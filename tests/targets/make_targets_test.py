#!/usr/bin/env python3
"""Every make target that runs ctest runs only tests whose files are there
when the target runs alone, as in a fresh clone. A test that checks what
another target makes (the page of `make web`, the Windows build of
`make windows`, the release's files of `make dist`) names those files in its
REQUIRED_FILES; a target may run it only if it makes them first. Checked
over this build's tests, filtered as each target filters them:

  make check        the release preset without the labels the Makefile's
                    CHECK_EXCLUDES names; it makes this build alone
  make cross-test   each cross-* test preset's filter (CMakePresets.json);
                    it makes the native build and each target's own, nothing
                    else (cross-x86-64, built for this machine, holds this
                    build's tests but the real window's)

usage: make_targets_test.py --source-dir S --build-dir B
"""

import argparse
import json
import os
import re
import subprocess
import sys


def fail(why):
    sys.exit(f"make_targets_test: {why}")


def build_tests(build_dir):
    """(name, labels, required files) of every test of the build."""
    done = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        fail(f"ctest --show-only failed ({done.returncode}):\n{done.stderr}")
    tests = []
    for test in json.loads(done.stdout)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append((test["name"], properties.get("LABELS", []),
                      properties.get("REQUIRED_FILES", [])))
    return tests


def make_variable(source_dir, name):
    """A variable as the Makefile sets it, read without running a target.
    The make that may have started this test keeps its flags to itself."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    done = subprocess.run(["make", "-s", "--no-print-directory", "-C", source_dir,
                           "--eval", f"print-variable: ; @echo $({name})", "print-variable"],
                          capture_output=True, text=True, env=env, timeout=60)
    if done.returncode != 0:
        fail(f"cannot read {name} from the Makefile:\n{done.stderr}")
    return done.stdout.split()


def preset_filters(source_dir):
    """{test preset: (include label regex, exclude label regex)} for the
    visible cross-* test presets, their filters inherited."""
    with open(os.path.join(source_dir, "CMakePresets.json"), encoding="utf-8") as f:
        presets = {p["name"]: p for p in json.load(f)["testPresets"]}

    def label_filter(name, kind):
        preset = presets[name]
        value = preset.get("filter", {}).get(kind, {}).get("label")
        if value is not None:
            return value
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            value = label_filter(parent, kind)
            if value is not None:
                return value
        return None

    return {name: (label_filter(name, "include"), label_filter(name, "exclude"))
            for name, preset in presets.items()
            if name.startswith("cross-") and not preset.get("hidden", False)}


def selected(labels, include, exclude):
    """Whether ctest runs a test with these labels under -L include -LE exclude."""
    if include and not any(re.search(include, label) for label in labels):
        return False
    return not (exclude and any(re.search(exclude, label) for label in labels))


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()

    tests = build_tests(args.build_dir)
    if not any(required for _, _, required in tests):
        fail("no test names another target's files: REQUIRED_FILES is not read as it should be")
    targets = {"make check": (None, "|".join(make_variable(args.source_dir, "CHECK_EXCLUDES")))}
    for preset, label_filter in sorted(preset_filters(args.source_dir).items()):
        targets[f"make cross-test (test preset {preset})"] = label_filter
    if len(targets) < 2:
        fail("CMakePresets.json has no cross-* test preset")

    faults = []
    for target, (include, exclude) in targets.items():
        runs = [t for t in tests if selected(t[1], include, exclude)]
        for name, labels, required in runs:
            foreign = [f for f in required if not inside(f, args.build_dir)]
            if foreign:
                faults.append(f"{target} runs {name} (labels {', '.join(labels) or 'none'}), "
                              f"which needs another target's files: {', '.join(foreign)}")
        print(f"{target}: {len(runs)} of {len(tests)} tests", flush=True)
    if faults:
        print("A target run alone would fail these; leave them out of it (its label "
              "filter) or make their files first:", file=sys.stderr)
        print("\n".join(faults), file=sys.stderr)
        return 1
    print("passed: no target runs a test whose files another target makes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
