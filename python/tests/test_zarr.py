"""Volumes through OME-Zarr: the data, its pyramid and the metadata readers look for."""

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
