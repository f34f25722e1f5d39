"""align_stack reads each section from its array as the run needs it: names, lost sections, progress and resume."""

import fcntl
import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios

import numpy as np
import pytest

import pairreg
from conftest import program, run

SECTIONS, SIZE, LOST = 5, 256, 2


class Watched:
    """A 3-D array that says what was read of it, and the largest the temporary folder was then."""

    def __init__(self, volume, folder, failing=None):
        self.volume, self.folder, self.failing = volume, folder, failing
        self.shape, self.dtype = volume.shape, volume.dtype
        self.keys, self.peak = [], 0

    def __getitem__(self, key):
        self.keys.append(key)
        self.peak = max(self.peak, folder_bytes(self.folder))
        z = key[0] if isinstance(key, tuple) else key
        if z == self.failing:
            raise OSError("the store is offline")
        return self.volume[key]


def folder_bytes(folder) -> int:
    return sum(os.path.getsize(os.path.join(top, name))
               for top, _, names in os.walk(folder) for name in names)


@pytest.fixture(scope="module")
def volume():
    stack = pairreg.demo_stack(SECTIONS, SIZE, seed=4)
    stack[LOST] = 0  # blank, as a lost slice of a volume is
    return stack


@pytest.fixture(scope="module")
def listed(volume):
    """The same sections as a list, the lost one None."""
    return pairreg.align_stack([None if z == LOST else volume[z] for z in range(SECTIONS)],
                               threads=2)


def same_maps(found, expected):
    return all((a is None and b is None) or a.nodes.tobytes() == b.nodes.tobytes()
               for a, b in zip(found.maps, expected.maps))


def test_sections_are_read_from_the_array_a_band_at_a_time_and_never_copied(
        volume, listed, tmp_path, monkeypatch):
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    watched = Watched(volume, tmp_path)
    found = pairreg.align_stack(watched, missing={LOST}, threads=2)
    assert same_maps(found, listed)
    # Whole sections of rows, one z at a time, the lost one never.
    assert watched.keys and all(isinstance(k, tuple) and isinstance(k[1], slice)
                                for k in watched.keys)
    assert LOST not in {k[0] for k in watched.keys}
    # The run's own files (maps, pre-alignment) weigh less than one section.
    assert 0 < watched.peak < volume[0].nbytes
    assert os.listdir(tmp_path) == []


def test_names_make_the_maps_pairreg_stacks_byte_for_byte(volume, tmp_path):
    """A mask too, read from its array as the program reads its file."""
    pairreg_stack = program("PAIRREG_STACK")
    names = [f"slice_{z:02d}.tif" for z in range(SECTIONS)]
    masks = [None] * SECTIONS
    masks[1] = np.ones((SIZE, SIZE), bool)
    masks[1][:, :60] = False
    lines = []
    for z, name in enumerate(names):
        if z == LOST:
            lines.append("missing")
            continue
        pairreg.write_image(tmp_path / name, volume[z])
        lines.append(name)
    pairreg.write_image(tmp_path / "mask_01.pgm", masks[1].astype(np.uint8) * 255)
    lines[1] += " mask_01.pgm"
    (tmp_path / "sections.lst").write_text("\n".join(lines) + "\n")
    run(pairreg_stack, tmp_path / "sections.lst", tmp_path / "program", "--threads", "2")
    pairreg.align_stack(list(volume), names=names, missing=[LOST], masks=masks,
                        workdir=tmp_path / "work", threads=2)
    maps = sorted(os.listdir(tmp_path / "program" / "maps"))
    assert maps == sorted(f"slice_{z:02d}.map" for z in range(SECTIONS) if z != LOST)
    for name in maps:
        assert ((tmp_path / "work" / "maps" / name).read_bytes()
                == (tmp_path / "program" / "maps" / name).read_bytes()), name
    unmasked = pairreg.align_stack(list(volume), names=names, missing=[LOST], threads=2)
    assert unmasked.maps[1].nodes.tobytes() != pairreg.Map.read(
        tmp_path / "work" / "maps" / "slice_01.map").nodes.tobytes()


