"""Volumes written as OME-Zarr (NGFF 0.4): a chunked z, y, x array and its multiscale pyramid."""

from __future__ import annotations

import builtins
import os
import shutil
import tempfile

import numpy as np

from . import _checks

# Pyramid levels halve y and x until the longer side fits this.
_SMALLEST_LEVEL = 256
# The group attribute that marks a volume this package wrote, which a later
# write may replace without being told to.
_MARKER = "pairreg"
_MARKER_VALUE = {"volume": 1}


def _open_group(path: str):
    import zarr

    try:
        # zarr 3 writes zarr format 3 by default; NGFF 0.4 readers (napari's
        # ome-zarr plugin, neuroglancer) read format 2.
        return zarr.open_group(path, mode="w", zarr_format=2)
    except TypeError:
        return zarr.open_group(path, mode="w")


def _create(group, name: str, shape, chunks, dtype):
    make = getattr(group, "create_array", None) or group.create_dataset
    return make(name=name, shape=shape, chunks=chunks, dtype=dtype, fill_value=0)


def halve(section: np.ndarray) -> np.ndarray:
    """Block means of 2 x 2 pixels, rounded half up; odd edges average what they have.

    uint16 sections keep 16 bits; any other, 8.
    """
    h, w = section.shape
    counts = np.pad(np.ones((h, w), np.uint32), ((0, h % 2), (0, w % 2)))
    values = np.pad(section.astype(np.uint32), ((0, h % 2), (0, w % 2)))
    sums = values[0::2, 0::2] + values[1::2, 0::2] + values[0::2, 1::2] + values[1::2, 1::2]
    n = counts[0::2, 0::2] + counts[1::2, 0::2] + counts[0::2, 1::2] + counts[1::2, 1::2]
    return ((2 * sums + n) // (2 * n)).astype(np.uint16 if section.dtype == np.uint16
                                              else np.uint8)


