"""Volumes through OME-Zarr: the data, its pyramid and the metadata readers look for."""

import os

import numpy as np
import pytest

import pairreg

zarr = pytest.importorskip("zarr")


def test_volume_survives_ome_zarr(tmp_path):
    volume = np.random.default_rng(2).integers(0, 256, (3, 70, 45), dtype=np.uint8)
    pairreg.write_ome_zarr(tmp_path / "v.zarr", volume, chunks=(1, 32, 32), levels=3)
    group = zarr.open_group(str(tmp_path / "v.zarr"), mode="r")
    (multiscales,) = group.attrs["multiscales"]
    assert [a["name"] for a in multiscales["axes"]] == ["z", "y", "x"]
    paths = [d["path"] for d in multiscales["datasets"]]
    assert np.array_equal(group[paths[0]][:], volume)
    assert [group[p].shape for p in paths] == [(3, 70, 45), (3, 35, 23), (3, 18, 12)]
    # Each level the 2 x 2 means of the one above, edge blocks over the pixels they have.
    top = volume[1, 68:70, 44:45].astype(float)
    assert group[paths[1]][1, 34, 22] == int(top.mean() + 0.5)
    assert multiscales["datasets"][1]["coordinateTransformations"][0]["scale"] == [1.0, 2.0, 2.0]


def test_only_volumes_are_written(tmp_path):
    with pytest.raises(ValueError, match="3-D"):
        pairreg.write_ome_zarr(tmp_path / "v.zarr", np.zeros((4, 4), np.uint8))


class FailsAt:
    """A volume whose section `bad` is not uint8: found only once the write reaches it."""

    def __init__(self, volume, bad):
        self.shape, self.volume, self.bad = volume.shape, volume, bad

    def __getitem__(self, z):
        return self.volume[z].astype(np.float32) if z == self.bad else self.volume[z]


def written(path):
    return zarr.open_group(str(path), mode="r")["0"][:]


@pytest.fixture
def volume():
    return np.random.default_rng(3).integers(0, 256, (3, 40, 50), dtype=np.uint8)


@pytest.mark.parametrize("bad", [
    np.zeros((2, 8, 8), np.float32),                     # refused before anything is written
    "fails-at-1",                                        # refused once the write has begun
])
def test_a_failed_write_leaves_the_destination_as_it_was(tmp_path, volume, bad):
    pairreg.write_ome_zarr(tmp_path / "v.zarr", volume)
    if isinstance(bad, str):
        bad = FailsAt(volume[::-1], 1)
    with pytest.raises(ValueError):
        pairreg.write_ome_zarr(tmp_path / "v.zarr", bad)
    assert np.array_equal(written(tmp_path / "v.zarr"), volume)
    with pytest.raises(ValueError):
        pairreg.write_ome_zarr(tmp_path / "new.zarr", FailsAt(volume, 2))
    assert sorted(os.listdir(tmp_path)) == ["v.zarr"]  # no group of empty arrays, no leftovers


def test_a_folder_pairreg_did_not_write_is_replaced_only_when_asked(tmp_path, volume):
    (tmp_path / "mydata").mkdir()
    (tmp_path / "mydata" / "precious.txt").write_text("keep")
    with pytest.raises(FileExistsError, match="overwrite=True"):
        pairreg.write_ome_zarr(tmp_path / "mydata", volume)
    assert (tmp_path / "mydata" / "precious.txt").read_text() == "keep"
    pairreg.write_ome_zarr(tmp_path / "mydata", volume, overwrite=True)
    assert np.array_equal(written(tmp_path / "mydata"), volume)
    # Its own volume it replaces unasked.
    pairreg.write_ome_zarr(tmp_path / "mydata", volume[:1])
    assert np.array_equal(written(tmp_path / "mydata"), volume[:1])


def identity_stack(sections):
    """A solved stack of sections already in one frame, the maps the identity."""
    shape = sections.shape[1:]
    return pairreg.StackResult([pairreg.Map.identity(shape)] * len(sections), [], shape)


