"""Stacks: pairreg_stack's solve on sections held in arrays, and the sections drawn into its frame."""

from __future__ import annotations

import contextlib
import os
import shutil
import signal
import tempfile
import threading
import warnings
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

import numpy as np

from . import _checks, _core
from ._progress import Progress
from ._sections import StackSections, count as _count
from .maps import Map
from .omezarr import write_ome_zarr

_REPORT_COLUMNS = ("z", "section", "status", "neighbours", "rms", "p95", "largest",
                   "displacement", "reason", "ncc_before", "ncc_after", "pair_rms_px", "suspect")
# Reports of older runs end at "reason"; their rows read with the later columns None.
_OLDER_REPORT_COLUMNS = 9
# As pairreg_stack's --neighbours.
_MOST_NEIGHBOURS = 8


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

    def render_into(self, sections, out, *, scale: int = 0, range=None, threads: int = 0,
                    depth: int = 8) -> None:
        """render_stack(sections, self, out, scale=scale, range=range, threads=threads, depth=depth)."""
        render_stack(sections, self, out, scale=scale, range=range, threads=threads, depth=depth)

    def render_depth(self, sections, depth=None, range=None) -> int:
        """The bits a volume of its own (one with no dtype yet) renders `sections` in.

        `depth` when given; else 16 for uint16 sections, unless a `range`
        says how to map them to 8 bits; else 8.
        """
        if depth is None and range is not None:
            return 8
        return _depth(sections, depth, None)


def _indices(sections) -> range:
    """z of every section (apart, for the functions whose `range` argument hides the builtin)."""
    return range(_count(sections))


def _section(sections, z: int, what: str = "section"):
    """Section z read alone from a sequence or a lazily indexed 3-D array."""
    return _image(sections[z], f"{what} {z}")


def _image(item, name: str):
    return None if item is None else _checks.image(name, np.asarray(item))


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


def _read_result(outdir: str, held: StackSections) -> StackResult:
    frame, records = _read_report(os.path.join(outdir, "stack.tsv"))
    for row in records:
        if row["reason"] is not None:
            row["reason"] = held.told(row["reason"])
    maps = []
    for z, name in enumerate(held.names):
        path = os.path.join(outdir, "maps", _core.stem_of(name) + ".map") if name else ""
        maps.append(Map.read(path) if held.layouts[z] and os.path.exists(path) else None)
    return StackResult(maps, records, frame)


