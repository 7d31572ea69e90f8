#!/usr/bin/env python3
"""Writes renderer scripts for the cross-target comparison: window states
where rows are most likely to come out differently on another processor.

    generate_scripts.py --out DIR [--count N] [--seed S]

The same seed gives the same scripts on every machine. Four kinds, in turn:
  random     random sizes, drags in random strips and random test-hook values
  edge       amplitudes and phases at the edges of the arithmetic (zeros,
             tiny and huge values, infinities, NaN, arguments past 2^63)
  halfturn   odd strip heights and phases on quarter and eighth turns, where
             exact zero crossings put rows on a half and the last bit of the
             sine decides them
  resize     the client area resized through the degenerate sizes, with drags
             in between
"""
import argparse
import os
import random

EDGE_AMPLITUDES = ["0", "-0", "1", "-1", "0.5", "0.3333333333333333", "2", "1e-300",
                   "1e300", "2147483648", "-2147483649", "4.9e-324", "inf", "-inf", "nan",
                   "1e-17", "0.45", "1.1111111111111112"]
EDGE_PHASES = ["0", "-0", "0.25", "0.5", "0.75", "1", "-0.125", "0.3333333333333333",
               "1e15", "1000000000000000.5", "4503599627370496", "1.4680664e18", "1e19",
               "-1e19", "1e300", "inf", "nan", "2.2e-308", "0x1p63", "0x1p-1074"]


def strip_point(rnd, width, height, k):
    """A point inside the strip of harmonic k (1..5) of a client area."""
    h = height // 8
    top = height - (6 - k) * h
    y = top + rnd.randrange(max(h, 1))
    return rnd.randrange(max(width, 1)), y


def drag(rnd, width, height, far=False):
    k = rnd.randint(1, 5)
    x, y = strip_point(rnd, width, height, k)
    button = rnd.choice(["", "", "", " right", " middle"])
    lines = [f"press {x} {y}{button}"]
    for _ in range(rnd.randint(1, 6)):
        if far and rnd.random() < 0.3:
            x = rnd.choice([-1, 1]) * rnd.randint(10_000, 2_000_000_000)
            y = rnd.choice([-1, 1]) * rnd.randint(10_000, 2_000_000_000)
        else:
            x += rnd.randint(-width // 2 - 1, width // 2 + 1)
            y += rnd.randint(-height // 8 - 1, height // 8 + 1)
        lines.append(f"move {x} {y}")
    lines.append(f"release {x} {y}{button}")
    if rnd.random() < 0.5:
        lines.append("paint")
    return lines


def random_size(rnd):
    width = rnd.choice([rnd.randint(16, 900), 8 * rnd.randint(2, 110)])
    height = rnd.randint(40, 800)
    return width, height


def random_script(rnd):
    width, height = random_size(rnd)
    lines = [f"resize {width} {height}"]
    for _ in range(rnd.randint(1, 4)):
        if rnd.random() < 0.6:
            lines += drag(rnd, width, height, far=rnd.random() < 0.2)
        else:
            k = rnd.randint(1, 5)
            lines.append(f"set {k} {rnd.uniform(-3, 3)!r} {rnd.uniform(-4, 4)!r}")
            lines.append("paint")
    return lines


def edge_script(rnd):
    width, height = random_size(rnd)
    lines = [f"resize {width} {height}"]
    for k in range(1, 6):
        lines.append(f"set {k} {rnd.choice(EDGE_AMPLITUDES)} {rnd.choice(EDGE_PHASES)}")
    lines.append("paint")
    if rnd.random() < 0.5:
        lines += drag(rnd, width, height)
    return lines


def halfturn_script(rnd):
    # Strip areas of odd height: h - 2 odd, with h = Hc div 8.
    area = 2 * rnd.randint(1, 60) + 1
    height = 8 * (area + 2) + rnd.randrange(8)
    width = 8 * rnd.randint(2, 100) + rnd.choice([0, 0, 0, 2, 4])
    lines = [f"resize {width} {height}"]
    for k in range(1, 6):
        turns = rnd.randint(-16, 16) / rnd.choice([4, 8, 2, 1])
        amplitude = rnd.choice(["1", "-1", "0.5", "2", "1.5", "0.25", "3", "-2"])
        lines.append(f"set {k} {amplitude} {turns!r}")
    lines.append("paint")
    return lines


def resize_script(rnd):
    lines = []
    width, height = random_size(rnd)
    for _ in range(rnd.randint(2, 5)):
        if rnd.random() < 0.5:
            width = rnd.choice([0, 1, 2, 3, 7, 8, 9, 16, 17, rnd.randint(0, 700)])
            height = rnd.choice([0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 41, rnd.randint(0, 700)])
        else:
            width, height = random_size(rnd)
        lines.append(f"resize {width} {height}")
        if rnd.random() < 0.5:
            lines.append("paint")
        if width > 2 and height > 16 and rnd.random() < 0.6:
            lines += drag(rnd, width, height)
    if width * height == 0:  # end on a visible picture
        lines.append(f"resize {rnd.randint(8, 600)} {rnd.randint(8, 600)}")
    return lines


KINDS = [("random", random_script), ("edge", edge_script), ("halfturn", halfturn_script),
         ("resize", resize_script)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=120)
    parser.add_argument("--seed", type=int, default=20261215)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rnd = random.Random(args.seed)
    for i in range(args.count):
        name, make = KINDS[i % len(KINDS)]
        path = os.path.join(args.out, f"{name}-{i:03d}.script")
        with open(path, "w", encoding="ascii") as f:
            f.write(f"# {name} state {i} of seed {args.seed}\n")
            f.write("\n".join(make(rnd)) + "\n")


if __name__ == "__main__":
    main()
