#!/usr/bin/env python3
"""pairreg.align_stack on a zarr array against pairreg_stack on the same sections as files.

    python bench/python_stack.py PAIRREG_STACK [--sections 24] [--size 512] [--threads 2]

The demo stack goes into a zarr array (one chunk a section) and, for the
program, into PGM files with a sections.lst; both runs start from nothing.
align_stack's time includes writing the sections out of the zarr array and
reading the maps and report back.
"""

import argparse
import subprocess
import tempfile
import time
from pathlib import Path

import zarr

import pairreg


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairreg_stack")
    parser.add_argument("--sections", type=int, default=24)
    parser.add_argument("--size", type=int, default=512)
    parser.add_argument("--threads", type=int, default=2)
    args = parser.parse_args()

    volume = pairreg.demo_stack(args.sections, args.size, 1)
    with tempfile.TemporaryDirectory() as work:
        folder = Path(work)
        raw = zarr.open_array(str(folder / "raw.zarr"), mode="w", dtype="uint8",
                              shape=volume.shape, chunks=(1,) + volume.shape[1:])
        raw[:] = volume
        names = [f"section-{z:05d}.pgm" for z in range(args.sections)]
        for name, section in zip(names, volume):
            pairreg.write_image(folder / name, section)
        (folder / "sections.lst").write_text("\n".join(names) + "\n")

        start = time.perf_counter()
        subprocess.run([args.pairreg_stack, "--threads", str(args.threads), "sections.lst", "out"],
                       cwd=folder, check=True, capture_output=True)
        program = time.perf_counter() - start

        start = time.perf_counter()
        result = pairreg.align_stack(raw, threads=args.threads)
        python = time.perf_counter() - start

        same = all(found.nodes.tobytes() == pairreg.Map.read(folder / "out" / "maps" /
                                                              f"section-{z:05d}.map").nodes.tobytes()
                   for z, found in enumerate(result.maps))
    print(f"{args.sections} sections of {args.size}^2, {args.threads} threads; maps equal to the bit: {same}")
    print(f"  pairreg_stack on files        {program:.2f} s")
    print(f"  pairreg.align_stack on zarr   {python:.2f} s   ({100 * (python - program) / program:+.1f} %)")


if __name__ == "__main__":
    main()
