"""Argument checks made before any work, so that bad input raises ValueError with one line."""

from __future__ import annotations

import numpy as np

_LARGEST_SIDE = 2**31 - 1
# The compiled half reads whole C-ordered images: a view is copied first. A
# view whose pixels repeat costs next to nothing itself, and its copy is
# refused past this many bytes before it is made.
_LARGEST_REPEATED_COPY = 2**26
_INT32 = 2**31 - 1


def image(name: str, array, dtypes=(np.uint8, np.uint16)) -> np.ndarray:
    """A C-contiguous 2-D image of one of `dtypes`."""
    a = np.asarray(array)
    if a.dtype == np.bool_ and np.uint8 in dtypes:
        a = a.astype(np.uint8)
    if a.dtype not in dtypes:
        kinds = " or ".join(np.dtype(d).name for d in dtypes)
        raise ValueError(f"{name}: the array must be {kinds}, not {a.dtype}")
    if a.ndim != 2:
        raise ValueError(f"{name}: the array must be 2-D (height, width), not {a.ndim}-D")
    if min(a.shape) < 1 or max(a.shape) > _LARGEST_SIDE:
        raise ValueError(f"{name}: {a.shape[1]} x {a.shape[0]} pixels cannot be an image")
    if not a.flags.c_contiguous and 0 in a.strides and a.nbytes > _LARGEST_REPEATED_COPY:
        raise ValueError(f"{name}: a view that repeats its pixels (as broadcast_to makes) would "
                         f"be copied whole into {a.shape[1]} x {a.shape[0]} pixels "
                         f"({a.nbytes / 2**30:.1f} GiB); pass the pixels themselves")
    return np.ascontiguousarray(a)


def mask(name: str, array) -> np.ndarray | None:
    """A mask (0 unusable, anything else usable) as uint8 or uint16, or None."""
    return None if array is None else image(name, array)


def whole(name: str, value, low: int, high: int, what: str = "") -> int:
    """A whole number from `low` to `high` (bool is not one)."""
    if (not isinstance(value, (int, np.integer)) or isinstance(value, (bool, np.bool_))
            or not low <= value <= high):
        raise ValueError(f"{name} takes a whole number from {low}{what} to {high}, not {value!r}")
    return int(value)


def threads(value) -> int:
    return whole("threads", value, 0, 1024, " (every core)")


def scale(value) -> int:
    return whole("scale", value, 0, 10)


def seed(value) -> int:
    """A seed of 0 or more; its low 48 bits count."""
    if (not isinstance(value, (int, np.integer)) or isinstance(value, (bool, np.bool_))
            or value < 0):
        raise ValueError(f"seed must be a whole number of 0 or more, not {value!r}")
    return int(value) & (2**48 - 1)


def gray_range(value) -> tuple[float, float]:
    """(low, high) of a range, or two NaNs for none."""
    if value is None:
        return float("nan"), float("nan")
    try:
        low, high = (float(v) for v in value)
    except (TypeError, ValueError):
        raise ValueError(f"range needs two numbers (LO, HI), not {value!r}") from None
    if not (np.isfinite(low) and np.isfinite(high) and low < high):
        raise ValueError(f"range needs two numbers, LO below HI, not {value!r}")
    return low, high


def shape(name: str, value) -> tuple[int, int]:
    """A (height, width) of at least one pixel each."""
    try:
        height, width = (int(v) for v in value)
    except (TypeError, ValueError):
        raise ValueError(f"{name} must be (height, width), not {value!r}") from None
    if not (1 <= height <= _LARGEST_SIDE and 1 <= width <= _LARGEST_SIDE):
        raise ValueError(f"{name} must be at least 1 x 1 pixels, not {value!r}")
    return height, width


def voxel_size(value) -> tuple[float, float, float]:
    """(z, y, x) of three positive numbers."""
    try:
        if isinstance(value, (str, bytes)):
            raise TypeError
        sizes = tuple(float(v) for v in value)
    except (TypeError, ValueError):
        sizes = ()
    if len(sizes) != 3 or not all(np.isfinite(s) and s > 0 for s in sizes):
        raise ValueError(f"voxel_size must be three positive numbers (z, y, x), not {value!r}")
    return sizes


def length_unit(value) -> str | None:
    """The canonical name of a length unit given by a usual spelling ("nm", "um", "µm"), or None."""
    if value is None:
        return None
    from . import _core

    name = _core.canonical_length_unit(value) if isinstance(value, str) else ""
    if not name:
        raise ValueError(f"unit must be a length unit ({_core.known_length_units()}, or nm, um, "
                         f"mm, ...), not {value!r}")
    return name
