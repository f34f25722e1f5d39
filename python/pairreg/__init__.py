"""pairreg: elastic registration of serial-section images, numpy arrays in and out.

    import pairreg
    moving, reference, truth, _ = pairreg.demo_pair(1024, seed=7)
    m = pairreg.align(moving, reference)
    aligned = pairreg.warp(moving, m, reference.shape)

Maps say where each point of the moving image lies in the reference (see
Map). Bad input raises ValueError, unreadable or unwritable files OSError,
each with the command-line tools' one-line message; the process never ends.
"""

from .maps import Map
from .omezarr import write_ome_zarr
from .pair import DemoPair, align, demo_pair, demo_stack, pair_seed, read_image, warp, write_image
from .stack import StackResult, align_stack, render_stack

__all__ = ["Map", "DemoPair", "StackResult", "align", "align_stack", "demo_pair", "demo_stack",
           "pair_seed", "read_image", "render_stack", "warp", "write_image", "write_ome_zarr"]
