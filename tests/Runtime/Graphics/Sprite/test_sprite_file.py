"""Writes sprites with norva-datawriter's sprite statement and reads them back
with an independent reader of the serialized file and of the sprite's binary
form (Python struct), written from the format's description: fields in order,
the quad's exact values, and a tight mesh that covers the PIL-drawn image's
visible pixels.

usage: test_sprite_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = None
SCRATCH = None
SPRITE = 213
TEXTURE2D = 28


def draw_image():
    """A 64 x 48 RGBA image, bottom row first: a rotated blob and a bar."""
    image = Image.new("RGBA", (64, 48), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.polygon([(6, 10), (40, 4), (58, 30), (30, 44), (10, 34)], fill=(255, 128, 0, 255))
    draw.rectangle((44, 2, 60, 8), fill=(0, 0, 255, 90))
    image = image.transpose(Image.FLIP_TOP_BOTTOM)
    return image.width, image.height, image.tobytes()


def texture_description(name, width, height, pixels):
    lines = ["object Texture2D %s" % name, "m_Width = %d" % width, "m_Height = %d" % height,
             "m_CompleteImageSize = %d" % len(pixels), "m_TextureFormat = 4", "m_ImageCount = 1", "m_IsReadable = 1",
             '"image data" = [%s]' % ",".join(str(b) for b in pixels)]
    return "\n".join(lines) + "\n"


def run_tool(description, folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    path = folder + ".txt"
    with open(path, "w") as f:
        f.write(description)
    return subprocess.run([TOOL, "--out", folder, path], capture_output=True, text=True)


def decode_sprite(data):
    r = ObjectBytes(data)
    sprite = {"name": r.string()}
    sprite["rect"] = [r.f32() for _ in range(4)]
    sprite["offset"] = [r.f32() for _ in range(2)]
    sprite["border"] = [r.f32() for _ in range(4)]
    sprite["pixels_to_units"] = r.f32()
    sprite["extrude"] = r.u32()
    sprite["texture"] = r.pptr()
    sprite["vertices"] = [tuple(r.f32() for _ in range(3)) for _ in range(r.i32())]
    count = r.i32()
    sprite["indices"] = list(struct.unpack("<%dH" % count, r._take(2 * count)))
    r.align()
    sprite["texture_rect"] = [r.f32() for _ in range(4)]
    sprite["texture_rect_offset"] = [r.f32() for _ in range(2)]
    sprite["settings"] = r.u32()
    sprite["uv_transform"] = [r.f32() for _ in range(4)]
    r.align()
    assert r.at_end(), "sprite bytes left over"
    return sprite


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def inside(p, a, b, c, tolerance=1e-3):
    def edge(u, w):
        length = ((w[0] - u[0]) ** 2 + (w[1] - u[1]) ** 2) ** 0.5 or 1.0
        return ((w[0] - u[0]) * (p[1] - u[1]) - (w[1] - u[1]) * (p[0] - u[0])) / length
    d = [edge(a, b), edge(b, c), edge(c, a)]
    return all(x >= -tolerance for x in d) or all(x <= tolerance for x in d)


class SpriteFileTest(unittest.TestCase):
    def write(self, description, name):
        folder = os.path.join(SCRATCH, name)
        result = run_tool(description, folder)
        return folder, result

    def sprites(self, folder):
        with open(os.path.join(folder, "mainData"), "rb") as f:
            parsed = read_serialized_file(f.read())
        objects = {o["path_id"]: o for o in parsed["objects"]}
        return objects, {o["path_id"]: decode_sprite(o["data"]) for o in parsed["objects"] if o["class_id"] == SPRITE}

    def test_quad_and_tight_sprites(self):
        width, height, pixels = draw_image()
        description = "file mainData\n" + texture_description("Sheet", width, height, pixels)
        description += "sprite Quad texture Sheet rect 10 20 32 16 pivot 0.25 0.5 pixelsperunit 16 mesh full border 1 2 3 4\n"
        description += "sprite Blob texture Sheet rect 0 0 64 48 pixelsperunit 32 extrude 2\n"
        folder, result = self.write(description, "sprites")
        self.assertEqual(result.returncode, 0, result.stderr)
        objects, sprites = self.sprites(folder)
        self.assertEqual(objects[1]["class_id"], TEXTURE2D)
        quad, blob = sprites[2], sprites[3]

        # The quad: every value from the description by the format's formulas.
        self.assertEqual(quad["name"], "Quad")
        self.assertEqual(quad["rect"], [10, 20, 32, 16])
        self.assertEqual(quad["offset"], [32 * (0.25 - 0.5), 0])
        self.assertEqual(quad["border"], [1, 2, 3, 4])
        self.assertEqual(quad["pixels_to_units"], 16)
        self.assertEqual(quad["extrude"], 0)
        self.assertEqual(quad["texture"], (0, 1))
        ox = -8.0
        expected = [((-16 - ox) / 16, 8 / 16, 0), ((16 - ox) / 16, 8 / 16, 0), ((-16 - ox) / 16, -8 / 16, 0), ((16 - ox) / 16, -8 / 16, 0)]
        self.assertEqual(quad["vertices"], [tuple(f32(v) for v in vertex) for vertex in expected])
        self.assertEqual(quad["indices"], [0, 1, 2, 2, 1, 3])
        self.assertEqual(quad["texture_rect"], [10, 20, 32, 16])
        self.assertEqual(quad["texture_rect_offset"], [0, 0])
        self.assertEqual(quad["settings"], 0x80)
        self.assertEqual(quad["uv_transform"], [16, 16 + 10 + ox, 16, 0 + 8 + 20])

        # The tight mesh: triangles over every visible pixel, clockwise in sprite space.
        self.assertEqual(blob["settings"], 0xC0)
        self.assertEqual(blob["extrude"], 2)
        indices, vertices = blob["indices"], blob["vertices"]
        self.assertGreater(len(indices), 0)
        self.assertEqual(len(indices) % 3, 0)
        self.assertTrue(all(i < len(vertices) for i in indices))
        self.assertTrue(all(v[2] == 0 for v in vertices))
        tx, ty, tz, tw = blob["uv_transform"]
        in_pixels = [(tx * v[0] + ty, tz * v[1] + tw) for v in vertices]
        triangles = [(in_pixels[indices[i]], in_pixels[indices[i + 1]], in_pixels[indices[i + 2]]) for i in range(0, len(indices), 3)]
        for a, b, c in triangles:
            self.assertLessEqual((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0)
        for y in range(height):
            for x in range(width):
                if pixels[(y * width + x) * 4 + 3] > 0:
                    centre = (x + 0.5, y + 0.5)
                    self.assertTrue(any(inside(centre, *t) for t in triangles), centre)
        rect = blob["texture_rect"]
        # Inside the rectangle, up to the float rounding of x + width.
        self.assertTrue(0 <= rect[0] and rect[0] + rect[2] <= 64 + 1e-4 and 0 <= rect[1] and rect[1] + rect[3] <= 48 + 1e-4, rect)
        self.assertEqual(blob["texture_rect_offset"], rect[:2])

    def test_refusals(self):
        width, height, pixels = draw_image()
        texture = texture_description("Sheet", width, height, pixels)
        cases = [
            (texture + "sprite A texture Sheet rect 40 0 32 16\n", "reaches past its 64x48 texture"),
            (texture + "sprite A texture Sheet rect -1 0 32 16\n", "outside the texture"),
            (texture + "sprite A texture Sheet rect nan 0 32 16\n", "no finite number"),
            (texture + "sprite A texture Missing rect 0 0 32 16\n", "unknown object name 'Missing'"),
            ("sprite A texture Sheet rect 0 0 32 16\n" + texture, "described before it"),
            (texture + "sprite A texture Sheet\n", "usage: sprite"),
            (texture + "sprite A texture Sheet rect 0 0 8 8 pixelsperunit 0\n", "pixels per unit must be above 0"),
        ]
        for number, (body, message) in enumerate(cases):
            with self.subTest(message=message):
                folder, result = self.write("file mainData\n" + body, "refused%d" % number)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "mainData")))


if __name__ == "__main__":
    TOOL = sys.argv[1]
    SCRATCH = sys.argv[2]
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1])
