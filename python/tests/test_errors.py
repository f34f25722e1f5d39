"""Bad input raises with the tools' message, and the process goes on."""

import numpy as np
import pytest

import pairreg


def nan_map(pair):
    start = pairreg.Map.identity(pair.moving.shape)
    start.nodes[1, 1, 0] = np.nan
    return start


def far_map(pair):
    start = pairreg.Map.identity(pair.moving.shape)
    start.offset = (2**40, 0)
    return start


def huge_broadcast():
    """One pixel seen as 16384 x 16384: copying it whole would take 256 MiB."""
    return np.broadcast_to(np.full((1, 1), 7, np.uint8), (16384, 16384))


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
    (lambda p: pairreg.align(p.moving, p.reference, range=(1, 2, 3)), r"range needs two numbers"),
    (lambda p: pairreg.align(p.moving, p.reference, far_map(p)), "initial map does not reach"),
    (lambda p: pairreg.warp(p.moving, far_map(p)), "map does not reach"),
    (lambda p: pairreg.demo_pair(64, seed=-1), "seed"),
    (lambda p: pairreg.demo_stack(2, 64, seed=2**70), "seed"),
    (lambda p: pairreg.align_stack([p.moving, p.reference], neighbours=2**40), "neighbours"),
    (lambda p: pairreg.warp(huge_broadcast(), p.truth, (64, 64)), "the image: a view that repeats"),
    (lambda p: pairreg.align(p.moving, p.reference, mask_moving=huge_broadcast()),
     "the moving image's mask: a view that repeats"),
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


def read_only_views(image, tmp_path):
    """The same pixels as arrays the module only reads: a memmap opened read-only, a locked array,
    and a broadcast view (small enough to be copied)."""
    np.save(tmp_path / "image.npy", image)
    locked = image.copy()
    locked.setflags(write=False)
    return [np.load(tmp_path / "image.npy", mmap_mode="r"), locked,
            np.broadcast_to(image, (1,) + image.shape)[0]]


def test_read_only_arrays_are_taken_as_they_are(tmp_path, easy_pair):
    expected_map = pairreg.align(easy_pair.moving, easy_pair.reference, threads=2)
    expected_warp = pairreg.warp(easy_pair.moving, easy_pair.truth)
    stack = pairreg.StackResult([easy_pair.truth] * 2, [], easy_pair.moving.shape)
    expected_render = pairreg.render_stack([easy_pair.moving] * 2, stack,
                                           np.zeros((2, 256, 256), np.uint8))
    for view in read_only_views(easy_pair.moving, tmp_path):
        assert pairreg.align(view, easy_pair.reference, threads=2) == expected_map
        assert np.array_equal(pairreg.warp(view, easy_pair.truth), expected_warp)
        rendered = pairreg.render_stack([view] * 2, stack, np.zeros((2, 256, 256), np.uint8))
        assert np.array_equal(rendered, expected_render)
