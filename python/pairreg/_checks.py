"""Argument checks made before any work, so that bad input raises ValueError with one line."""

from __future__ import annotations

import numpy as np

_LARGEST_SIDE = 2**31 - 1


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
    return np.ascontiguousarray(a)


def mask(name: str, array) -> np.ndarray | None:
    """A mask (0 unusable, anything else usable) as uint8 or uint16, or None."""
    return None if array is None else image(name, array)


def threads(value) -> int:
    if not isinstance(value, (int, np.integer)) or not 0 <= value <= 1024:
        raise ValueError(f"threads takes a number from 0 (every core) to 1024, not {value!r}")
    return int(value)


def scale(value) -> int:
    if not isinstance(value, (int, np.integer)) or not 0 <= value <= 10:
        raise ValueError(f"scale takes a number from 0 to 10, not {value!r}")
    return int(value)


def gray_range(value) -> tuple[float, float]:
    """(low, high) of a range, or two NaNs for none."""
    if value is None:
        return float("nan"), float("nan")
    low, high = (float(v) for v in value)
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