def test_progress_is_told_once_per_pair_and_a_rerun_in_its_workdir_redoes_only_what_changed(
        tmp_path):
    calls = []
    sections = list(pairreg.demo_stack(4, SIZE, seed=4))
    pairreg.align_stack(sections, workdir=tmp_path, threads=2,
                        progress=lambda done, total: calls.append((done, total)))
    pairs = len(calls)
    assert calls == [(k, pairs) for k in range(1, pairs + 1)] and pairs == 5
    calls.clear()
    again = pairreg.align_stack(sections, workdir=tmp_path, threads=2,
                                progress=lambda done, total: calls.append((done, total)))
    assert calls == []
    assert same_maps(again, pairreg.align_stack(sections, threads=2))
    sections[3][10, 10] ^= 1  # the last section changes: its two pairs are registered again
    pairreg.align_stack(sections, workdir=tmp_path, threads=2,
                        progress=lambda done, total: calls.append((done, total)))
    assert calls == [(4, 5), (5, 5)]
    summary = (tmp_path / "pairs" / "summary.tsv").read_text().splitlines()[1:]
    assert sorted(line.split("\t")[2] for line in summary) == ["kept"] * 3 + ["registered"] * 2


@pytest.mark.parametrize("failing, names, expected", [
    (3, None, r"^section 3: reading it raised OSError: the store is offline$"),
    (1, [f"s{z}.tif" for z in range(SECTIONS)],
     r"^section 1 \(s1\.tif\): reading it raised OSError: the store is offline$"),
])
def test_a_section_that_cannot_be_read_ends_the_run_naming_it(volume, tmp_path, failing, names,
                                                               expected):
    watched = Watched(volume, tmp_path, failing=failing)
    with pytest.raises(RuntimeError, match=expected) as raised:
        pairreg.align_stack(watched, names=names, missing={LOST}, threads=2)
    assert isinstance(raised.value.__cause__, OSError)


def test_a_progress_callback_that_raises_ends_the_run_with_its_exception(volume):
    def progress(done, total):
        raise KeyError("enough")

    with pytest.raises(KeyError, match="enough"):
        pairreg.align_stack(volume, missing={LOST}, threads=2, progress=progress)


DEFAULT_PROGRESS = """
import pairreg
pairreg.align_stack(pairreg.demo_stack(3, 256, seed=4), threads=2)
"""


def stderr_of(script: str, terminal: bool) -> str:
    """What a child running `script` writes on its standard error: a terminal, or a pipe."""
    if not terminal:
        child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
        assert child.returncode == 0, child.stderr
        return child.stderr
    main, side = pty.openpty()
    # A terminal of 24 x 80: a new pty has no size, which leaves tqdm no room.
    fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.DEVNULL,
                             stderr=side)
    os.close(side)
    written = b""
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:  # the child closed its side
            break
        if not chunk:
            break
        written += chunk
    os.close(main)
    assert child.wait() == 0, written
    return written.decode(errors="replace")


@pytest.mark.parametrize("terminal", [True, False])
def test_by_default_a_tqdm_bar_counts_the_pairs_on_a_terminal_only(terminal):
    pytest.importorskip("tqdm")
    written = stderr_of(DEFAULT_PROGRESS, terminal)
    assert ("align_stack:" in written and "/3 [" in written) == terminal, written


class Registering(Watched):
    """An array whose reading registers a pair itself, as a reader that checks its store might."""

    def __getitem__(self, key):
        pairreg.align(self.volume[0], self.volume[1])
        return super().__getitem__(key)


@pytest.mark.parametrize("where", ["reader", "progress"])
def test_registering_from_inside_the_run_raises_instead_of_waiting_for_it(volume, tmp_path, where):
    sections, progress = volume, None
    if where == "reader":
        sections = Registering(volume, tmp_path)
    else:
        def progress(done, total):
            pairreg.align(volume[0], volume[1])
    with pytest.raises(RuntimeError) as raised:
        pairreg.align_stack(sections, missing={LOST}, threads=2, progress=progress)
    told = str(raised.value) + str(raised.value.__cause__)
    assert "cannot register from inside align_stack" in told
