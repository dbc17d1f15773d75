#!/usr/bin/env python3
"""The trees level in norva-player headless on both OpenGL ES devices, against
numpy's projection of the scene the level's script builds:

- every tree stands on the surface, the one where the plateau rose on top of it;
- near trees are meshes: at the projected centres of the trunk and the crown
  on the face turned to the camera the colour is the texture's times (ambient
  + sun x N.L) within 3 (the device's ambient: half the level's);
- far trees and the tree on the plateau are billboards: at the projected
  centre of the crown the colour is the crown's (by chromaticity, nearest of
  the scene's colours);
- the flower quad covers the pixels around its position by the placement
  oracle and not those just beside it;
- the plateau's top shows the lit ground where the flat terrain would leave
  the sky, and the flat ground shows the lit ground too.

Usage: test_trees_level.py PLAYER DATA SCRATCH
"""
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
import trees_level as level  # noqa: E402
from detail_oracle import XorShift128  # noqa: E402
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 320, 240
FRAMES = 30
COLOUR_TOLERANCE = 3
HEIGHT_TOLERANCE = 1e-3
MAX_HEIGHT = 32766
CLASSES = {"sky": level.SKY, "ground": level.GROUND, "trunk": level.TRUNK, "crown": level.CROWN, "flower": level.FLOWER}


def from_bits(text):
    return struct.unpack("<f", struct.pack("<I", int(text, 16)))[0]


def project(point):
    """The pixel (column, row from the top) a world point falls on."""
    pitch = math.radians(level.CAMERA_PITCH)
    d = np.array(point, dtype=np.float64) - np.array(level.CAMERA)
    forward = np.array([0.0, -math.sin(pitch), math.cos(pitch)])
    up = np.array([0.0, math.cos(pitch), math.sin(pitch)])
    tan_half = math.tan(math.radians(level.FOV / 2.0))
    x = d[0] / (d @ forward) / (tan_half * WIDTH / HEIGHT)
    y = (d @ up) / (d @ forward) / tan_half
    return int((x + 1.0) / 2.0 * WIDTH), int((1.0 - y) / 2.0 * HEIGHT)


def lit(albedo, normal):
    pitch = math.radians(level.SUN_PITCH)
    to_sun = np.array([0.0, math.sin(pitch), -math.cos(pitch)])
    light = 0.5 * level.AMBIENT + level.SUN * max(0.0, float(np.array(normal) @ to_sun))
    return np.array(albedo, dtype=np.float64) * light


def colour_class(pixel):
    """The scene colour of the nearest chromaticity: shading scales a colour, it keeps its hue."""
    def chroma(c):
        c = np.array(c, dtype=np.float64)
        return c / max(c.sum(), 1.0)
    return min(CLASSES, key=lambda name: np.abs(chroma(pixel) - chroma(CLASSES[name])).sum())


def plateau_height():
    return np.rint(level.PLATEAU_HEIGHT * MAX_HEIGHT) / MAX_HEIGHT * level.SIZE[1]


def on_plateau(x, z):
    z0, z1, x0, x1 = level.PLATEAU
    return x0 * level.STEP <= x <= (x1 - 1) * level.STEP and z0 * level.STEP <= z <= (z1 - 1) * level.STEP


def flower_position():
    """Where the detail builder puts the cell's one flower (32-bit floats, as it works)."""
    f = np.float32
    cells = level.DETAIL_PATCH
    patches = level.DETAIL_RESOLUTION // cells
    c, r = level.DETAIL_CELL[0] % cells, level.DETAIL_CELL[1] % cells
    px, py = level.DETAIL_CELL[0] // cells, level.DETAIL_CELL[1] // cells
    rng = XorShift128((patches * px + py) * 1013 + r * cells + c)
    resolution = f(level.DETAIL_RESOLUTION)
    u = f(px) / f(patches) + f(c) / resolution + rng.unit() / resolution
    v = f(py) / f(patches) + f(r) / resolution + rng.unit() / resolution
    return float(u) * level.SIZE[0], float(v) * level.SIZE[2]


