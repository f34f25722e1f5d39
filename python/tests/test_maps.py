"""Maps through files, and points through maps."""

import numpy as np
import pytest

import pairreg


def test_map_survives_a_file(tmp_path):
    rng = np.random.default_rng(4)
    written = pairreg.Map(rng.normal(5, 3, (4, 6, 2)), level=5, offset=(-1, 2),
                          confidence=rng.random((4, 6)))
    written.write(tmp_path / "m.map", "s12.tif", "s11.tif")
    read = pairreg.Map.read(tmp_path / "m.map")
    assert read == written
    assert read.nodes.shape == (4, 6, 2) and read.nodes.dtype == np.float32
    assert (read.image_name, read.reference_name) == ("s12.tif", "s11.tif")


def test_points_follow_the_nodes():
    nodes = np.mgrid[0:3, 0:3][::-1].transpose(1, 2, 0).astype(np.float32)  # identity, level 4
    nodes[1, 1] += (0.5, -0.25)  # the centre node moves by (8, -4) pixels
    shifted = pairreg.Map(nodes, level=4)
    points = np.array([[16.0, 16.0], [8.0, 16.0], [0.0, 0.0], [40.0, 0.0]])
    expected = np.array([[24.0, 12.0], [12.0, 14.0], [0.0, 0.0], [40.0, 0.0]])
    assert np.allclose(shifted(points), expected)


@pytest.mark.parametrize("make, message", [
    (lambda p: pairreg.Map.read(p / "absent.map"), OSError),
    (lambda p: pairreg.Map(np.zeros((1, 1, 2)), 5).write(p / "tiny.map"), ValueError),
    (lambda p: pairreg.Map.identity((64, 64)).write(p / "no" / "such" / "x.map"), OSError),
    (lambda p: pairreg.Map(np.zeros((3, 3, 3)), 5), ValueError),
])
def test_bad_maps_raise(tmp_path, make, message):
    with pytest.raises(message):
        make(tmp_path)


def nan_node():
    grid = pairreg.Map.identity((64, 64))
    grid.nodes[1, 0, 1] = np.nan
    return grid


@pytest.mark.parametrize("call, message", [
    (lambda p: pairreg.Map(np.zeros((1, 1, 2)), 5).field((64, 64)),
     r"the map must have at least 2 x 2 nodes \(it has 1 x 1\)"),
    (lambda p: nan_node().write(p / "nan.map"), r"not a finite number \(node 0, 1\)"),
    (lambda p: pairreg.Map(np.zeros((2, 2, 2)), 5, offset=(0, -2**40))(np.zeros((1, 2))),
     "the map does not reach"),
])
def test_maps_are_checked_with_messages_that_name_them(tmp_path, call, message):
    with pytest.raises(ValueError, match=message):
        call(tmp_path)
    assert not (tmp_path / "nan.map").exists()
