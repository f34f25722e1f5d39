"""The sections of an align_stack run, each read from the caller's array when the run asks for it."""

from __future__ import annotations

import re

import numpy as np

# The names sections get when the caller gives none: those of the files
# pairreg_stack would read, so that the maps are the same.
_DEFAULT_NAME = "section-{:05d}.pgm"
_DTYPES = (np.uint8, np.uint16)


def _volume(items) -> bool:
    """Whether `items` is one array of sections along its first axis, rather than a sequence."""
    return getattr(items, "shape", None) is not None and len(items.shape) == 3


def _sequence(items, what: str):
    """`items` as something indexed by z: a 3-D array or a sequence as it is, any other iterable listed."""
    if items is None or _volume(items):
        return items
    if getattr(items, "shape", None) is not None:
        raise ValueError(f"{what} must be 2-D arrays in a sequence or one 3-D array, not an "
                         f"array of {len(items.shape)} dimensions")
    if hasattr(items, "__getitem__") and hasattr(items, "__len__"):
        return items
    try:
        # A generator can be read only once, and the run reads each section
        # several times: its sections are held in memory.
        return list(items)
    except TypeError:
        raise TypeError(f"{what} must be a sequence, an iterable or a 3-D array, "
                        f"not {type(items).__name__}") from None


def count(sections) -> int:
    """Sections in a sequence or along the first axis of an array (tensorstore has no len)."""
    shape = getattr(sections, "shape", None)
    if shape is not None:
        return int(shape[0])
    try:
        return len(sections)
    except TypeError:
        raise TypeError(f"sections must be a sequence with len() or a 3-D array, "
                        f"not {type(sections).__name__}") from None


def _layout(item, dtype, name: str) -> tuple[int, int, int]:
    """(width, height, bits) of a section from its shape and dtype, none of its pixels read."""
    shape = getattr(item, "shape", None)
    if shape is None or dtype is None:
        item = np.asarray(item)
        shape, dtype = item.shape, item.dtype
    dtype = np.dtype(dtype)
    if dtype == np.bool_:
        dtype = np.dtype(np.uint8)
    if dtype not in _DTYPES:
        raise ValueError(f"{name}: the array must be uint8 or uint16, not {dtype}")
    if len(shape) != 2:
        raise ValueError(f"{name}: the array must be 2-D (height, width), not {len(shape)}-D")
    if min(shape) < 1:
        raise ValueError(f"{name}: {shape[1]} x {shape[0]} pixels cannot be an image")
    return int(shape[1]), int(shape[0]), 8 * dtype.itemsize


class StackSections:
    """What the compiled run needs of the sections: names, layouts, and a reader of their rows.

    A read that fails keeps its exception in `failure` (z, what, exception)
    and tells the run why, which ends it; the caller raises it after.
    """

    def __init__(self, sections, masks=None, names=None, missing=None):
        self.sections = _sequence(sections, "sections")
        self.masks = _sequence(masks, "masks")
        total = count(self.sections)
        if self.masks is not None and count(self.masks) != total:
            raise ValueError(f"{count(self.masks)} masks for {total} sections")
        self.named = names is not None
        self.names = self._names(names, total)
        lost = self._missing(missing, total)
        self.layouts, self.displays, self.masked = [], [], []
        for z in range(total):
            item = None if z in lost else self._item(self.sections, z)
            if item is not None and self.names[z] is None:
                raise ValueError(f"names[{z}] is None, but section {z} is not missing")
            display = self._display(z, item)
            self.displays.append(display)
            self.layouts.append([] if item is None else
                                list(_layout(item, getattr(self.sections, "dtype", None)
                                             if _volume(self.sections) else None, display)))
            self.masked.append(item is not None and self._mask_of(z) is not None)
        present = sum(1 for layout in self.layouts if layout)
        if present < 2:
            raise ValueError(f"align_stack needs 2 sections or more, not {present}")
        self.failure = None

    @staticmethod
    def _names(names, total: int) -> list:
        if names is None:
            return [_DEFAULT_NAME.format(z) for z in range(total)]
        names = list(names)
        if len(names) != total:
            raise ValueError(f"{len(names)} names for {total} sections")
        for z, name in enumerate(names):
            if name is not None and (not isinstance(name, str) or not name.strip()
                                     or any(c in name for c in "\t\n\r")):
                raise ValueError(f"names[{z}] must be a file name (str), not {name!r}")
        return names

    @staticmethod
    def _missing(missing, total: int) -> set:
        lost = set() if missing is None else set(missing)
        for z in lost:
            if not isinstance(z, (int, np.integer)) or not 0 <= z < total:
                raise ValueError(f"missing holds z from 0 to {total - 1}, not {z!r}")
        return {int(z) for z in lost}

    @staticmethod
    def _item(items, z: int):
        """Section z of a sequence, or a stand-in for a volume's slice that reads none of it."""
        return items[z] if not _volume(items) else _Slice(items)

    def _mask_of(self, z: int):
        return None if self.masks is None else self._item(self.masks, z)

    def _display(self, z: int, item) -> str:
        """How messages call section z: its index, and its name or the file it maps."""
        if self.named and self.names[z] is not None:
            return f"section {z} ({self.names[z]})"
        filename = getattr(self.sections if _volume(self.sections) else item, "filename", None)
        return f"section {z} (of {filename})" if filename else f"section {z}"

    def read(self, z: int, first: int, count: int, mask: bool):
        """Rows first .. first + count - 1 of section z (or of its mask: 0 or 1), C-ordered."""
        try:
            items = self.masks if mask else self.sections
            rows = items[z, first:first + count] if _volume(items) else items[z][first:first + count]
            rows = np.asarray(rows)
            width, height, bits = self.layouts[z]
            if rows.shape != (count, width):
                return (f"its rows {first} to {first + count - 1} came as an array of shape "
                        f"{rows.shape}, not ({count}, {width})")
            if mask:
                return np.ascontiguousarray(rows != 0, dtype=np.uint8)
            if rows.dtype == np.bool_:
                rows = rows.astype(np.uint8)
            if 8 * rows.dtype.itemsize != bits or rows.dtype not in _DTYPES:
                return f"its rows came as {rows.dtype}, not uint{bits} as its array said"
            return np.ascontiguousarray(rows)
        except BaseException as error:  # noqa: B036 -- Ctrl-C too is raised once the run ends
            if self.failure is None:
                self.failure = (z, "its mask" if mask else "it", error)
            return f"reading {'its mask' if mask else 'it'} raised {type(error).__name__}: {error}"

    def raise_failure(self) -> None:
        """Raises what a read raised, naming the section, when one did."""
        if self.failure is None:
            return
        z, what, error = self.failure
        if not isinstance(error, Exception):
            raise error
        raise RuntimeError(f"{self.displays[z]}: reading {what} raised "
                           f"{type(error).__name__}: {error}") from error

    def told(self, text: str) -> str:
        """A line of the run's with the names it made up told as the sections' indices."""
        if self.named:
            return text
        return re.sub(r"section-(\d{5})(?:\.pgm)?", lambda m: f"section {int(m.group(1))}", text)


class _Slice:
    """A volume's slice known by the volume's shape alone: nothing is read to size it."""

    def __init__(self, volume):
        self.shape = tuple(volume.shape[1:])