def align_stack(sections, *, neighbours: int = 2, masks=None, scale: int = 0,
                range: tuple[float, float] | None = None, threads: int = 0, names=None,
                missing=None, workdir=None, progress=None) -> StackResult:
    """Align a series of sections into one frame: pairreg_stack's run, in this process.

    The sections are pre-aligned by phase correlation, each registered to its
    next `neighbours` by pairalign's refined search, and all meshes solved
    together, exactly as pairreg_stack does. Each stage reads the sections it
    needs from `sections` itself, a band of rows at a time through the same
    readers as pairreg_stack's files (the same reduction and stretch), so
    no copy of the volume is made: a 3-D array is indexed as
    sections[z, y0:y1], a sequence as sections[z][y0:y1]. The run's own
    files (pre-alignment, pair maps, report) go to `workdir`, or to a
    temporary folder removed after.

    Args:
        sections: 2-D uint8 / uint16 arrays (None for a lost section) in a
            sequence, or a lazily indexed 3-D array (z, y, x): a numpy
            memmap, a zarr array, a tensorstore array. Two or more present.
            Any other iterable (a generator) is listed first, its sections
            then held in memory.
        neighbours: each section is registered to the next k (1 to 8).
        masks: None, or a sequence / 3-D array like `sections` of masks (0
            unusable: folds, cracks), None for a section without one.
        scale: register at 1 / 2**scale (0 to 10), for large sections.
        range: (LO, HI) for uint16 sections; None: one stretch of all the
            sections' values, 0.1st to 99.9th percentile, as pairreg_stack's.
        threads: host threads, 0 for one per core.
        names: None, or per z the file name pairreg_stack's list would give
            the section ("s012.tif"; None for a lost one): its maps are then
            named by it and are pairreg_stack's on files of those names, bit
            for bit, and messages call it "section Z (NAME)". None: the names
            are section-00000.pgm and on, and messages say "section Z".
        missing: z of sections that are lost (a slice of a 3-D array that is
            blank or unusable): never read, kept in place as None is in a
            sequence.
        workdir: a folder (made if need be) that keeps the run's files, as
            pairreg_stack's OUTDIR: a later call with the same sections,
            options and workdir redoes nothing, and one in which some
            sections changed redoes only the pairs and stages they touch.
            The sections' own samples are hashed to tell.
        progress: called as progress(done, total) once after each pair is
            registered, `done` counting the pairs kept from `workdir` too;
            what it raises ends the run and is raised. None: a tqdm bar when
            tqdm is installed and standard error is a terminal; False: none.
            Neither it nor the sections' reading may register (align,
            align_stack) while the run goes on: that raises RuntimeError.

    Returns:
        StackResult with one map and one report row per section. Where no
        usable pair links two pieces of the stack it warns (RuntimeWarning)
        with the line that says where, and the report rows of the first
        section after each break say "split: ..." in their reason.

    Raises:
        ValueError: bad input, with the run's line naming the section by its
            index; or a run in which no pair registered, so that nothing was
            solved.
        RuntimeError: reading a section from its array raised: "section Z
            (NAME): reading it raised ...", that exception its cause. The run
            ends at once, its finished pairs kept in `workdir`.
        KeyboardInterrupt: on Ctrl-C, before the next pair is registered.
            SIGTERM ends the process as it would, once the temporary folder
            is removed.
    """
    neighbours = _checks.whole("neighbours", neighbours, 1, _MOST_NEIGHBOURS)
    low, high = _checks.gray_range(range)
    scale, threads = _checks.scale(scale), _checks.threads(threads)
    held = StackSections(sections, masks, names, missing)
    reporter = Progress(progress)
    with _terminations_unwind(), _run_folder(workdir) as outdir:
        refused = None
        try:
            split = _core.run_stack([name or "" for name in held.names], held.displays, held.layouts, held.masked,
                                    held.read, reporter.report(), outdir, neighbours, scale,
                                    threads, low, high)
        except ValueError as error:
            refused = str(error)
        finally:
            reporter.close()
        # What a read or the callback raised is why the run ended, whatever
        # line the run then gave.
        held.raise_failure()
        reporter.raise_failure()
        if refused is not None:
            refused = held.told(refused)
            if workdir is None:
                refused = refused.replace(os.path.dirname(outdir), "the temporary folder")
            raise ValueError(refused)
        result = _read_result(outdir, held)
    if not any(row["status"] == "solved" for row in result.records):
        reasons = [f"{held.displays[r['z']]}: {r['reason']}" for r in result.records
                   if r["status"] == "unmatched"]
        raise ValueError("no pair of the stack registered, so no section was solved"
                         + (f" ({reasons[0]})" if reasons else ""))
    if split:
        # Solved and written all the same: the pieces are placed against
        # each other by the pre-alignment alone, which the caller must know.
        warnings.warn(held.told(split), RuntimeWarning, stacklevel=2)
    return result


@contextlib.contextmanager
def _run_folder(workdir):
    """The run's OUTDIR: `workdir`, made if need be and kept, or a temporary folder removed after."""
    if workdir is not None:
        os.makedirs(workdir, exist_ok=True)
        yield os.fspath(workdir)
        return
    work = tempfile.mkdtemp(prefix="pairreg-stack-")
    try:
        yield os.path.join(work, "out")
    finally:
        shutil.rmtree(work, ignore_errors=True)


class _Terminated(BaseException):
    """SIGTERM, raised where Python runs its handlers, so that `finally` clauses run."""


@contextlib.contextmanager
def _terminations_unwind():
    """While it lasts, SIGTERM unwinds the call and then ends the process by that signal.

    The default action would end it at once, leaving the sections' copies in
    the temporary folder. A handler of the caller's own is left alone.
    """
    if (threading.current_thread() is not threading.main_thread()
            or signal.getsignal(signal.SIGTERM) is not signal.SIG_DFL):
        yield
        return

    def unwind(signum, frame):
        raise _Terminated

    signal.signal(signal.SIGTERM, unwind)
    try:
        yield
    except _Terminated:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGTERM)
        raise
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)


def _render(sections, result: StackResult, z: int, scale: int, low: float, high: float,
            depth: int):
    image, grid = _section(sections, z), result.maps[z]
    if image is None or grid is None:
        return np.zeros(result.frame_shape_at(scale), np.uint16 if depth == 16 else np.uint8)
    height, width = result.frame_shape
    core_grid = grid._core_grid(f"the map of section {z}")
    if depth == 16:
        return _core.render_section_values(image, *core_grid, width, height, scale)
    return _core.render_section(image, *core_grid, width, height, scale, low, high)


