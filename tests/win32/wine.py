"""Running the Windows programs under wine for the tests: the warm prefix
that scripts/wine-prefix makes (copied where a test changes it), and the
environment that keeps wine quiet and out of $HOME."""

import os
import re
import shutil
import subprocess

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def warm_prefix():
    """The shared prefix, made once by scripts/wine-prefix."""
    done = subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix")], capture_output=True,
                          text=True, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"scripts/wine-prefix failed: {done.stderr.strip()}")
    return done.stdout.strip()


def copy_prefix(target):
    """A prefix of the test's own, for a test that changes it (the registry,
    an installation)."""
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(warm_prefix(), target, symlinks=True)
    return target


def environment(base, prefix):
    env = dict(base)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
    return env


def run(argv, env, timeout=120):
    """A program to its end, then wineserver to its end: a program that
    starts another (an uninstaller copies itself and starts the copy)
    returns before its work is done."""
    done = subprocess.run([WINE, *argv], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=timeout)
    wait_for_server(env, timeout)
    return done


def wait_for_server(env, timeout=120):
    subprocess.run([WINESERVER, "-w"], env=env, timeout=timeout, check=False)


def stop_server(env):
    subprocess.run([WINESERVER, "-k"], env=env, timeout=60, check=False)


def registry_values(env, key):
    """Every value of a key of the prefix's registry, by name ({} where the
    key does not exist): strings as they are, DWORDs as "0x..." (one wine
    start for all of them). Read from `reg export`'s file, which is UTF-16:
    `reg query` prints in the console's code page, which has no room for
    most letters of a folder's name."""
    exported = os.path.join(env["WINEPREFIX"], "drive_c", "registry-export.reg")
    if os.path.exists(exported):
        os.remove(exported)
    subprocess.run([WINE, "reg", "export", key, "C:\\registry-export.reg", "/y"], env=env,
                   capture_output=True, timeout=60)
    if not os.path.exists(exported):
        return {}
    with open(exported, encoding="utf-16") as f:
        lines = f.read().splitlines()
    os.remove(exported)
    values = {}
    for line in lines:
        match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(.*)', line)
        if not match:
            continue
        name, data = _unescape(match.group(1)), match.group(2)
        if data.startswith('"') and data.endswith('"'):
            values[name] = _unescape(data[1:-1])
        elif data.startswith("dword:"):
            values[name] = "0x" + data[len("dword:"):]
        else:
            values[name] = data
    return values


def _unescape(text):
    return re.sub(r"\\(.)", r"\1", text)
