"""The stored forms of render textures, cube maps, volume and sparse textures,
lightmap settings and light probe groups: written by norva-datawriter, read back
with the independent serialized-file reader and decoded field by field from the
forms' descriptions.

usage: test_texture_files.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = None
SCRATCH = None

RENDER_TEXTURE = 84
CUBEMAP = 89
TEXTURE3D = 117
LIGHTMAP_SETTINGS = 157
SPARSE_TEXTURE = 171
LIGHT_PROBE_GROUP = 220

ASSETS = """file sharedassets0.assets
object Texture2D Face id 1
  m_Width = 2
  m_Height = 2
  m_CompleteImageSize = 16
  m_TextureFormat = 4
  m_ImageCount = 1
  "image data" = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]
object Texture2D Bounce id 2
object RenderTexture Target id 3
  m_Width = 128
  m_Height = 64
  m_AntiAliasing = 4
  m_DepthFormat = 1
  m_ColorFormat = 2
  m_MipMap = 1
  m_GenerateMips = 0
  m_SRGB = 1
  m_TextureSettings = {m_FilterMode = 0, m_Aniso = 3, m_MipBias = 0.5, m_WrapMode = 1}
object Cubemap Sky id 4
  m_Width = 1
  m_Height = 1
  m_CompleteImageSize = 4
  m_TextureFormat = 4
  m_ImageCount = 6
  m_TextureDimension = 4
  "image data" = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24]
  m_SourceTextures = [Face, null, Bounce, null, null, Face]
object Texture3D Volume id 5
  m_Width = 2
  m_Height = 2
  m_Depth = 2
  m_Format = 1
  m_DataSize = 8
  "image data" = [10, 20, 30, 40, 50, 60, 70, 80]
object SparseTexture Tiles id 6
  m_Width = 1000
  m_Height = 500
  m_MipCount = 3
  m_Format = 4
  m_ColorSpace = 1
"""

LEVEL = """file level0
object LightmapSettings id 1
  m_Lightmaps = [{m_Lightmap = sharedassets0.assets:Face, m_IndirectLightmap = sharedassets0.assets:Bounce},
                 {m_Lightmap = sharedassets0.assets:Bounce}]
  m_LightmapsMode = 2
  m_BakedColorSpace = 1
  m_UseDualLightmapsInForward = 1
gameobject Probes id 2
  m_IsActive = 1
component Transform id 3
component LightProbeGroup id 4
  m_Enabled = 0
