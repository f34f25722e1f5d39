"""One pair: aligning it as pairalign does, warping as pairreg_warp does, image files and demo data."""

from __future__ import annotations

import os
from typing import NamedTuple

import numpy as np

from . import _checks, _core
from .maps import Map

# The names align() seeds from when given no seed: pair_seed(*DEFAULT_NAMES).
DEFAULT_NAMES = ("moving", "reference")


def pair_seed(image_name: str, reference_name: str) -> int:
    """The seed pairalign uses for a pair of files with these names.

    pairalign seeds its random sequence from the last path components of the
    image's and the reference's names, so that a pair gets the same map
    wherever it is registered. align(..., seed=pair_seed("s12.tif", "s11.tif"))
    on the arrays those files hold gives pairalign's map for them, bit for bit.

    Args:
        image_name: the moving image's file name (folders are ignored).
        reference_name: the reference's file name (folders are ignored).

    Returns:
        The 48-bit seed.
    """
    return _core.pair_seed(str(image_name), str(reference_name))


def align(moving, reference, initial: Map | None = None, *, search: str = "refined",
          mask_moving=None, mask_reference=None, scale: int = 0, seed: int | None = None,
          range: tuple[float, float] | None = None, threads: int = 0) -> Map:
    """Register the moving image onto the reference elastically, as pairalign does.

    For the same images, initial map, options and seed the map equals
    pairalign's, bit for bit (pairalign writes it at level 5 for the refined
    search). Inputs are checked as pairalign checks its files before any work;
    a problem raises ValueError with pairalign's message. The GIL is released
    while the registration runs; registrations from several threads take turns,
    since the search draws from one process-wide random sequence. Ctrl-C
    raises KeyboardInterrupt between the refined search's refinement passes.

    Args:
        moving: 2-D uint8 or uint16 array (height, width), 64 to 65536 pixels a
            side. uint8 values are used as they are; uint16 ones are mapped to
            8 bits as pairalign maps a 16-bit file (see `range`).
        reference: 2-D uint8 or uint16 array, of any size the moving image may
            have; for search="exact" both must be square, of one power-of-two
            size.
        initial: the map to start from, in the moving image's full-resolution
            pixels (Map.read of a pairalign initial map, or an earlier result);
            None: Map.identity(moving.shape).
        search: "refined" (pairalign's default: the mesh search, then the
            deterministic refinement) or "exact" (the engine's fixed search,
            which ignores masks).
        mask_moving: None, or an array of the moving image's shape, 0 where
            the image is unusable (a fold, a crack), anything else usable.
        mask_reference: likewise for the reference.
        scale: register at 1 / 2**scale of the resolution (0 to 10); the map is
            still for the full-resolution images.
        seed: the random sequence's seed (its low 48 bits count); None:
            pair_seed("moving", "reference"). Use pair_seed(image_file,
            reference_file) to reproduce pairalign.
        range: (LO, HI), the uint16 values that become 0 and 255; None:
            uint16 images are stretched between their 0.1st and 99.9th
            percentiles, as pairalign does without --range.
        threads: host threads, 0 for one per core; the map does not depend
            on it.

    Returns:
        The finest map, over the moving image, into the reference.
    """
    if search not in ("refined", "exact"):
        raise ValueError(f"unknown search {search!r} (refined or exact)")
    moving = _checks.image("the moving image", moving)
    reference = _checks.image("the reference", reference)
    masks = [_checks.mask(f"{name}'s mask", m)
             for name, m in (("the moving image", mask_moving), ("the reference", mask_reference))]
    if initial is None:
        initial = Map.identity(moving.shape)
    if not isinstance(initial, Map):
        raise ValueError(f"initial must be a Map or None, not {type(initial).__name__}")
    seed = _checks.seed(pair_seed(*DEFAULT_NAMES) if seed is None else seed)
    low, high = _checks.gray_range(range)
    grid, _correlation = _core.align(
        moving, reference, *initial._core_grid("the initial map"), search == "refined",
        masks[0], masks[1], _checks.scale(scale), seed, _checks.threads(threads), low, high)
    return Map._from_core(grid)


