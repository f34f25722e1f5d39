#!/usr/bin/env python3
"""From a demo stack to an aligned OME-Zarr volume that napari and neuroglancer open.

    python examples/stack_to_zarr.py [OUT.zarr] [--sections N] [--size S]

The sections go into a zarr array first, as a pipeline's data would lie;
align_stack reads it one section at a time, and render_stack writes the
aligned volume with its pyramid.
"""

import argparse
import tempfile
import time

import numpy as np
import zarr

import pairreg


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", nargs="?", default="aligned.zarr", help="the OME-Zarr volume to write")
    parser.add_argument("--sections", type=int, default=12, help="sections in the demo stack")
    parser.add_argument("--size", type=int, default=512, help="pixels a side of each section")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        raw = zarr.open_array(f"{work}/raw.zarr", mode="w", dtype="uint8",
                              shape=(args.sections, args.size, args.size),
                              chunks=(1, args.size, args.size))
        raw[:] = pairreg.demo_stack(args.sections, args.size, args.seed)

        start = time.perf_counter()
        result = pairreg.align_stack(raw, neighbours=2)
        print(f"aligned {args.sections} sections in {time.perf_counter() - start:.1f} s; "
              f"frame {result.frame_shape[1]} x {result.frame_shape[0]}")
        for record in result.records:
            rms = "-" if record["rms"] is None else f"{record['rms']:.2f} px"
            print(f"  z {record['z']:3d}  {record['status']:9s}  rms {rms}")

        pairreg.render_stack(raw, result, args.out)
    print(f"wrote {args.out}: open it with napari (File > Open Folder) or neuroglancer")


if __name__ == "__main__":
    main()
