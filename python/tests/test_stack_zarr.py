"""pairreg_stack --volume OUT.zarr: read back with zarr, checked by ome-zarr-models, resumed after a kill."""

import os
import signal
import subprocess
from pathlib import Path

import numpy as np
import pytest

import pairreg
from conftest import program, run

zarr = pytest.importorskip("zarr")
tifffile = pytest.importorskip("tifffile")
v04 = pytest.importorskip("ome_zarr_models.v04")

SECTIONS, SIZE, MISSING = 8, 640, 2
VOXEL = ["--voxel-size", "50", "4", "4", "--unit", "nanometer"]


@pytest.fixture(scope="module")
def stack(tmp_path_factory):
    """A solved demo stack with a lost section, its volume written as BigTIFF and as OME-Zarr."""
    pairreg_stack = program("PAIRREG_STACK")
    folder = tmp_path_factory.mktemp("zarrstack")
    volume = pairreg.demo_stack(SECTIONS, SIZE, seed=5)
    lines = []
    for z in range(SECTIONS):
        if z == MISSING:
            lines.append("missing")
            continue
        pairreg.write_image(folder / f"section-{z:05d}.pgm", volume[z])
        lines.append(f"section-{z:05d}.pgm")
    (folder / "sections.lst").write_text("\n".join(lines) + "\n")
    for name in ("volume.tif", "volume.zarr"):
        run(pairreg_stack, folder / "sections.lst", folder / "out", "--volume", folder / name, *VOXEL)
    return folder


def command(stack, name):
    return [program("PAIRREG_STACK"), str(stack / "sections.lst"), str(stack / "out"),
            "--volume", str(stack / name), *VOXEL]


def files(folder: Path) -> dict:
    return {str(p.relative_to(folder)): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


def test_the_volume_reads_back_as_the_bigtiff_and_validates(stack):
    group = zarr.open_group(str(stack / "volume.zarr"), mode="r")
    expected = tifffile.imread(stack / "volume.tif")
    assert np.array_equal(group["0"][:], expected)
    assert not group["0"][MISSING].any()
    (multiscales,) = group.attrs["multiscales"]
    assert multiscales["version"] == "0.4"
    assert [a["unit"] for a in multiscales["axes"]] == ["nanometer"] * 3
    scales = [d["coordinateTransformations"][0]["scale"] for d in multiscales["datasets"]]
    assert scales[:2] == [[50, 4, 4], [50, 8, 8]]
    assert group.attrs["pairreg"] == {"volume": 1}
    # The next level is the 2 x 2 means of the one above, rounded half up.
    top = expected[1, 10:12, 20:22].astype(float)
    assert group["1"][1, 5, 10] == int(top.mean() + 0.5)
    image = v04.Image.from_zarr(group)
    assert len(image.attributes.multiscales[0].datasets) == len(scales)


def kill_once_a_section_is_complete(stack, name) -> bool:
    """Starts the write and kills it as soon as its progress file appears; False when it ended first."""
    progress = stack / f".{name}.partial" / "progress"
    writer = subprocess.Popen(command(stack, name), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    while not progress.exists() and writer.poll() is None:
        pass
    writer.send_signal(signal.SIGKILL)
    writer.wait()
    return writer.returncode == -signal.SIGKILL


def test_a_killed_write_resumes_to_the_same_chunks(stack):
    # A loaded machine may let a write run to its end before the kill lands;
    # a fresh write is then killed again.
    names = (f"resumed{n}.zarr" for n in range(3))
    name = next((n for n in names if kill_once_a_section_is_complete(stack, n)), None)
    assert name is not None, "every write ended before it could be killed"
    partial = stack / f".{name}.partial"
    progress = partial / "progress"
    assert not (stack / name).exists()
    complete = int(progress.read_text().split()[-1])
    assert 0 < complete < SECTIONS
    kept = {chunk: os.stat(partial / chunk).st_mtime_ns for chunk in files(partial)
            if chunk.startswith("0/0.")}
    assert kept

    run(*command(stack, name))
    assert files(stack / name) == files(stack / "volume.zarr")
    assert {chunk: os.stat(stack / name / chunk).st_mtime_ns for chunk in kept} == kept


def test_its_own_volume_is_replaced_and_a_foreign_folder_refused(stack):
    before = files(stack / "volume.zarr")
    run(*command(stack, "volume.zarr"))
    assert files(stack / "volume.zarr") == before
    # The Python writer's volume carries the same mark, in its own spacing.
    pairreg.write_ome_zarr(stack / "python.zarr", np.zeros((2, 8, 8), np.uint8))
    run(*command(stack, "python.zarr"))
    assert files(stack / "python.zarr") == before

    (stack / "foreign.zarr").mkdir()
    (stack / "foreign.zarr" / "notes.txt").write_text("mine")
    result = subprocess.run(command(stack, "foreign.zarr"), capture_output=True, text=True)
    assert result.returncode != 0
    assert "not a volume pairreg wrote" in result.stderr
    assert (stack / "foreign.zarr" / "notes.txt").read_text() == "mine"