"""


def run_tool(description, folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    with open(folder + ".txt", "w") as f:
        f.write(description)
    return subprocess.run([TOOL, "--out", folder, folder + ".txt"], capture_output=True, text=True)


def load(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return read_serialized_file(f.read())


def objects_by_path(parsed):
    return {o["path_id"]: o for o in parsed["objects"]}


def sampler(r):
    return (r.i32(), r.i32(), r.f32(), r.i32())


def blob(r):
    size = r.i32()
    data = r._take(size)
    r.align()
    return data


def texture2d_fields(r):
    fields = {"name": r.string(), "width": r.i32(), "height": r.i32(), "complete": r.i32(), "format": r.i32(),
              "mipmap": r.u8(), "readable": r.u8(), "read_allowed": r.u8()}
    r.align()
    fields.update({"images": r.i32(), "dimension": r.i32(), "sampler": sampler(r), "usage": r.i32(),
                   "color_space": r.i32(), "data": blob(r)})
    return fields


class TextureFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(SCRATCH, "textures")
        result = run_tool(ASSETS + LEVEL, cls.folder)
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)
        cls.assets = load(cls.folder, "sharedassets0.assets")
        cls.level = load(cls.folder, "level0")
        cls.asset_objects = objects_by_path(cls.assets)
        cls.level_objects = objects_by_path(cls.level)

    def asset(self, path_id, class_id):
        o = self.asset_objects[path_id]
        self.assertEqual(o["class_id"], class_id)
        return ObjectBytes(o["data"])

    def test_render_texture(self):
        r = self.asset(3, RENDER_TEXTURE)
        self.assertEqual(r.string(), "Target")
        self.assertEqual([r.i32() for _ in range(5)], [128, 64, 4, 1, 2])
        self.assertEqual([r.u8(), r.u8(), r.u8()], [1, 0, 1])
        r.align()
        self.assertEqual(sampler(r), (0, 3, 0.5, 1))
        self.assertTrue(r.at_end())

    def test_cubemap(self):
        r = self.asset(4, CUBEMAP)
        fields = texture2d_fields(r)
        self.assertEqual((fields["name"], fields["width"], fields["complete"], fields["images"], fields["dimension"]),
                         ("Sky", 1, 4, 6, 4))
        self.assertEqual(fields["data"], bytes(range(1, 25)))
        count = r.i32()
        sources = [r.pptr() for _ in range(count)]
        r.align()
        self.assertTrue(r.at_end())
        # References within the file: file ID 0 and the path ID.
        self.assertEqual(sources, [(0, 1), (0, 0), (0, 2), (0, 0), (0, 0), (0, 1)])

    def test_texture3d(self):
        r = self.asset(5, TEXTURE3D)
        self.assertEqual(r.string(), "Volume")
        self.assertEqual([r.i32(), r.i32(), r.i32(), r.u32()], [2, 2, 2, 1])
        self.assertEqual(r.u8(), 0)
        r.align()
        self.assertEqual(r.u32(), 8)
        sampler(r)
        self.assertEqual(blob(r), bytes([10, 20, 30, 40, 50, 60, 70, 80]))
        self.assertTrue(r.at_end())

    def test_sparse_texture(self):
        r = self.asset(6, SPARSE_TEXTURE)
        self.assertEqual(r.string(), "Tiles")
        self.assertEqual([r.i32(), r.i32(), r.i32(), r.u32(), r.i32()], [1000, 500, 3, 4, 1])
        self.assertEqual(sampler(r), (1, 1, 0.0, 0))
        self.assertTrue(r.at_end())

    def test_lightmap_settings(self):
        o = self.level_objects[1]
        self.assertEqual(o["class_id"], LIGHTMAP_SETTINGS)
        r = ObjectBytes(o["data"])
        self.assertEqual(r.pptr(), (0, 0))
        count = r.i32()
        lightmaps = [(r.pptr(), r.pptr()) for _ in range(count)]
        self.assertEqual([r.i32(), r.i32(), r.u8()], [2, 1, 1])
        r.align()
        self.assertTrue(r.at_end())
        # Both references name sharedassets0.assets, the level's first external file.
        self.assertEqual([e["path"] for e in self.level["externals"]], ["sharedassets0.assets"])
        self.assertEqual(lightmaps, [((1, 1), (1, 2)), ((1, 2), (0, 0))])

    def test_light_probe_group(self):
        o = self.level_objects[4]
        self.assertEqual(o["class_id"], LIGHT_PROBE_GROUP)
        r = ObjectBytes(o["data"])
        self.assertEqual(r.pptr(), (0, 2))
        self.assertEqual(r.u8(), 0)
        r.align()
        self.assertTrue(r.at_end())


class RefusedTextureData(unittest.TestCase):
    """The writer reads every object back: volume texels of the wrong size are refused."""

    def test_short_volume_data(self):
        result = run_tool("file sharedassets0.assets\nobject Texture3D Bad id 1\n  m_Width = 2\n  m_Height = 2\n"
                          "  m_Depth = 2\n  m_Format = 1\n  \"image data\" = [1, 2, 3, 4, 5, 6, 7]\n",
                          os.path.join(SCRATCH, "bad-volume"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("Texture3D 'Bad' has image data of 7 bytes, expected 8", result.stdout + result.stderr)
        self.assertFalse(os.path.exists(os.path.join(SCRATCH, "bad-volume", "sharedassets0.assets")))


if __name__ == "__main__":
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
