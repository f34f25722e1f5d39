"""align_stack runs pairreg_stack's solve; render_stack draws the sections into its frame."""

from pathlib import Path

import numpy as np
import pytest

import pairreg
from conftest import program, run

SECTIONS, SIZE = 5, 256


@pytest.fixture(scope="module")
def sections(tmp_path_factory):
    """A demo stack as a memmap (read a section at a time), a section lost at z = 2."""
    volume = pairreg.demo_stack(SECTIONS, SIZE, seed=4)
    path = tmp_path_factory.mktemp("stack") / "volume.raw"
    mapped = np.memmap(path, np.uint8, "w+", shape=volume.shape)
    mapped[:] = volume
    return [None if z == 2 else mapped[z] for z in range(SECTIONS)]


@pytest.fixture(scope="module")
def solved(sections):
    return pairreg.align_stack(sections, neighbours=2, threads=2)


@pytest.fixture(scope="module")
def program_out(tmp_path_factory, sections):
    """pairreg_stack's run on the same sections, its volume and renders at half scale told a voxel size."""
    pairreg_stack = program("PAIRREG_STACK")
    folder = tmp_path_factory.mktemp("program")
    lines = []
    for z, section in enumerate(sections):
        if section is None:
            lines.append("missing")
            continue
        pairreg.write_image(folder / f"section-{z:05d}.pgm", np.asarray(section))
        lines.append(f"section-{z:05d}.pgm")
    (folder / "sections.lst").write_text("\n".join(lines) + "\n")
    run(pairreg_stack, folder / "sections.lst", folder / "out", "--volume", folder / "volume.tif",
        "--render", folder / "render", "--render-scale", "1", "--voxel-size", "45", "4", "5",
        "--unit", "\u00b5m")
    return folder


def test_align_stack_equals_pairreg_stack(program_out, sections, solved):
    for z, found in enumerate(solved.maps):
        if sections[z] is None:
            assert found is None
            continue
        expected = pairreg.Map.read(program_out / "out" / "maps" / f"section-{z:05d}.map")
        assert found.nodes.tobytes() == expected.nodes.tobytes(), f"section {z}"
    report = (program_out / "out" / "stack.tsv").read_text().splitlines()
    assert report[0] == f"# frame {solved.frame_shape[1]} {solved.frame_shape[0]}"


@pytest.mark.parametrize("name, pages", [("volume.tif", SECTIONS),
                                         ("render/section-00000.tif", None)])
def test_the_volume_and_renders_tell_imagej_their_voxel_size(program_out, solved, name, pages):
    """At half scale a pixel is twice as high and wide: 8 x 10 um, each section 45 um thick."""
    tifffile = pytest.importorskip("tifffile")
    with tifffile.TiffFile(program_out / name) as tif:
        assert tif.is_imagej
        metadata = tif.imagej_metadata
        assert (metadata["unit"], metadata["spacing"]) == ("um", 45.0)
        tags = tif.pages[0].tags
        x, y = tags["XResolution"].value, tags["YResolution"].value
        assert (x[0] / x[1], y[0] / y[1]) == pytest.approx((1 / 10, 1 / 8))
        assert tags["ResolutionUnit"].value == tifffile.RESUNIT.NONE
        shape = tif.series[0].shape
    assert shape == (() if pages is None else (pages,)) + solved.frame_shape_at(1)
    assert (metadata.get("images"), metadata.get("slices")) == (pages, pages)


def test_report_has_a_record_per_section(solved):
    assert [r["z"] for r in solved.records] == list(range(SECTIONS))
    assert [r["status"] for r in solved.records] == ["solved", "solved", "missing", "solved", "solved"]
    assert solved.records[3]["neighbours"] == [1, 4]
    assert all(r["rms"] < 2.0 for r in solved.records if r["status"] == "solved")
    # Each present section but the first against the one before, across the lost one too.
    assert [r["ncc_after"] is None for r in solved.records] == [True, False, True, False, False]
    assert all(0.2 < r["ncc_after"] <= 1 for r in solved.records if r["ncc_after"] is not None)
    assert [r["suspect"] for r in solved.records if r["status"] == "missing"] == [None]


