"""Writes terrain assets with norva-datawriter's terrain statement from raw int16
heights made with numpy, and reads them back with an independent reader of the
serialized file and of the asset's binary form (Python struct): the samples
stored column by column, the ranges of the samples each patch draws, the errors,
the size and scale; and files that are no square height map are refused.

usage: test_terrain_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = None
SCRATCH = None
TERRAIN_DATA = 156
MAX_HEIGHT = 32766


def run_tool(description, folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    path = folder + ".txt"
    with open(path, "w") as f:
        f.write(description)
    return subprocess.run([TOOL, "--out", folder, path], capture_output=True, text=True)


def hills(side):
    """Heights h[z, x]: two bumps over a ramp, as stored steps."""
    x, z = np.meshgrid(np.linspace(0, 1, side), np.linspace(0, 1, side))
    h = 0.2 + 0.3 * x + 0.4 * np.exp(-((x - 0.3) ** 2 + (z - 0.6) ** 2) / 0.02) + 0.1 * np.sin(6 * z)
    return np.clip(np.rint(h / h.max() * MAX_HEIGHT * 0.9), 0, MAX_HEIGHT).astype("<i2")


def skip_list(r, element_size):
    count = r.i32()
    r._take(count * element_size)


def decode_terrain(data):
    """TerrainData: name, splat database, detail database (empty here), heightmap."""
    r = ObjectBytes(data)
    terrain = {"name": r.string()}
    splats = r.i32()
    for _ in range(splats):
        r.pptr(), r.pptr()
        [r.f32() for _ in range(4)]
    terrain["alphamaps"] = [r.pptr() for _ in range(r.i32())]
    terrain["alphamap resolution"], terrain["basemap resolution"] = r.i32(), r.i32()
    # The detail database of a new asset: no patches, prototypes or trees.
    if r.i32() != 0 or r.i32() != 0:
        raise AssertionError("a new asset has no detail patches or prototypes")
    r.i32(), r.i32()  # patch count, samples per patch
    skip_list(r, 12)  # random rotations
    [r.f32() for _ in range(4 + 3)]  # grass tint, strength, amount, speed
    if r.i32() != 0 or r.i32() != 0:
        raise AssertionError("a new asset has no trees")
    r.u8()
    r.align()
    count = r.i32()
    terrain["heights"] = np.frombuffer(r._take(2 * count), dtype="<i2")
    r.align()
    count = r.i32()
    terrain["errors"] = np.frombuffer(r._take(4 * count), dtype="<f4")
    count = r.i32()
    terrain["ranges"] = np.frombuffer(r._take(4 * count), dtype="<f4").reshape(-1, 2)
    r.pptr()
    terrain["width"], terrain["height"], terrain["levels"] = r.i32(), r.i32(), r.i32()
    terrain["scale"] = [r.f32() for _ in range(3)]
    if not r.at_end():
        raise AssertionError("bytes after the heightmap")
    return terrain


def written_terrain(folder):
    with open(os.path.join(folder, "level0"), "rb") as f:
        parsed = read_serialized_file(f.read())
    objects = [o for o in parsed["objects"] if o["class_id"] == TERRAIN_DATA]
    return decode_terrain(objects[0]["data"])


class TerrainFileTest(unittest.TestCase):
    def write(self, heights, extra=""):
        raw = os.path.join(SCRATCH, "heights.raw")
        heights.tofile(raw)
        return run_tool("file level0\nterrain Hills heights %s\n%s" % (raw, extra), os.path.join(SCRATCH, "out"))

    def test_the_heights_and_their_patches_are_stored_as_the_heightmap_computes_them(self):
        for side, levels in ((33, 1), (257, 4)):
            with self.subTest(side=side):
                h = hills(side)
                result = self.write(h, "  m_Heightmap.m_Scale = [2, 60, 3]\n")
                self.assertEqual(result.returncode, 0, result.stderr)
                terrain = written_terrain(os.path.join(SCRATCH, "out"))
                self.assertEqual(terrain["name"], "Hills")
                self.assertEqual((terrain["width"], terrain["height"], terrain["levels"]), (side, side, levels))
                self.assertEqual(terrain["scale"], [2.0, 60.0, 3.0])
                # Stored column by column: sample (x, z) at z + x * side.
                np.testing.assert_array_equal(terrain["heights"], h.T.reshape(-1))
                patches = sum(4 ** (levels - level) for level in range(levels + 1))
                self.assertEqual(len(terrain["errors"]), patches)
                self.assertEqual(len(terrain["ranges"]), patches)
                # A patch's range is that of the 17 x 17 samples it draws: the root,
                # last, every (2 ** levels)-th; the first finest patch its corner.
                drawn = h[::2 ** levels, ::2 ** levels]
                self.assertEqual(drawn.shape, (17, 17))
                self.assertAlmostEqual(terrain["ranges"][-1][0], drawn.min() / MAX_HEIGHT, places=6)
                self.assertAlmostEqual(terrain["ranges"][-1][1], drawn.max() / MAX_HEIGHT, places=6)
                corner = h[:17, :17]
                self.assertAlmostEqual(terrain["ranges"][0][0], corner.min() / MAX_HEIGHT, places=6)
                self.assertAlmostEqual(terrain["ranges"][0][1], corner.max() / MAX_HEIGHT, places=6)
                # A finest patch's own samples are all drawn: no error; coarser ones err.
                self.assertEqual(terrain["errors"][0], 0.0)
                self.assertGreater(terrain["errors"][-1], 0.0)

    def test_files_that_are_no_square_height_map_are_refused(self):
        cases = [
            ("a side the heightmap does not take", np.zeros((40, 40), "<i2"), "no square of int16 heights"),
            ("no square", np.zeros(33 * 34, "<i2"), "no square of int16 heights"),
            ("a negative height", np.full((33, 33), -1, "<i2"), "height -1 of sample (0, 0) is outside 0 to 32766"),
            ("a height over the top", np.full((33, 33), 32767, "<i2"), "is outside 0 to 32766"),
        ]
        for what, heights, message in cases:
            with self.subTest(what):
                result = self.write(heights)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("line 2: terrain 'Hills'", result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(SCRATCH, "out")))
        result = run_tool("file level0\nterrain Hills heights %s\n" % os.path.join(SCRATCH, "none.raw"),
                          os.path.join(SCRATCH, "out"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("can not be read", result.stderr)
        result = run_tool("file level0\nterrain Hills\n", os.path.join(SCRATCH, "out"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("usage: terrain NAME heights PATH", result.stderr)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    SCRATCH = os.path.abspath(sys.argv[2])
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
