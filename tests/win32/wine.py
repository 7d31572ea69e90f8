"""Running the Windows programs under wine for the tests: the warm prefix
that scripts/wine-prefix makes (copied where a test changes it), and the
environment that keeps wine quiet and out of $HOME."""

import os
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
    """Every value of a key of the prefix's registry, by name, as `reg
    query` prints them ({} where the key does not exist): one wine start for
    all of them."""
    done = subprocess.run([WINE, "reg", "query", key], env=env, capture_output=True, text=True,
                          timeout=60)
    values = {}
    for line in done.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_") and line.startswith(" "):
            values[parts[0]] = parts[2].strip()
    return values