@pytest.mark.parametrize("source", ["zarr", "memmap"])
def test_a_volume_is_never_written_over_its_own_source(tmp_path, volume, source):
    if source == "zarr":
        pairreg.write_ome_zarr(tmp_path / "in.zarr", volume)
        sections = zarr.open_group(str(tmp_path / "in.zarr"), mode="r")["0"]
    else:
        (tmp_path / "in.zarr").mkdir()
        sections = np.memmap(tmp_path / "in.zarr" / "v.raw", np.uint8, "w+", shape=volume.shape)
        sections[:] = volume
    result = identity_stack(volume)
    for call in (lambda: pairreg.render_stack(sections, result, tmp_path / "in.zarr"),
                 lambda: pairreg.write_ome_zarr(tmp_path / "in.zarr", sections, overwrite=True)):
        with pytest.raises(ValueError, match="lies within the data"):
            call()
        assert np.array_equal(np.asarray(sections), volume)


def test_render_stack_to_ome_zarr_keeps_the_range_and_the_render_scale(tmp_path, volume):
    deep = volume.astype(np.uint16) * 100 + 500
    result = identity_stack(deep)
    shape = (len(deep),) + result.frame_shape_at(1)
    expected = pairreg.render_stack(deep, result, np.zeros(shape, np.uint8), scale=1,
                                    range=(500, 20000))
    pairreg.render_stack(deep, result, tmp_path / "v.zarr", scale=1, range=(500, 20000))
    assert np.array_equal(written(tmp_path / "v.zarr"), expected)
    pairreg.write_ome_zarr(tmp_path / "w.zarr", result, sections=deep, scale=1,
                           range=(500, 20000), voxel_size=(50.0, 4.0, 4.0))
    group = zarr.open_group(str(tmp_path / "w.zarr"), mode="r")
    (multiscales,) = group.attrs["multiscales"]
    scales = [d["coordinateTransformations"][0]["scale"] for d in multiscales["datasets"]]
    assert scales[0] == [50.0, 8.0, 8.0]
    assert np.array_equal(group["0"][:], expected)


def test_16_bit_sections_make_a_16_bit_volume_that_keeps_its_voxel_size(tmp_path):
    """As pairreg_stack --volume writes one: <u2 at every level, the sections' own values."""
    deep = np.random.default_rng(4).integers(300, 64000, (2, 600, 300), dtype=np.uint16)
    result = identity_stack(deep)
    shape = (len(deep),) + result.frame_shape_at(1)
    expected = pairreg.render_stack(deep, result, np.zeros(shape, np.uint16), scale=1)
    pairreg.render_stack(deep, result, tmp_path / "v.zarr", scale=1, voxel_size=(45, 4, 5),
                         unit="nm")
    pairreg.write_ome_zarr(tmp_path / "w.zarr", deep, voxel_size=(45, 4, 5), unit="nm")
    for path, level0, size in (("v.zarr", expected, [45.0, 8.0, 10.0]),
                               ("w.zarr", deep, [45.0, 4.0, 5.0])):
        group = zarr.open_group(str(tmp_path / path), mode="r")
        assert all(group[str(k)].dtype == np.dtype("<u2") for k in range(2)), path
        assert np.array_equal(group["0"][:], level0), path
        assert group["1"][0, 0, 0] == pairreg.omezarr.halve(level0[0])[0, 0] > 255, path
        assert scales_of(multiscale_of(tmp_path / path))[0] == size, path
    models = pytest.importorskip("ome_zarr_models.v04.image",
                                 reason="ome-zarr-models (the test extra) is not installed")
    image = models.Image.from_zarr(zarr.open_group(str(tmp_path / "v.zarr"), mode="r"))
    (multiscale,) = image.ome_attributes.multiscales
    assert list(multiscale.datasets[0].coordinateTransformations[0].scale) == [45.0, 8.0, 10.0]
    assert [a.unit for a in multiscale.axes] == ["nanometer"] * 3


