#!/usr/bin/env python3
"""pairreg.align_stack on a zarr array against pairreg_stack on the same sections as files.

    python bench/python_stack.py PAIRREG_STACK [--sections 24] [--size 512] [--threads 2] [--runs 3]

The demo stack goes into a zarr array (one chunk a section) and, for the
program, into PGM files with a sections.lst. align_stack is given the files'
names (names=), so that its maps are the program's, compared byte for byte.
Each run starts from nothing; the two alternate, `--runs` times each, and
the medians are printed. align_stack's time includes reading the maps and
report back; its work folder (workdir=) and the program's OUTDIR are
sampled every 5 ms during each run for their peak size, against the
volume's: align_stack reads the sections from the array and writes no copy.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time
from pathlib import Path

import zarr

import pairreg


def folder_bytes(folder: Path) -> int:
    total = 0
    for top, _, names in os.walk(folder):
        for name in names:
            try:
                total += os.path.getsize(os.path.join(top, name))
            except OSError:  # replaced while it was walked
                pass
    return total


class PeakSize:
    """The largest `folder` is seen while the block runs."""

    def __init__(self, folder: Path):
        self.folder, self.peak, self.done = folder, 0, threading.Event()

    def __enter__(self):
        self.thread = threading.Thread(target=self.sample)
        self.thread.start()
        return self

    def sample(self):
        while not self.done.wait(0.005):
            self.peak = max(self.peak, folder_bytes(self.folder))

    def __exit__(self, *_):
        self.done.set()
        self.thread.join()
        self.peak = max(self.peak, folder_bytes(self.folder))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairreg_stack")
    parser.add_argument("--sections", type=int, default=24)
    parser.add_argument("--size", type=int, default=512)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    volume = pairreg.demo_stack(args.sections, args.size, 1)
    with tempfile.TemporaryDirectory() as work:
        folder = Path(work)
        raw = zarr.open_array(str(folder / "raw.zarr"), mode="w", dtype="uint8",
                              shape=volume.shape, chunks=(1,) + volume.shape[1:])
        raw[:] = volume
        names = [f"s{z:03d}.pgm" for z in range(args.sections)]
        for name, section in zip(names, volume):
            pairreg.write_image(folder / name, section)
        (folder / "sections.lst").write_text("\n".join(names) + "\n")

        times = {"program": [], "python": []}
        peaks = {"program": [], "python": []}
        for _ in range(args.runs):
            shutil.rmtree(folder / "out", ignore_errors=True)
            with PeakSize(folder / "out") as peak:
                start = time.perf_counter()
                subprocess.run([args.pairreg_stack, "--threads", str(args.threads),
                                "sections.lst", "out"], cwd=folder, check=True,
                               capture_output=True)
                times["program"].append(time.perf_counter() - start)
            peaks["program"].append(peak.peak)

            shutil.rmtree(folder / "work", ignore_errors=True)
            with PeakSize(folder / "work") as peak:
                start = time.perf_counter()
                pairreg.align_stack(raw, names=names, threads=args.threads,
                                    workdir=folder / "work", progress=False)
                times["python"].append(time.perf_counter() - start)
            peaks["python"].append(peak.peak)

        maps = sorted(os.listdir(folder / "out" / "maps"))
        same = len(maps) == args.sections and all(
            (folder / "work" / "maps" / m).read_bytes() == (folder / "out" / "maps" / m).read_bytes()
            for m in maps)
    program, python = statistics.median(times["program"]), statistics.median(times["python"])
    print(f"{args.sections} sections of {args.size}^2, {args.threads} threads, median of "
          f"{args.runs} alternating runs; maps/<name>.map equal byte for byte: {same}")
    print(f"  pairreg_stack on files        {program:.2f} s   runs "
          + " ".join(f"{t:.2f}" for t in times["program"]))
    print(f"  pairreg.align_stack on zarr   {python:.2f} s   runs "
          + " ".join(f"{t:.2f}" for t in times["python"])
          + f"   ({100 * (python - program) / program:+.1f} %)")
    print(f"  peak size of OUTDIR / workdir  {max(peaks['program']) / 2**20:.2f} MiB / "
          f"{max(peaks['python']) / 2**20:.2f} MiB; the volume is {volume.nbytes / 2**20:.2f} MiB")


if __name__ == "__main__":
    main()
