"""Volumes written as OME-Zarr (NGFF 0.4): a chunked z, y, x array and its multiscale pyramid."""

from __future__ import annotations

import os

import numpy as np

from . import _checks

# Pyramid levels halve y and x until the longer side fits this.
_SMALLEST_LEVEL = 256


def _open_group(path: str):
    import zarr

    try:
        # zarr 3 writes zarr format 3 by default; NGFF 0.4 readers (napari's
        # ome-zarr plugin, neuroglancer) read format 2.
        return zarr.open_group(path, mode="w", zarr_format=2)
    except TypeError:
        return zarr.open_group(path, mode="w")


def _create(group, name: str, shape, chunks):
    make = getattr(group, "create_array", None) or group.create_dataset
    return make(name=name, shape=shape, chunks=chunks, dtype="uint8", fill_value=0)


def halve(section: np.ndarray) -> np.ndarray:
    """Block means of 2 x 2 pixels, rounded half up; odd edges average what they have."""
    h, w = section.shape
    counts = np.pad(np.ones((h, w), np.uint32), ((0, h % 2), (0, w % 2)))
    values = np.pad(section.astype(np.uint32), ((0, h % 2), (0, w % 2)))
    sums = values[0::2, 0::2] + values[1::2, 0::2] + values[0::2, 1::2] + values[1::2, 1::2]
    n = counts[0::2, 0::2] + counts[1::2, 0::2] + counts[0::2, 1::2] + counts[1::2, 1::2]
    return ((2 * sums + n) // (2 * n)).astype(np.uint8)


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


def create_ome_zarr(path: str | os.PathLike, shape: tuple[int, int, int], *,
                    chunks: tuple[int, int, int] = (1, 256, 256), levels: int | None = None,
                    voxel_size: tuple[float, float, float] = (1.0, 1.0, 1.0),
                    unit: str | None = None, name: str = "pairreg"):
    """An empty OME-Zarr volume with its metadata, to be filled a section at a time.

    Args:
        path: the group's folder; replaced.
        shape: (z, y, x) of the full-resolution volume.
        chunks, levels, voxel_size, unit: as write_ome_zarr.
        name: the multiscale's name in the metadata.

    Returns:
        (group, arrays): the zarr group and its levels, arrays[0] the full
        resolution; fill arrays[0], then call fill_pyramid(arrays).
    """
    group = _open_group(os.fspath(path))
    shapes = pyramid_shapes(shape, levels)
    arrays = [_create(group, str(k), s, tuple(min(c, n) for c, n in zip(chunks, s)))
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
    return group, arrays


def fill_pyramid(arrays) -> None:
    """Each level below the first from the one above, one section at a time."""
    for upper, lower in zip(arrays, arrays[1:]):
        for z in range(upper.shape[0]):
            lower[z] = halve(np.asarray(upper[z]))


def write_ome_zarr(path: str | os.PathLike, volume, *, sections=None, scale: int = 0,
                   chunks: tuple[int, int, int] = (1, 256, 256), levels: int | None = None,
                   voxel_size: tuple[float, float, float] = (1.0, 1.0, 1.0),
                   unit: str | None = None, threads: int = 0) -> None:
    """Write a volume, or a solved stack rendered into its frame, as OME-Zarr.

    The group holds arrays "0", "1", ... (z, y, x, uint8), each level half the
    one before in y and x, and the OME-NGFF 0.4 "multiscales" metadata, so that
    napari (with its OME-Zarr reader) and neuroglancer open it. Written through
    the zarr package, one section at a time.

    Args:
        path: the group's folder (conventionally ending in .zarr); replaced.
        volume: a 3-D uint8 array-like (z, y, x), read one section at a time,
            or a StackResult, rendered from `sections`.
        sections: the stack's sections, for a StackResult (see render_stack).
        scale: for a StackResult, render at 1 / 2**scale.
        chunks: chunk shape (z, y, x) of every level.
        levels: how many levels; None: halve until the longer side is at most
            256 pixels.
        voxel_size: (z, y, x) size of a full-resolution voxel, for the metadata.
        unit: the axes' unit (e.g. "micrometer"), or None.
        threads: for a StackResult, sections rendered at once (0: every core).
    """
    # A solved stack renders itself; this module stays below the stack's.
    if hasattr(volume, "render_into"):
        if sections is None:
            raise ValueError("write_ome_zarr of a StackResult needs its sections")
        shape = (len(volume.maps),) + volume.frame_shape_at(scale)
        _, arrays = create_ome_zarr(path, shape, chunks=chunks, levels=levels,
                                    voxel_size=voxel_size, unit=unit)
        volume.render_into(sections, arrays[0], scale=scale, threads=threads)
    else:
        if len(getattr(volume, "shape", ())) != 3:
            raise ValueError("write_ome_zarr takes a 3-D volume (z, y, x) or a StackResult")
        _, arrays = create_ome_zarr(path, tuple(volume.shape), chunks=chunks, levels=levels,
                                    voxel_size=voxel_size, unit=unit)
        for z in range(volume.shape[0]):
            arrays[0][z] = _checks.image(f"section {z}", volume[z], (np.uint8,))
    fill_pyramid(arrays)
