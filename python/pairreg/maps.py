"""Map: a mesh of nodes saying where each point of the moving image lies in the reference."""

from __future__ import annotations

import os

import numpy as np

from . import _checks, _core

# As pairalign: a grid placed further than this many nodes from the image
# cannot be meant.
_OFFSET_LIMIT = 1000000


class Map:
    """A map grid, as pairalign writes it.

    Node (i, j) (row j, column i) stands at the moving image's full-resolution
    pixel position ((i + offset[0]) * 2**level, (j + offset[1]) * 2**level), and
    holds the reference position that point lies at, in units of 2**level
    pixels. Between nodes the map is bilinear; beyond the grid it continues the
    nearest edge cell linearly. Positions are continuous: pixel (x, y) covers
    [x, x + 1) x [y, y + 1), its centre at (x + 0.5, y + 0.5).

    Attributes:
        level: the map's level m; nodes lie every 2**m pixels.
        offset: (ox, oy), the grid's first node in node units.
        nodes: float32 array (h, w, 2) of reference positions (x, y) in units
            of 2**level pixels.
        confidence: float32 array (h, w); the engines hand out 1.0.
    """

    def __init__(self, nodes, level: int, offset: tuple[int, int] = (0, 0), confidence=None):
        """Make a map from its nodes.

        Args:
            nodes: array (h, w, 2) of reference positions in units of 2**level
                pixels (converted to float32); at least 2 x 2 nodes.
            level: nodes lie every 2**level pixels of the moving image (0 to 30).
            offset: (ox, oy), the first node's place in node units.
            confidence: array (h, w), or None for 1.0 everywhere.
        """
        nodes = np.array(nodes, dtype=np.float32)
        if nodes.ndim != 3 or nodes.shape[2] != 2:
            raise ValueError(f"a map's nodes must be an array (h, w, 2), not {nodes.shape}")
        self.nodes = nodes
        self.level = int(level)
        self.offset = (int(offset[0]), int(offset[1]))
        if confidence is None:
            confidence = np.ones(nodes.shape[:2], np.float32)
        self.confidence = np.array(confidence, dtype=np.float32).reshape(nodes.shape[:2])

    @property
    def spacing(self) -> int:
        """Pixels between neighbouring nodes: 2**level."""
        return 1 << self.level

    @classmethod
    def identity(cls, shape: tuple[int, int]) -> "Map":
        """The identity map pairreg_demo_pair writes for a pair of this size.

        Args:
            shape: (height, width) of the moving image; the map covers a
                square of the longer side, at level min(8, floor(log2 side)).
        """
        height, width = _checks.shape("shape", shape)
        return cls._from_core(_core.identity_map(max(height, width)))

    @classmethod
    def read(cls, path: str | os.PathLike) -> "Map":
        """Read a map file (pairalign's format). Raises OSError with the reason."""
        grid, image, reference = _core.read_map(os.fspath(path))
        found = cls._from_core(grid)
        found.image_name, found.reference_name = image, reference
        return found

    def write(self, path: str | os.PathLike, image_name: str = "image",
              reference_name: str = "reference") -> None:
        """Write the map file whole or not at all.

        Args:
            path: the file to write.
            image_name, reference_name: the names its header stores (no white
                space); pairreg_warp looks the reference up by its name.
        """
        grid = self._core_grid("the map")
        unfinite = np.argwhere(~np.isfinite(self.nodes).all(axis=2))
        if len(unfinite):
            j, i = unfinite[0]
            raise ValueError(f"the map has a node that is not a finite number (node {i}, {j})")
        _core.write_map(os.fspath(path), *grid, image_name, reference_name)

    def __call__(self, points) -> np.ndarray:
        """The reference positions of moving-image points.

        Args:
            points: array (n, 2) of (x, y) full-resolution pixel positions of
                the moving image.

        Returns:
            float64 array (n, 2) of (x, y) positions in the reference.
        """
        p = np.ascontiguousarray(np.asarray(points, dtype=np.float64))
        if p.ndim != 2 or p.shape[1] != 2:
            raise ValueError(f"points must be an array (n, 2), not {p.shape}")
        return _core.map_points(*self._core_grid("the map"), p)

    def field(self, shape: tuple[int, int], moving_shape: tuple[int, int] | None = None) -> np.ndarray:
        """The dense displacement field as ITK and B-spline tools define it.

        The field runs from the reference (fixed) image to the moving image,
        the inverse of the map's direction: for each reference pixel (x, y),
        field[y, x] = (dx, dy) such that the reference point (x + 0.5, y + 0.5)
        shows the moving image's point (x + 0.5 + dx, y + 0.5 + dy). That is
        the transform ITK's resampler (and elastix, SimpleITK) applies to
        fixed-image points, stored as an (H, W, 2) array of (x, y) components
        like SimpleITK.GetArrayFromImage of a displacement field. warp() samples
        the moving image at exactly these points. Reference pixels that no
        moving pixel reaches hold NaN.

        Args:
            shape: (height, width) of the reference image, the field's size.
            moving_shape: (height, width) of the moving image (default: shape).

        Returns:
            float32 array (height, width, 2).
        """
        height, width = _checks.shape("shape", shape)
        mh, mw = _checks.shape("moving_shape", moving_shape or shape)
        points = _core.inverse_points(*self._core_grid("the map"), mw, mh, width, height)
        ys, xs = np.mgrid[0:height, 0:width].astype(np.float32) + np.float32(0.5)
        points[..., 0] -= xs
        points[..., 1] -= ys
        return points

    def __repr__(self) -> str:
        h, w = self.nodes.shape[:2]
        return f"Map(level={self.level}, offset={self.offset}, {w} x {h} nodes)"

    def __eq__(self, other) -> bool:
        return (isinstance(other, Map) and self.level == other.level
                and self.offset == other.offset
                and np.array_equal(self.nodes, other.nodes)
                and np.array_equal(self.confidence, other.confidence))

    def _core_grid(self, name: str) -> tuple:
        """(level, offset x, offset y, nodes) as _core takes them, or a ValueError naming the map.

        The attributes may have been set to anything since the map was made.
        """
        nodes = self._core_nodes()
        height, width = nodes.shape[:2]
        if width < 2 or height < 2:
            raise ValueError(f"{name} must have at least 2 x 2 nodes (it has {width} x {height})")
        level, (ox, oy) = self.level, self.offset
        if not all(isinstance(v, (int, np.integer)) for v in (level, ox, oy)) or not (
                0 <= level <= 30 and max(abs(ox), abs(oy)) <= _OFFSET_LIMIT):
            raise ValueError(f"{name} does not reach the image (level {level}, offsets {ox}, {oy})")
        return int(level), int(ox), int(oy), nodes

    def _core_nodes(self) -> np.ndarray:
        if self.nodes.ndim != 3 or self.nodes.shape[2] != 2:
            raise ValueError(f"a map's nodes must be an array (h, w, 2), not {self.nodes.shape}")
        both = np.empty(self.nodes.shape[:2] + (3,), np.float32)
        both[..., :2] = self.nodes
        both[..., 2] = self.confidence
        return both

    @classmethod
    def _from_core(cls, grid) -> "Map":
        level, ox, oy, nodes = grid
        return cls(nodes[..., :2], level, (ox, oy), nodes[..., 2])
