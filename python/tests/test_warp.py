"""warp gives pairreg_warp's image; the field is the inverse of the map, pixel for pixel."""

import numpy as np
import pytest

import pairreg
from conftest import program, run, write_pgm16


@pytest.mark.parametrize("depth, shape", [(8, (256, 256)), (16, (200, 300))])
def test_warp_equals_pairreg_warp(tmp_path, easy_pair, depth, shape):
    pairreg_warp = program("PAIRREG_WARP")
    image = easy_pair.moving
    if depth == 16:
        image = image.astype(np.uint16) * 200 + 7
        write_pgm16(tmp_path / "image.pgm", image)
    else:
        pairreg.write_image(tmp_path / "image.pgm", image)
    easy_pair.truth.write(tmp_path / "truth.map")
    run(pairreg_warp, tmp_path / "image.pgm", tmp_path / "truth.map", tmp_path / "out.pgm",
        "--size", shape[1], shape[0])
    expected = pairreg.read_image(tmp_path / "out.pgm")
    warped = pairreg.warp(image, easy_pair.truth, shape)
    assert warped.shape == shape
    assert np.array_equal(warped, expected)


def test_field_runs_from_the_reference_to_the_moving_image(easy_pair):
    truth = easy_pair.truth
    field = truth.field((256, 256))
    ys, xs = np.mgrid[0:256:7, 0:256:7]
    reference = np.stack([xs + 0.5, ys + 0.5], axis=-1).reshape(-1, 2)
    moving = reference + field[ys, xs].reshape(-1, 2)
    reached = np.isfinite(moving).all(axis=1)
    assert reached.mean() > 0.8
    # The map sends each field point back to its reference pixel.
    assert np.abs(truth(moving[reached]) - reference[reached]).max() < 1e-3
    # And the field is what warp samples through: a ramp image warps to the ramp at those points.
    ramp = np.tile(np.arange(256, dtype=np.uint8), (256, 1))
    warped = pairreg.warp(ramp, truth).astype(float)
    inner = reached & (moving[:, 0] > 1) & (moving[:, 0] < 254)
    assert np.abs(warped[ys, xs].reshape(-1)[inner] - (moving[inner, 0] - 0.5)).max() <= 0.5 + 1e-3
