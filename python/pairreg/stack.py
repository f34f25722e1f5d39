"""Stacks: pairreg_stack's solve on sections held in arrays, and the sections drawn into its frame."""

from __future__ import annotations

import os
import shutil
import tempfile
import warnings
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

import numpy as np

from . import _checks, _core
from .maps import Map
from .omezarr import write_ome_zarr

_REPORT_COLUMNS = ("z", "section", "status", "neighbours", "rms", "p95", "largest",
                   "displacement", "reason", "ncc_before", "ncc_after", "pair_rms_px", "suspect")
# Reports of older runs end at "reason"; their rows read with the later columns None.
_OLDER_REPORT_COLUMNS = 9


@dataclass
class StackResult:
    """A solved stack.

    Attributes:
        maps: per z, the section's map from its own image into the stack frame
            (level 5, as pairreg_stack writes out/maps), or None for a missing
            section.
        records: per z, the section's row of pairreg_stack's stack.tsv as a
            dict: z, section, status ("solved", "unmatched", "missing"),
            neighbours (list of z), rms, p95, largest, displacement (floats in
            pixels, None where the report has none), reason, and against the
            previous present section ncc_before, ncc_after (its correlation in
            the frame before and after the solve), pair_rms_px and suspect
            (None, or why the section or its link stands out).
        frame_shape: (height, width) of the stack frame in full-resolution pixels.
    """

    maps: list
    records: list = field(default_factory=list)
    frame_shape: tuple = (0, 0)

    def frame_shape_at(self, scale: int) -> tuple[int, int]:
        """The frame's (height, width) at 1 / 2**scale, as the renders have it."""
        step = 1 << scale
        return tuple(-(-side // step) for side in self.frame_shape)

    def render_into(self, sections, out, *, scale: int = 0, threads: int = 0) -> None:
        """render_stack(sections, self, out, scale=scale, threads=threads)."""
        render_stack(sections, self, out, scale=scale, threads=threads)


def _count(sections) -> int:
    """Sections in a sequence or along the first axis of an array (tensorstore has no len)."""
    shape = getattr(sections, "shape", None)
    return int(shape[0]) if shape is not None else len(sections)


def _indices(sections) -> range:
    """z of every section (apart, for the functions whose `range` argument hides the builtin)."""
    return range(_count(sections))


def _section(sections, z: int, what: str = "section"):
    """Section z read alone from a sequence or a lazily indexed 3-D array."""
    item = sections[z]
    if item is None:
        return None
    return _checks.image(f"{what} {z}", np.asarray(item))


def _write_pgm(path: str, image: np.ndarray) -> None:
    """Binary PGM: bytes, or big-endian 16-bit samples under a maxval of 65535."""
    deep = image.dtype == np.uint16
    with open(path, "wb") as out:
        out.write(b"P5\n%d %d\n%d\n" % (image.shape[1], image.shape[0], 65535 if deep else 255))
        out.write(image.astype(">u2" if deep else np.uint8, copy=False).tobytes())


def _write_sections(sections, masks, folder: str) -> str:
    """Each section (and mask) a file, one at a time, and the list naming them."""
    lines = []
    for z in range(_count(sections)):
        image = _section(sections, z)
        if image is None:
            lines.append("missing")
            continue
        name = f"section-{z:05d}.pgm"
        _write_pgm(os.path.join(folder, name), image)
        mask = None if masks is None else _section(masks, z, "mask")
        if mask is not None:
            os.makedirs(os.path.join(folder, "masks"), exist_ok=True)
            _write_pgm(os.path.join(folder, "masks", name), (mask != 0).astype(np.uint8) * 255)
            name += f"\tmasks/{name}"
        lines.append(name)
    path = os.path.join(folder, "sections.lst")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return path


def _number(text: str):
    return None if text == "-" else float(text)


def _read_report(path: str) -> tuple[tuple[int, int], list]:
    frame, records = (0, 0), []
    with open(path) as report:
        for line in report:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("# frame"):
                _, _, width, height = line.split()
                frame = (int(height), int(width))
            elif fields[0] != "z" and len(fields) in (_OLDER_REPORT_COLUMNS,
                                                      len(_REPORT_COLUMNS)):
                fields += ["-"] * (len(_REPORT_COLUMNS) - len(fields))
                row = dict(zip(_REPORT_COLUMNS, fields))
                row["z"] = int(row["z"])
                row["neighbours"] = [int(n) for n in row["neighbours"].split(",") if n not in ("", "-")]
                for key in ("rms", "p95", "largest", "displacement", "ncc_before", "ncc_after",
                            "pair_rms_px"):
                    row[key] = _number(row[key])
                for key in ("reason", "suspect"):
                    row[key] = None if row[key] == "-" else row[key]
                records.append(row)
    return frame, records


def _read_result(outdir: str, count: int) -> StackResult:
    frame, records = _read_report(os.path.join(outdir, "stack.tsv"))
    maps = []
    for z in range(count):
        path = os.path.join(outdir, "maps", f"section-{z:05d}.map")
        maps.append(Map.read(path) if os.path.exists(path) else None)
    return StackResult(maps, records, frame)


def align_stack(sections, *, neighbours: int = 2, masks=None, scale: int = 0,
                range: tuple[float, float] | None = None, threads: int = 0) -> StackResult:
    """Align a series of sections into one frame: pairreg_stack's run, in this process.

    The sections are pre-aligned by phase correlation, each registered to its
    next `neighbours` by pairalign's refined search, and all meshes solved
    together, exactly as pairreg_stack does. Sections are read one at a time
    (never the whole volume) into a temporary folder that is removed after.

    Args:
        sections: a sequence of 2-D uint8 / uint16 arrays (None for a lost
            section), or a lazily indexed 3-D array (z, y, x): a numpy memmap,
            a zarr array, a tensorstore array.
        neighbours: each section is registered to the next k (1 or more).
        masks: None, or a sequence / 3-D array like `sections` of masks (0
            unusable: folds, cracks), None for a section without one.
        scale: register at 1 / 2**scale (0 to 10), for large sections.
        range: (LO, HI) for uint16 sections; None: each section's 0.1st to
            99.9th percentile.
        threads: host threads, 0 for one per core.

    Returns:
        StackResult with one map and one report row per section. Where no
        usable pair links two pieces of the stack it warns (RuntimeWarning)
        with the line that says where, and the report rows of the first
        section after each break say "split: ..." in their reason.
    """
    if not isinstance(neighbours, (int, np.integer)) or neighbours < 1:
        raise ValueError(f"neighbours takes a number of 1 or more, not {neighbours!r}")
    if masks is not None and _count(masks) != _count(sections):
        raise ValueError(f"{_count(masks)} masks for {_count(sections)} sections")
    low, high = _checks.gray_range(range)
    work = tempfile.mkdtemp(prefix="pairreg-stack-")
    try:
        listed = _write_sections(sections, masks, work)
        outdir = os.path.join(work, "out")
        split = _core.run_stack(listed, outdir, int(neighbours), _checks.scale(scale),
                                _checks.threads(threads), low, high)
        if split:
            # Solved and written all the same: the pieces are placed against
            # each other by the pre-alignment alone, which the caller must know.
            warnings.warn(split, RuntimeWarning, stacklevel=2)
        return _read_result(outdir, _count(sections))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _render(sections, result: StackResult, z: int, scale: int, low: float, high: float):
    image, grid = _section(sections, z), result.maps[z]
    if image is None or grid is None:
        return np.zeros(result.frame_shape_at(scale), np.uint8)
    height, width = result.frame_shape
    return _core.render_section(image, grid.level, *grid.offset, grid._core_nodes(), width,
                                height, scale, low, high)


def render_stack(sections, result: StackResult, out, *, scale: int = 0,
                 range: tuple[float, float] | None = None, threads: int = 0):
    """Draw every section through its map into the stack frame, as pairreg_stack --render does.

    Args:
        sections: the sections align_stack was given (read one at a time).
        result: align_stack's result.
        out: where the volume goes: any array-like of shape (z, H, W) that
            takes out[z] = image (numpy array, memmap, zarr array, ...), with
            (H, W) = result.frame_shape_at(scale); or a path ending in .zarr,
            written as OME-Zarr with its pyramid (see write_ome_zarr).
        scale: render at 1 / 2**scale (0 to the maps' level).
        range: (LO, HI) for uint16 sections, as align_stack.
        threads: sections rendered at once, 0 for one per core.

    Returns:
        `out`. Missing sections are left black.
    """
    if isinstance(out, (str, os.PathLike)):
        if not os.fspath(out).rstrip("/").endswith(".zarr"):
            raise ValueError(f"render_stack writes a path only as OME-Zarr (.zarr), not {out}")

        write_ome_zarr(out, result, sections=sections, scale=scale, threads=threads)
        return out
    if len(result.maps) != _count(sections):
        raise ValueError(f"{_count(sections)} sections for a stack of {len(result.maps)}")
    scale = _checks.scale(scale)
    low, high = _checks.gray_range(range)
    workers = _checks.threads(threads) or os.cpu_count() or 1
    # Sections render in parallel (each call drops the GIL); they are
    # written in z order, at most `workers` renders held at once.
    with ThreadPoolExecutor(workers) as pool:
        pending = []
        for z in _indices(sections):
            pending.append((z, pool.submit(_render, sections, result, z, scale, low, high)))
            if len(pending) >= workers:
                done_z, future = pending.pop(0)
                out[done_z] = future.result()
        for done_z, future in pending:
            out[done_z] = future.result()
    return out