# OME-NGFF 0.4's names of length units (of the UCUM's), of which the axes' unit must be one.
NGFF_LENGTH_UNITS = {
    "angstrom", "attometer", "centimeter", "decimeter", "exameter", "femtometer", "foot",
    "gigameter", "hectometer", "inch", "kilometer", "megameter", "meter", "micrometer", "mile",
    "millimeter", "nanometer", "parsec", "petameter", "picometer", "terameter", "yard",
    "yoctometer", "yottameter", "zeptometer", "zettameter"}


def multiscale_of(path):
    (multiscales,) = zarr.open_group(str(path), mode="r").attrs["multiscales"]
    return multiscales


def scales_of(multiscales):
    return [d["coordinateTransformations"][0]["scale"] for d in multiscales["datasets"]]


@pytest.mark.parametrize("spelling, unit", [
    ("nm", "nanometer"), ("nanometer", "nanometer"), ("um", "micrometer"),
    ("\u00b5m", "micrometer"), ("micron", "micrometer"), ("mm", "millimeter"),
    ("\u00c5", "angstrom"),
])
def test_the_voxel_size_scales_every_level_in_the_unit_named(tmp_path, spelling, unit):
    volume = np.zeros((2, 600, 300), np.uint8)
    pairreg.write_ome_zarr(tmp_path / "v.zarr", volume, voxel_size=(50, 4, 5), unit=spelling)
    multiscales = multiscale_of(tmp_path / "v.zarr")
    assert multiscales["axes"] == [{"name": a, "type": "space", "unit": unit} for a in "zyx"]
    assert unit in NGFF_LENGTH_UNITS
    # The pyramid halves y and x down to 256 pixels: 600, 300, 150.
    assert scales_of(multiscales) == [[50.0, 4.0, 5.0], [50.0, 8.0, 10.0], [50.0, 16.0, 20.0]]


def test_render_stack_tells_the_rendered_voxels_size(tmp_path, volume):
    result = identity_stack(volume)
    pairreg.render_stack(volume, result, tmp_path / "v.zarr", scale=1, voxel_size=(45, 4, 5),
                         unit="nm")
    multiscales = multiscale_of(tmp_path / "v.zarr")
    assert {a["unit"] for a in multiscales["axes"]} == {"nanometer"}
    assert scales_of(multiscales)[0] == [45.0, 8.0, 10.0]
    with pytest.raises(ValueError, match="only to a .zarr path"):
        pairreg.render_stack(volume, result, np.zeros((3, 20, 25), np.uint8), scale=1,
                             voxel_size=(45, 4, 5))


def test_the_metadata_is_valid_ome_ngff(tmp_path):
    models = pytest.importorskip("ome_zarr_models.v04.image",
                                 reason="ome-zarr-models (the test extra) is not installed")
    pairreg.write_ome_zarr(tmp_path / "v.zarr", np.zeros((2, 600, 300), np.uint8),
                           voxel_size=(45, 4, 5), unit="um")
    image = models.Image.from_zarr(zarr.open_group(str(tmp_path / "v.zarr"), mode="r"))
    (multiscale,) = image.ome_attributes.multiscales
    assert [a.unit for a in multiscale.axes] == ["micrometer"] * 3
    assert [list(d.coordinateTransformations[0].scale) for d in multiscale.datasets] == [
        [45.0, 4.0, 5.0], [45.0, 8.0, 10.0], [45.0, 16.0, 20.0]]


@pytest.mark.parametrize("options, message", [
    ({"voxel_size": (0, 1, 1)}, "voxel_size must be three positive numbers"),
    ({"voxel_size": (1, 1)}, "voxel_size must be three positive numbers"),
    ({"voxel_size": (1, float("nan"), 1)}, "voxel_size must be three positive numbers"),
    ({"voxel_size": "111"}, "voxel_size must be three positive numbers"),
    ({"unit": "furlong"}, "unit must be a length unit .*nanometer.*not 'furlong'"),
    ({"unit": 3}, "unit must be a length unit"),
])
def test_a_voxel_size_that_is_none_is_refused_before_anything_is_written(tmp_path, volume,
                                                                         options, message):
    with pytest.raises(ValueError, match=message):
        pairreg.write_ome_zarr(tmp_path / "v.zarr", volume, **options)
    assert os.listdir(tmp_path) == []
