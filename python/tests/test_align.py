"""align gives pairalign's map, bit for bit, for the same arrays, files and seed."""

import numpy as np
import pytest

import pairreg
from conftest import program, run, write_pgm16


def deepen(image: np.ndarray) -> np.ndarray:
    """16-bit samples whose stretch is not the identity: offset and scaled, one hot pixel."""
    deep = image.astype(np.uint16) * 40 + 3000
    deep[0, 0] = 65000
    return deep


@pytest.mark.parametrize("search, depth, masked, scale", [
    ("refined", 8, True, 0),
    ("refined", 16, False, 1),
    ("exact", 8, False, 0),
])
def test_align_equals_pairalign(tmp_path, folded_pair, easy_pair, search, depth, masked, scale):
    pairalign = program("PAIRREG_PAIRALIGN")
    pair = folded_pair if masked else easy_pair
    moving, reference = pair.moving, pair.reference
    if depth == 16:
        moving, reference = deepen(moving), deepen(reference)
        write_pgm16(tmp_path / "image.pgm", moving)
        write_pgm16(tmp_path / "reference.pgm", reference)
    else:
        pairreg.write_image(tmp_path / "image.pgm", moving)
        pairreg.write_image(tmp_path / "reference.pgm", reference)
    initial = pairreg.Map.identity(moving.shape)
    initial.nodes += np.float32(0.05)  # a start that is not where the search would begin anyway
    initial.write(tmp_path / "initial.map")
    options = ["--search", search, "--scale", scale]
    if masked:
        pairreg.write_image(tmp_path / "mask.pgm", pair.mask)
        options += ["--mask-image", tmp_path / "mask.pgm"]
    run(pairalign, *options, tmp_path / "image.pgm", tmp_path / "reference.pgm",
        tmp_path / "initial.map", tmp_path / "out.map")

    found = pairreg.align(moving, reference, initial, search=search, scale=scale,
                          mask_moving=pair.mask if masked else None,
                          seed=pairreg.pair_seed("image.pgm", "reference.pgm"), threads=2)
    expected = pairreg.Map.read(tmp_path / "out.map")
    assert (found.level, found.offset) == (expected.level, expected.offset)
    assert found.nodes.tobytes() == expected.nodes.tobytes()


def test_align_finds_the_true_map(easy_pair):
    found = pairreg.align(easy_pair.moving, easy_pair.reference, threads=1)
    points = np.mgrid[32:224:16, 32:224:16].reshape(2, -1).T.astype(float)
    error = np.hypot(*(found(points) - easy_pair.truth(points)).T)
    # The identity start is up to 20 pixels off.
    assert np.sqrt(np.mean(error**2)) < 0.6 and error.max() < 2.0


def test_the_seed_is_pairaligns():
    # Folders do not count, and the two names are kept apart.
    assert pairreg.pair_seed("a/b/s1.tif", "s0.tif") == pairreg.pair_seed("s1.tif", "x/s0.tif")
    assert pairreg.pair_seed("a", "bc") != pairreg.pair_seed("ab", "c")
    assert 0 <= pairreg.pair_seed("a", "b") < 2**48


def test_a_standing_strip_equals_pairalign_and_its_map_covers_the_strip(tmp_path):
    """A strip far from square registers on its own rectangle in both, and its map reads back over it."""
    pairalign = program("PAIRREG_PAIRALIGN")
    pair = pairreg.demo_pair(1152, 5)
    moving = np.ascontiguousarray(pair.moving[:1100, :256])
    reference = np.ascontiguousarray(pair.reference[:1100, :256])
    pairreg.write_image(tmp_path / "image.pgm", moving)
    pairreg.write_image(tmp_path / "reference.pgm", reference)
    initial = pairreg.Map.identity(moving.shape)
    initial.write(tmp_path / "initial.map")
    run(pairalign, tmp_path / "image.pgm", tmp_path / "reference.pgm", tmp_path / "initial.map",
        tmp_path / "out.map")

    found = pairreg.align(moving, reference, initial,
                          seed=pairreg.pair_seed("image.pgm", "reference.pgm"), threads=2)
    expected = pairreg.Map.read(tmp_path / "out.map")
    assert (found.level, found.offset) == (expected.level, expected.offset) == (5, (0, 0))
    assert found.nodes.tobytes() == expected.nodes.tobytes()
    # A node every 32 pixels over the strip, up to its far edges.
    assert expected.nodes.shape == (1100 // 32 + 2, 256 // 32 + 1, 2)
    points = np.mgrid[32:1088:16, 32:240:16].reshape(2, -1).T[:, ::-1].astype(float)
    error = np.hypot(*(expected(points) - pair.truth(points)).T)
    assert np.sqrt(np.mean(error**2)) < 0.6 and error.max() < 2.0
    # Warped into its reference's frame, the strip lies over it.
    warped = pairreg.warp(moving, expected, reference.shape).astype(float)
    inner = (slice(24, -24), slice(24, -24))
    before = np.corrcoef(moving[inner].ravel(), reference[inner].ravel())[0, 1]
    after = np.corrcoef(warped[inner].ravel(), reference[inner].ravel())[0, 1]
    assert after > 0.6 and after > before + 0.3