def _depth(sections, depth, out) -> int:
    """The bits of the render: `depth`, else 16 for uint16 sections into a `out` that holds them."""
    kind = getattr(out, "dtype", None)
    if depth is None:
        dtype = getattr(sections, "dtype", None)
        if dtype is not None:
            deep = np.dtype(dtype) == np.uint16
        else:
            deep = any(item is not None and np.asarray(item).dtype == np.uint16
                       for item in (sections[z] for z in _indices(sections)))
        depth = 16 if deep and (kind is None or np.dtype(kind).itemsize >= 2) else 8
    if depth not in (8, 16):
        raise ValueError(f"render_stack: depth is 8 or 16, not {depth}")
    if depth == 16 and kind is not None and np.dtype(kind).itemsize < 2:
        raise ValueError(f"render_stack renders uint16 sections in 16 bits: give a uint16 out, "
                         f"not {np.dtype(kind)}, or depth=8")
    return depth


def _check_rendering(sections, result: StackResult) -> None:
    if len(result.maps) != _count(sections):
        raise ValueError(f"{_count(sections)} sections for a stack of {len(result.maps)}")


def render_stack(sections, result: StackResult, out, *, scale: int = 0,
                 range: tuple[float, float] | None = None, threads: int = 0,
                 overwrite: bool = False, voxel_size: tuple[float, float, float] | None = None,
                 unit: str | None = None, depth: int | None = None):
    """Draw every section through its map into the stack frame, as pairreg_stack --render does.

    Args:
        sections: the sections align_stack was given (read one at a time).
        result: align_stack's result.
        out: where the volume goes: any array-like of shape (z, H, W) that
            takes out[z] = image (numpy array, memmap, zarr array, ...), with
            (H, W) = result.frame_shape_at(scale); or a path ending in .zarr,
            written as OME-Zarr with its pyramid, whole or not at all (see
            write_ome_zarr: its voxel size 2**scale in y and x).
        scale: render at 1 / 2**scale (0 to the maps' level).
        range: (LO, HI) for uint16 sections, as align_stack.
        threads: sections rendered at once, 0 for one per core.
        overwrite: for a .zarr path, replace whatever is there (see
            write_ome_zarr).
        voxel_size: for a .zarr path, (z, y, x) size of a section's
            full-resolution voxel, and unit its unit (see write_ome_zarr):
            the metadata tell the rendered voxels, 2**scale times as large in
            y and x. None: 1 in y, x and z, in no unit. An array has nowhere
            to keep them, and refuses them.
        depth: 8 or 16 bits. None: 16 when the sections are uint16 (the
            array's dtype, or any section's) and `out` holds 16 bits, else 8.
            At 16 every section's own values are resampled as they are
            (range unused; uint8 ones keep 0..255), and `out` must hold
            16 bits; at 8, uint16 sections are mapped as align_stack maps
            them one by one (or by `range`). A .zarr path holds what
            `depth` says; None: 16 bits for uint16 sections (a <u2 volume,
            as pairreg_stack --volume writes), unless `range` is given,
            which says how to map them to 8.

    Returns:
        `out`. Missing sections are left black.
    """
    if isinstance(out, (str, os.PathLike)):
        if not os.fspath(out).rstrip("/").endswith(".zarr"):
            raise ValueError(f"render_stack writes a path only as OME-Zarr (.zarr), not {out}")
        _check_rendering(sections, result)
        write_ome_zarr(out, result, sections=sections, scale=scale, range=range, threads=threads,
                       overwrite=overwrite, unit=unit, depth=depth,
                       voxel_size=(1.0, 1.0, 1.0) if voxel_size is None else voxel_size)
        return out
    if voxel_size is not None or unit is not None:
        raise ValueError("render_stack tells voxel_size and unit only to a .zarr path; an array "
                         "has no place for them")
    _check_rendering(sections, result)
    depth = _depth(sections, depth, out)
    scale = _checks.scale(scale)
    low, high = _checks.gray_range(range)
    workers = _checks.threads(threads) or os.cpu_count() or 1
    # Sections render in parallel (each call drops the GIL); they are
    # written in z order, at most `workers` renders held at once.
    with ThreadPoolExecutor(workers) as pool:
        pending = []
        for z in _indices(sections):
            pending.append((z, pool.submit(_render, sections, result, z, scale, low, high,
                                           depth)))
            if len(pending) >= workers:
                done_z, future = pending.pop(0)
                out[done_z] = future.result()
        for done_z, future in pending:
            out[done_z] = future.result()
    return out
