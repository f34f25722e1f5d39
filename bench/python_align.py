#!/usr/bin/env python3
"""pairreg.align against the pairalign program on one 1024 x 1024 demo pair, side by side.

    python bench/python_align.py PAIRALIGN [--repeats N] [--threads T]

Both register the same pair from the same seed (the maps are compared to the
bit); the program's time is its own report of the registration, and its
whole run (reading, writing) is shown beside it. The Python overhead is the
difference between align's wall time and the program's registration time.
"""

import argparse
import re
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import pairreg


def program_run(pairalign: str, folder: Path, threads: int) -> tuple[float, float]:
    """(the registration's own seconds as pairalign reports them, the whole run's wall seconds)."""
    start = time.perf_counter()
    done = subprocess.run([pairalign, "--threads", str(threads), "image.pgm", "reference.pgm",
                           "initial.map", "out.map"], cwd=folder, capture_output=True, text=True,
                          check=True)
    wall = time.perf_counter() - start
    seconds = float(re.search(r"aligner correlation [-0-9.]+, ([0-9.]+) s", done.stderr).group(1))
    return seconds, wall


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairalign")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--threads", type=int, default=2)
    args = parser.parse_args()

    pair = pairreg.demo_pair(1024, 7)
    initial = pairreg.Map.identity(pair.moving.shape)
    seed = pairreg.pair_seed("image.pgm", "reference.pgm")
    with tempfile.TemporaryDirectory() as work:
        folder = Path(work)
        pairreg.write_image(folder / "image.pgm", pair.moving)
        pairreg.write_image(folder / "reference.pgm", pair.reference)
        initial.write(folder / "initial.map")
        program, program_wall, python = [], [], []
        for _ in range(args.repeats):  # alternated, so that both see the same machine
            seconds, wall = program_run(args.pairalign, folder, args.threads)
            program.append(seconds)
            program_wall.append(wall)
            start = time.perf_counter()
            found = pairreg.align(pair.moving, pair.reference, initial, seed=seed,
                                  threads=args.threads)
            python.append(time.perf_counter() - start)
        expected = pairreg.Map.read(folder / "out.map")
    same = found.nodes.tobytes() == expected.nodes.tobytes()
    p, g, w = (statistics.median(v) for v in (python, program, program_wall))
    print(f"1024 x 1024 demo pair, {args.threads} threads, median of {args.repeats}; maps equal to the bit: {same}")
    print(f"  pairreg.align            {p:.3f} s")
    print(f"  pairalign, registration  {g:.3f} s   (whole run {w:.3f} s)")
    print(f"  Python overhead          {100 * (p - g) / g:+.1f} %")


if __name__ == "__main__":
    main()
