"""The trees level's assets and geometry, shared by the build (which writes the
assets before the data writer reads them) and by the check (which projects the
scene): one flat 257 x 257 tile of 128 x 20 x 128 m, one grey surface layer,
a tree kind made of the unit cube with a bark-and-leaves texture, a flower
texture for the detail cell, the camera and the sun, and where the level's
script puts its trees, its plateau and its detail cell.

usage: trees_level.py FOLDER  (writes the raw heights and the PNG files)
"""
import os
import struct
import sys
import zlib

import numpy as np

SIDE = 257
SIZE = (128.0, 20.0, 128.0)
STEP = SIZE[0] / (SIDE - 1)
GROUND = (150, 150, 150)
ALPHAMAP = 16
AMBIENT = 0.25
SUN = 0.6  # the sun's colour (grey) times its intensity
SUN_PITCH = 50.0  # degrees about x: it shines down and along +z
CAMERA = (64.0, 6.0, -10.0)
CAMERA_PITCH = 8.0
FOV = 60.0
SKY = (77, 128, 204)

# The tree kind: the unit cube, its texture's rows from the top leaves, bark,
# bark, leaves, so that whichever way rows run the cube's upper half (the part
# above the ground) is bark below leaves.
TRUNK = (140, 90, 50)
CROWN = (40, 150, 40)
TREE_WIDTH = 4.0  # the trees' width scale
TREE_HEIGHT = 16.0  # and height scale: 8 m stand above the ground
# Trees (x, z) in metres: two near ones drawn as meshes, two far ones and one
# on the plateau as billboards.
NEAR_TREES = [(54.0, 16.0), (74.0, 20.0)]
FAR_TREES = [(46.0, 110.0), (30.0, 112.0)]
PLATEAU_TREE = (78.0, 70.0)

# The plateau: heightmap samples [z0, z1) x [x0, x1) raised to this fraction of
# the height scale (4 m).
PLATEAU = (120, 160, 136, 176)
PLATEAU_HEIGHT = 0.2

# The detail cell (x, z) of a 128 x 128 detail map in patches of 8, one
# flower (a camera-facing quad 2 x 2 m) in it.
DETAIL_RESOLUTION = 128
DETAIL_PATCH = 8
DETAIL_CELL = (64, 8)
FLOWER = (200, 60, 200)
FLOWER_SIZE = 2.0


def png(path, width, height, rows_rgba):
    """rows_rgba: one RGBA tuple per row, top first."""
    rows = b"".join(b"\0" + bytes(rows_rgba[y]) * width for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_assets(folder):
    os.makedirs(folder, exist_ok=True)
    np.zeros((SIDE, SIDE), dtype="<i2").tofile(os.path.join(folder, "Flat.raw"))
    png(os.path.join(folder, "Control.png"), ALPHAMAP, ALPHAMAP, [(255, 0, 0, 0)] * ALPHAMAP)
    png(os.path.join(folder, "Ground.png"), 4, 4, [GROUND + (255,)] * 4)
    crown, trunk = CROWN + (255,), TRUNK + (255,)
    png(os.path.join(folder, "Bark.png"), 4, 4, [crown, trunk, trunk, crown])
    png(os.path.join(folder, "Flower.png"), 4, 4, [(255, 255, 255, 255)] * 4)


if __name__ == "__main__":
    write_assets(sys.argv[1])
