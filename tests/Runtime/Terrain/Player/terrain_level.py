"""The terrain level's assets, shared by the build (which writes them before
the data writer reads them) and by the check (which recomputes the surface):
two 257 x 257 tiles side by side along x, cut from one height function so
that their shared edge agrees; two surface layers of one colour each, the west
tile all layer 0 and the east one an even blend; the level's camera and sun.

usage: terrain_level.py FOLDER  (writes the raw heights and the PNG files)
"""
import math
import os
import struct
import sys
import zlib

import numpy as np

SIDE = 257
TILE = 128.0  # metres along x and z
HEIGHT = 40.0  # the height scale
MAX_HEIGHT = 32766
STEP = TILE / (SIDE - 1)
TILES = {"West": 0.0, "East": TILE}  # x of each tile's corner
LAYERS = [(170, 130, 80), (60, 140, 50)]
CONTROLS = {"West": (255, 0, 0, 0), "East": (128, 127, 0, 0)}
ALPHAMAP = 16
AMBIENT = 0.25
SUN = 0.6  # the sun's colour (grey) times its intensity
SUN_PITCH = 50.0  # degrees about x: it shines down and along +z
CAMERA = (128.0, 45.0, -30.0)
CAMERA_PITCH = 20.0
FOV = 60.0
SKY = (77, 128, 204)


def world_heights():
    """Heights in metres over the whole level, h[z, x], one sample every STEP."""
    x = np.arange(2 * SIDE - 1) * STEP
    z = np.arange(SIDE) * STEP
    X, Z = np.meshgrid(x, z)
    h = (14.0 + 8.0 * np.sin(X / 30.0) * np.cos(Z / 25.0) + 10.0 * np.exp(-((X - 150.0) ** 2 + (Z - 70.0) ** 2) / 900.0)
         + 3.0 * np.sin(Z / 11.0 + X / 40.0))
    return np.clip(np.rint(h / HEIGHT * MAX_HEIGHT), 0, MAX_HEIGHT).astype("<i2")


def tile_heights(name):
    first = int(round(TILES[name] / STEP))
    return world_heights()[:, first:first + SIDE]


def png(path, width, height, rgba):
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_assets(folder):
    os.makedirs(folder, exist_ok=True)
    for name in TILES:
        tile_heights(name).tofile(os.path.join(folder, name + ".raw"))
        png(os.path.join(folder, name + "Control.png"), ALPHAMAP, ALPHAMAP, CONTROLS[name])
    for i, colour in enumerate(LAYERS):
        png(os.path.join(folder, "Layer%d.png" % i), 4, 4, colour + (255,))


def rotation_x(degrees):
    """The quaternion (x, y, z, w) of a turn about x."""
    half = math.radians(degrees) / 2.0
    return (math.sin(half), 0.0, 0.0, math.cos(half))


if __name__ == "__main__":
    write_assets(sys.argv[1])
