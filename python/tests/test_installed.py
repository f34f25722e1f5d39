"""The tests run against the package pip installed, not the source tree."""

import os
import sys

import pytest

import pairreg


def test_the_package_comes_from_the_venv():
    if not os.environ.get("PAIRREG_INSTALLED"):
        pytest.skip("PAIRREG_INSTALLED is not set (scripts/check installs into a fresh venv)")
    assert os.path.realpath(pairreg.__file__).startswith(os.path.realpath(sys.prefix))
    assert os.path.realpath(pairreg._core.__file__).startswith(os.path.realpath(sys.prefix))