def test_render_stack_into_arrays_and_ome_zarr(tmp_path, sections, solved):
    zarr = pytest.importorskip("zarr")
    shape = (SECTIONS,) + solved.frame_shape_at(1)
    volume = pairreg.render_stack(sections, solved, np.zeros(shape, np.uint8), scale=1)
    assert not volume[2].any() and volume[0].any()
    # Neighbours, drawn into one frame, agree where both have tissue.
    both = (volume[0] > 0) & (volume[1] > 0)
    assert np.corrcoef(volume[0][both], volume[1][both])[0, 1] > 0.5
    pairreg.render_stack(sections, solved, tmp_path / "v.zarr", scale=1)
    group = zarr.open_group(str(tmp_path / "v.zarr"), mode="r")
    assert np.array_equal(group["0"][:], volume)


def test_render_stack_keeps_uint16_sections_values_unless_told_depth_8(sections, solved):
    gains, offsets = (40, 90, 1, 150, 220), (3000, 500, 0, 8000, 100)
    deep = [None if s is None else s.astype(np.uint16) * gain + offset
            for s, gain, offset in zip(sections, gains, offsets)]
    shape = (SECTIONS,) + solved.frame_shape_at(1)
    narrow = pairreg.render_stack(sections, solved, np.zeros(shape, np.uint8), scale=1)
    wide = pairreg.render_stack(deep, solved, np.zeros(shape, np.uint16), scale=1)
    assert wide.dtype == np.uint16 and not wide[2].any()
    for z in (0, 1, 3, 4):
        reached = narrow[z] > 0
        expected = narrow[z][reached] * float(gains[z]) + offsets[z]
        # The 8-bit render rounds twice, reduced and warped, by up to half
        # a gray level each time.
        assert np.abs(wide[z][reached] - expected).max() <= gains[z] + 1, z
    with pytest.raises(ValueError, match="uint16 out"):
        pairreg.render_stack(deep, solved, np.zeros(shape, np.uint8), scale=1, depth=16)
    # Each section stretched to 8 bits on its own, whatever `out` holds.
    for out in (np.zeros(shape, np.uint8), np.zeros(shape, np.uint16)):
        stretched = pairreg.render_stack(deep, solved, out, scale=1, depth=8)
        for z in (0, 1, 3, 4):
            reached = narrow[z] > 0
            assert stretched[z].max() >= 240, (out.dtype, z)
            assert np.corrcoef(stretched[z][reached], narrow[z][reached])[0, 1] > 0.99


def test_a_stack_that_splits_warns_and_is_solved_all_the_same():
    """Crops of real sections around one of pure noise: with first neighbours only nothing links
    the two sides, which align_stack says in a warning rather than an error."""
    crops = Path(__file__).resolve().parents[2] / "tests" / "data" / "isbi2012-crops"
    real = [pairreg.read_image(crops / f"{k}.png") for k in (0, 1, 3, 4)]
    noise = np.random.default_rng(5).normal(140, 35, real[0].shape).clip(0, 255).astype(np.uint8)
    sections = real[:2] + [noise] + real[2:]
    with pytest.warns(RuntimeWarning, match=r"splits into 2 pieces \(at z 1/3\)"):
        result = pairreg.align_stack(sections, neighbours=1, threads=2)
    assert all(result.maps[z] is not None for z in range(5))
    assert result.records[3]["reason"].startswith("split:")


def test_align_stack_takes_any_iterable(sections, solved):
    found = pairreg.align_stack((s for s in sections), neighbours=2, threads=2)
    assert [m is None for m in found.maps] == [m is None for m in solved.maps]
    assert all(a.nodes.tobytes() == b.nodes.tobytes()
               for a, b in zip(found.maps, solved.maps) if a is not None)


def test_align_stack_names_the_section_not_its_temporary_copy(sections):
    cut = [np.asarray(s) for s in sections if s is not None]
    cut[1] = cut[1][:40]
    with pytest.raises(ValueError, match=r"^section 1: 256 x 40 pixels") as raised:
        pairreg.align_stack(cut)
    assert "pairreg-stack" not in str(raised.value)


def test_a_stack_in_which_no_pair_registers_raises():
    noise = np.random.default_rng(1).integers(0, 256, (3, 128, 128), dtype=np.uint8)
    with pytest.raises(ValueError) as raised:
        pairreg.align_stack(noise, neighbours=1, threads=2)
    assert "pairreg-stack" not in str(raised.value)
