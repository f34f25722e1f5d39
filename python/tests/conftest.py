"""Shared fixtures: small demo pairs, and the built programs the module must agree with."""

import os
import subprocess

import numpy as np
import pytest

import pairreg


def program(variable: str) -> str:
    """The program the test command names in `variable`; skips the test when it names none."""
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (scripts/check sets it to the built program)")
    return path


def run(*args) -> None:
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def write_pgm16(path, image: np.ndarray) -> None:
    with open(path, "wb") as out:
        out.write(b"P5\n%d %d\n65535\n" % (image.shape[1], image.shape[0]))
        out.write(image.astype(">u2").tobytes())


@pytest.fixture(scope="session")
def folded_pair():
    return pairreg.demo_pair(256, 3, fold=True)


@pytest.fixture(scope="session")
def easy_pair():
    return pairreg.demo_pair(256, 5, sections=False)