def pyramid_shapes(shape: tuple[int, int, int], levels: int | None) -> list[tuple[int, int, int]]:
    """The shapes of the pyramid's levels, z kept, y and x halved (rounded up)."""
    shapes = [tuple(shape)]
    while (levels is None and max(shapes[-1][1:]) > _SMALLEST_LEVEL) or (
            levels is not None and len(shapes) < levels):
        z, y, x = shapes[-1]
        if y == 1 and x == 1:
            break
        shapes.append((z, (y + 1) // 2, (x + 1) // 2))
    return shapes


def _create_levels(path: str, shape: tuple[int, int, int], *, chunks, levels, voxel_size,
                   unit, dtype=np.uint8, name: str = "pairreg"):
    """An empty OME-Zarr volume with its metadata in the new folder `path`.

    voxel_size is that of the volume's own voxels (level 0). Returns the
    levels, the full resolution first: fill it, then call fill_pyramid.
    """
    group = _open_group(path)
    shapes = pyramid_shapes(shape, levels)
    arrays = [_create(group, str(k), s, tuple(min(c, n) for c, n in zip(chunks, s)), dtype)
              for k, s in enumerate(shapes)]
    axes = [{"name": a, "type": "space"} for a in "zyx"]
    if unit:
        for axis in axes:
            axis["unit"] = unit
    datasets = [{"path": str(k), "coordinateTransformations": [
        {"type": "scale", "scale": [voxel_size[0], voxel_size[1] * 2**k, voxel_size[2] * 2**k]}]}
        for k in range(len(shapes))]
    group.attrs["multiscales"] = [{"version": "0.4", "name": name, "axes": axes,
                                   "datasets": datasets, "type": "mean"}]
    group.attrs[_MARKER] = _MARKER_VALUE
    return arrays


def fill_pyramid(arrays) -> None:
    """Each level below the first from the one above, one section at a time."""
    for upper, lower in zip(arrays, arrays[1:]):
        for z in range(upper.shape[0]):
            lower[z] = halve(np.asarray(upper[z]))


def write_ome_zarr(path: str | os.PathLike, volume, *, sections=None, scale: int = 0,
                   chunks: tuple[int, int, int] = (1, 256, 256), levels: int | None = None,
                   voxel_size: tuple[float, float, float] = (1.0, 1.0, 1.0),
                   unit: str | None = None, range: tuple[float, float] | None = None,
                   threads: int = 0, overwrite: bool = False, depth: int | None = None) -> None:
    """Write a volume, or a solved stack rendered into its frame, as OME-Zarr, whole or not at all.

    The group holds arrays "0", "1", ... (z, y, x, uint8 or uint16), each level half the
    one before in y and x, and the OME-NGFF 0.4 "multiscales" metadata, so that
    napari (with its OME-Zarr reader) and neuroglancer open it. Written through
    the zarr package, one section at a time, into a new folder beside `path`
    that takes its name once complete: a failed write leaves `path` as it was.

    Args:
        path: the group's folder (conventionally ending in .zarr). An earlier
            volume this function wrote there is replaced; anything else that
            exists there raises FileExistsError unless `overwrite`. A path
            that holds or lies within the volume's (or the sections') own
            files raises ValueError, overwrite or not.
        volume: a 3-D uint8 or uint16 array-like (z, y, x), read one section
            at a time and written in its own dtype, or a StackResult,
            rendered from `sections`.
        sections: the stack's sections, for a StackResult (see render_stack).
        scale: for a StackResult, render at 1 / 2**scale.
        chunks: chunk shape (z, y, x) of every level.
        levels: how many levels; None: halve until the longer side is at most
            256 pixels.
        voxel_size: (z, y, x) size of a full-resolution voxel, three
            positive numbers, for the metadata: each level's "scale"
            transformation is it times 2**level in y and x (a StackResult
            rendered at `scale` has voxels 2**scale times as large in y and x
            again, and says so).
        unit: the space axes' unit: an OME-NGFF name ("nanometer",
            "micrometer", "millimeter", ...) or a usual spelling of one ("nm",
            "um", "µm", "micron"), written as the NGFF name; None for none.
        range: for a StackResult of uint16 sections, as render_stack.
        threads: for a StackResult, sections rendered at once (0: every core).
        overwrite: replace whatever `path` holds.
        depth: for a StackResult, 8 or 16 bits (uint8 or <u2 arrays); None:
            16 for uint16 sections unless `range` is given, which says how to
            map them to 8 (see render_stack).
    """
    import zarr  # noqa: F401  (before anything is checked or written: the package is needed)

    target = os.path.abspath(os.fspath(path))
    voxel_size, unit = _checks.voxel_size(voxel_size), _checks.length_unit(unit)
    # A solved stack renders itself; this module stays below the stack's.
    stack = hasattr(volume, "render_into")
    if stack:
        if sections is None:
            raise ValueError("write_ome_zarr of a StackResult needs its sections")
        scale = _checks.scale(scale)
        shape = (len(volume.maps),) + volume.frame_shape_at(scale)
        voxel_size = (voxel_size[0], voxel_size[1] * 2**scale, voxel_size[2] * 2**scale)
        _checks.gray_range(range)
        _checks.threads(threads)
        depth = volume.render_depth(sections, depth, range)
        dtype = np.uint16 if depth == 16 else np.uint8
        sources = sections
    else:
        shape = tuple(getattr(volume, "shape", ()))
        if len(shape) != 3:
            raise ValueError("write_ome_zarr takes a 3-D volume (z, y, x) or a StackResult")
        if depth is not None:
            raise ValueError("write_ome_zarr: depth is for a StackResult; a volume is written "
                             "in its own dtype")
        dtype = np.dtype(getattr(volume, "dtype", np.uint8))
        if dtype not in (np.uint8, np.uint16, np.bool_):
            raise ValueError(f"write_ome_zarr: the volume must be uint8 or uint16, not {dtype}")
        dtype = np.uint16 if dtype == np.uint16 else np.uint8
        if min(shape) < 1:
            raise ValueError(f"write_ome_zarr: a volume of {shape} holds no voxel")
        sources = volume
    _check_destination(target, sources, overwrite)

    def fill(arrays):
        if stack:
            volume.render_into(sections, arrays[0], scale=scale, range=range, threads=threads,
                               depth=depth)
        else:
            for z in builtins.range(shape[0]):
                arrays[0][z] = _checks.image(f"section {z}", volume[z], (dtype,))
        fill_pyramid(arrays)

    _write_whole(target, lambda folder: fill(_create_levels(
        folder, shape, chunks=chunks, levels=levels, voxel_size=voxel_size, unit=unit,
        dtype=dtype)))


def _write_whole(target: str, write) -> None:
    """write(folder) into a new folder beside `target`, which then takes target's place."""
    parent = os.path.dirname(target)
    os.makedirs(parent, exist_ok=True)
    folder = tempfile.mkdtemp(prefix=f".{os.path.basename(target)}.", suffix=".partial",
                              dir=parent)
    try:
        write(folder)
        _replace(folder, target)
    except BaseException:
        shutil.rmtree(folder, ignore_errors=True)
        raise


def _replace(folder: str, target: str) -> None:
    if not os.path.lexists(target):
        os.rename(folder, target)
        return
    old = tempfile.mkdtemp(prefix=f".{os.path.basename(target)}.", suffix=".old",
                           dir=os.path.dirname(target))
    aside = os.path.join(old, "volume")
    os.rename(target, aside)
    try:
        os.rename(folder, target)
    except BaseException:
        os.rename(aside, target)
        raise
    finally:
        shutil.rmtree(old, ignore_errors=True)


def _check_destination(target: str, sources, overwrite: bool) -> None:
    real = os.path.realpath(target)
    for source in _source_paths(sources):
        if _within(source, real) or _within(real, source):
            raise ValueError(f"write_ome_zarr: {target} holds or lies within the data it is to "
                             f"write ({source}); choose another path")
    if os.path.lexists(target) and not overwrite and not _ours(target):
        raise FileExistsError(f"write_ome_zarr: {target} exists and is not a volume pairreg "
                              f"wrote; pass overwrite=True to replace it")


def _within(path: str, folder: str) -> bool:
    return os.path.commonpath([path, folder]) == folder


def _ours(target: str) -> bool:
    import zarr

    if not os.path.isdir(target):
        return False
    try:
        return zarr.open_group(target, mode="r").attrs.get(_MARKER) == _MARKER_VALUE
    except Exception:
        return False


def _source_paths(sources) -> set:
    """The files or folders an array (or each of a sequence of arrays) reads from, as far as known."""
    found = set()
    for item in (sources if isinstance(sources, (list, tuple)) else [sources]):
        store = getattr(item, "store", None)
        for place in (getattr(store, "root", None), getattr(store, "path", None),
                      getattr(item, "filename", None)):
            if isinstance(place, (str, os.PathLike)) and os.fspath(place):
                found.add(os.path.realpath(os.fspath(place)))
        base = getattr(item, "base", None)
        if isinstance(base, np.ndarray):
            found |= _source_paths(base)
    return found
