"""Bad input raises with the tools' message, and the process goes on."""

import numpy as np
import pytest

import pairreg


def nan_map(pair):
    start = pairreg.Map.identity(pair.moving.shape)
    start.nodes[1, 1, 0] = np.nan
    return start


@pytest.mark.parametrize("call, message", [
    (lambda p: pairreg.align(p.moving.astype(np.float32), p.reference), "uint8 or uint16"),
    (lambda p: pairreg.align(np.stack([p.moving] * 2), p.reference), "2-D"),
    (lambda p: pairreg.align(p.moving[:, :128], p.reference, search="exact"), "square"),
    (lambda p: pairreg.align(p.moving, p.reference, nan_map(p)), "not a finite number"),
    (lambda p: pairreg.align(p.moving[:40], p.reference), "each side must be from 64"),
    (lambda p: pairreg.align(p.moving, p.reference, mask_moving=p.moving[:, :100]), "pixels but"),
    (lambda p: pairreg.align(p.moving, p.reference, scale=3), "at least 64"),
    (lambda p: pairreg.align(np.full((128, 128), 9, np.uint16), p.reference), "value"),
    (lambda p: pairreg.align(p.moving, p.reference, search="fast"), "unknown search"),
    (lambda p: pairreg.warp(p.moving, p.truth, (0, 5)), "at least 1 x 1"),
    (lambda p: pairreg.write_image("x.pgm", p.moving.astype(np.uint16)), "uint8"),
])
def test_bad_input_raises_value_error(easy_pair, call, message):
    with pytest.raises(ValueError, match=message):
        call(easy_pair)


def test_files_raise_os_error(tmp_path, easy_pair):
    with pytest.raises(OSError, match="cannot read image"):
        pairreg.read_image(tmp_path / "absent.tif")
    with pytest.raises(OSError, match="cannot write image"):
        pairreg.write_image(tmp_path / "absent" / "x.pgm", easy_pair.moving)


def test_the_process_goes_on_after_errors(easy_pair):
    with pytest.raises(ValueError):
        pairreg.align(easy_pair.moving, easy_pair.reference, nan_map(easy_pair))
    assert pairreg.align(easy_pair.moving, easy_pair.reference, scale=1).level == 5