def check_trees(lines):
    reports = [line.split()[2:5] for line in lines if line.startswith("TreesLevel: tree ")]
    planted = level.NEAR_TREES + level.FAR_TREES + [level.PLATEAU_TREE]
    if len(reports) != len(planted):
        fail("expected %d tree reports:\n%s" % (len(planted), "\n".join(lines)))
    for (x, z), words in zip(planted, reports):
        got = [from_bits(w) for w in words]
        ground = plateau_height() if on_plateau(x, z) else 0.0
        if max(abs(got[0] - x), abs(got[1] - ground), abs(got[2] - z)) > HEIGHT_TOLERANCE:
            fail("the tree planted at (%g, %g) stands at %s, expected (%g, %.5f, %g)" % (x, z, got, x, ground, z))


def expectations():
    """(what, pixel, expected colour or None, expected class or None)."""
    checks = []
    front = [0.0, 0.0, -1.0]
    for x, z in level.NEAR_TREES:
        face = z - level.TREE_WIDTH / 2.0
        # The visible upper half of the cube runs v 0.5 to 1: the bark texel's centre at 2 m, the leaves' at 6 m.
        checks.append(("near trunk at (%g, %g)" % (x, z), project((x, 2.0, face)), lit(level.TRUNK, front), "trunk"))
        checks.append(("near crown at (%g, %g)" % (x, z), project((x, 6.0, face)), lit(level.CROWN, front), "crown"))
    for x, z in level.FAR_TREES + [level.PLATEAU_TREE]:
        ground = plateau_height() if on_plateau(x, z) else 0.0
        checks.append(("billboard crown at (%g, %g)" % (x, z), project((x, ground + 6.0, z)), None, "crown"))
    x, z = flower_position()
    half = level.FLOWER_SIZE / 2.0
    for dx, y in ((0.0, 0.3), (0.0, 1.0), (0.0, 1.7), (-0.6, 1.0), (0.6, 1.0)):
        checks.append(("flower at %+.1f, %.1f m" % (dx, y), project((x + dx, y, z)), None, "flower"))
    for dx in (-half - 0.5, half + 0.5):
        checks.append(("beside the flower at %+.1f m" % dx, project((x + dx, 1.0, z)), None, "ground"))
    up = [0.0, 1.0, 0.0]
    # On the plateau's top: the same ray over flat ground runs off the far edge into the sky.
    top = (72.0, plateau_height(), 68.0)
    camera = np.array(level.CAMERA)
    reach = camera + (np.array(top) - camera) * (camera[1] / (camera[1] - top[1]))
    assert reach[2] > level.SIZE[2], "the plateau check would see flat ground without the plateau"
    checks.append(("plateau top", project(top), lit(level.GROUND, up), "ground"))
    checks.append(("flat ground", project((64.0, 0.0, 40.0)), lit(level.GROUND, up), "ground"))
    return checks


def check_image(rows, api, checks):
    image = np.array([list(r) for r in rows], dtype=np.float64).reshape(HEIGHT, WIDTH, 3)
    for what, (px, py), colour, kind in checks:
        pixel = image[py, px]
        if kind is not None and colour_class(pixel) != kind:
            fail("OpenGL ES %d: %s, pixel (%d, %d) is %s (%s), expected %s" %
                 (api, what, px, py, pixel.tolist(), colour_class(pixel), kind))
        if colour is not None and np.abs(pixel - colour).max() > COLOUR_TOLERANCE:
            fail("OpenGL ES %d: %s, pixel (%d, %d) is %s, expected %s" % (api, what, px, py, pixel.tolist(),
                                                                        np.round(colour, 1).tolist()))


def main(player, data, scratch):
    checks = expectations()
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "gles%d" % api), api, WIDTH, HEIGHT, frames=FRAMES)
        check_trees(lines)
        check_image(rows, api, checks)
        print("OpenGL ES %d: %d pixel checks and the trees' heights agree" % (api, len(checks)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