def warp(image, map: Map, shape: tuple[int, int] | None = None, *,
         range: tuple[float, float] | None = None, threads: int = 0) -> np.ndarray:
    """Resample the moving image into the reference's frame, as pairreg_warp does.

    out[y, x] is the image, bilinear between pixel centres, at the moving
    point the map sends to the reference point (x + 0.5, y + 0.5); 0 where no
    point of the image arrives.

    Args:
        image: 2-D uint8 or uint16 array of any size; uint16 goes to 8 bits as
            pairreg_warp reads a 16-bit file (see `range`).
        map: the map from this image into the reference.
        shape: (height, width) of the output, the reference's size; default:
            the image's own shape.
        range: (LO, HI) for uint16 images; None: their 0.1st to 99.9th percentile.
        threads: accepted for a uniform signature: one resampling runs on one
            thread (render_stack spreads sections over threads).

    Returns:
        uint8 array of `shape`.
    """
    image = _checks.image("the image", image)
    height, width = _checks.shape("shape", image.shape if shape is None else shape)
    _checks.threads(threads)
    if not isinstance(map, Map):
        raise ValueError(f"map must be a Map, not {type(map).__name__}")
    low, high = _checks.gray_range(range)
    return _core.warp(image, *map._core_grid("the map"), width, height, low, high)


def read_image(path: str | os.PathLike, *, range: tuple[float, float] | None = None) -> np.ndarray:
    """Read an image file as the tools read it, into a uint8 array (height, width).

    Any format pairalign reads: TIFF and BigTIFF, PNG, binary PGM, JPEG; 8 or
    16 bits, colour as gray. Raises OSError with the reader's one-line reason.

    Args:
        path: the file.
        range: (LO, HI), the 16-bit values that become 0 and 255; None: the
            0.1st to 99.9th percentile. 8-bit files are read as they are.
    """
    low, high = _checks.gray_range(range)
    return _core.read_image(os.fspath(path), low, high)


def write_image(path: str | os.PathLike, array) -> None:
    """Write a uint8 array as an image file, whole or not at all.

    Args:
        path: the file; its name chooses the format: .pgm, or .tif / .tiff
            (deflate). Raises OSError when it cannot be written.
        array: 2-D uint8 array (height, width).
    """
    _core.write_image(os.fspath(path), _checks.image("the image", array, (np.uint8,)))


class DemoPair(NamedTuple):
    """A synthetic pair with its true map (see demo_pair)."""

    moving: np.ndarray
    reference: np.ndarray
    truth: Map
    mask: np.ndarray | None


def demo_pair(size: int, seed: int, sections: bool = True, *, fold: bool = False,
              crack: bool = False) -> DemoPair:
    """A synthetic pair as pairreg_demo_pair makes it, with its true deformation.

    Args:
        size: both images are size x size pixels (64 to 32768).
        seed: everything comes from it.
        sections: imitate consecutive sections (the finest texture redrawn,
            noise of sigma 15, another contrast): the hard pairs. False: the
            same scene in both, light noise.
        fold: put a fold across the moving image (and give its mask).
        crack: put a crack across the moving image (and give its mask).

    Returns:
        DemoPair(moving, reference, truth, mask): uint8 arrays, the true map
        (level 6, a node every 64 pixels) and the moving image's mask (255
        usable, 0 unusable) or None without defects.
    """
    moving, reference, grid, mask = _core.demo_pair(
        _checks.whole("size", size, 64, 32768), _demo_seed(seed), bool(sections), bool(fold),
        bool(crack))
    return DemoPair(moving, reference, Map._from_core(grid), mask)


def demo_stack(sections: int, size: int, seed: int = 1) -> np.ndarray:
    """Consecutive sections of one synthetic specimen, as pairreg_demo_stack draws them.

    Each has its own smooth deformation, a coarse shift (up to size / 10) and
    turn (up to 2 degrees), noise and contrast.

    Args:
        sections: how many (1 to 100000).
        size: each is size x size pixels (64 to 32768).
        seed: everything comes from it.

    Returns:
        uint8 array (sections, size, size).
    """
    return _core.demo_stack(_checks.whole("sections", sections, 1, 100000),
                            _checks.whole("size", size, 64, 32768), _demo_seed(seed))


def _demo_seed(seed) -> int:
    return _checks.whole("seed", seed, 0, 2**64 - 1)
