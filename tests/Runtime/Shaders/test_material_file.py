"""Writes a material, its shader and a texture with norva-datawriter and reads
every field back with an independent reader of the serialized file and of the
material's and shader's binary forms (Python struct), written from the format's
description.

usage: test_material_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = None
SCRATCH = None
MATERIAL = 21
TEXTURE2D = 28
SHADER = 48

SHADER_TEXT = 'Shader "Test/Colored" { Properties { _Color ("Color", Color) = (1,1,1,1) } SubShader { Pass { } } }'

DESCRIPTION = r'''file mainData
object Texture2D Tex
m_Width = 2
m_Height = 2
m_CompleteImageSize = 16
m_TextureFormat = 4
m_ImageCount = 1
"image data" = [255,0,0,255, 0,255,0,255, 0,0,255,255, 255,255,255,255]
object Shader Colored
m_Script = "%s"
object Material Mat
m_Shader = Colored
m_ShaderKeywords = [KEY_A, "KEY B"]
m_CustomRenderQueue = 2450
m_SavedProperties = {
  m_TexEnvs = [{first = {name = _MainTex}, second = {m_Texture = Tex, m_Scale = [2, 3], m_Offset = [0.5, 0.25]}},
               {first = {name = _Detail}, second = {m_Texture = null, m_Scale = [1, 1], m_Offset = [0, 0]}}],
  m_Floats = [{first = {name = _Glossiness}, second = 0.75}, {first = {name = _Cutoff}, second = -1.5}],
  m_Colors = [{first = {name = _Color}, second = [0.5, 0.25, 0.125, 1]}]}
object Material Bare
''' % SHADER_TEXT.replace('"', '\\"')


def decode_material(data):
    r = ObjectBytes(data)
    material = {"name": r.string(), "shader": r.pptr()}
    material["keywords"] = [r.string() for _ in range(r.i32())]
    material["queue"] = r.i32()
    tex_envs = {}
    for _ in range(r.i32()):
        name = r.string()
        texture = r.pptr()
        scale = (r.f32(), r.f32())
        offset = (r.f32(), r.f32())
        tex_envs[name] = {"texture": texture, "scale": scale, "offset": offset}
    material["tex_envs"] = tex_envs
    material["floats"] = {}
    for _ in range(r.i32()):
        name = r.string()
        material["floats"][name] = r.f32()
    material["colors"] = {}
    for _ in range(r.i32()):
        name = r.string()
        material["colors"][name] = tuple(r.f32() for _ in range(4))
    assert r.at_end(), "material bytes left over"
    return material


def decode_shader(data):
    r = ObjectBytes(data)
    shader = {"name": r.string(), "script": r.string(), "path": r.string()}
    shader["dependencies"] = [r.pptr() for _ in range(r.i32())]
    shader["baked"] = r.u8()
    r.align()
    assert r.at_end(), "shader bytes left over"
    return shader


class MaterialFileTest(unittest.TestCase):
    def test_every_field_of_a_material(self):
        folder = os.path.join(SCRATCH, "materials")
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        path = folder + ".txt"
        with open(path, "w") as f:
            f.write(DESCRIPTION)
        result = subprocess.run([TOOL, "--out", folder, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(folder, "mainData"), "rb") as f:
            parsed = read_serialized_file(f.read())
        objects = {o["path_id"]: o for o in parsed["objects"]}
        self.assertEqual([objects[i]["class_id"] for i in (1, 2, 3, 4)], [TEXTURE2D, SHADER, MATERIAL, MATERIAL])

        shader = decode_shader(objects[2]["data"])
        self.assertEqual(shader["name"], "Colored")
        self.assertEqual(shader["script"], SHADER_TEXT)
        self.assertEqual(shader["dependencies"], [])
        self.assertEqual(shader["baked"], 1)  # always written baked

        material = decode_material(objects[3]["data"])
        self.assertEqual(material["name"], "Mat")
        self.assertEqual(material["shader"], (0, 2))
        self.assertEqual(material["keywords"], ["KEY_A", "KEY B"])
        self.assertEqual(material["queue"], 2450)
        self.assertEqual(material["tex_envs"], {
            "_MainTex": {"texture": (0, 1), "scale": (2.0, 3.0), "offset": (0.5, 0.25)},
            "_Detail": {"texture": (0, 0), "scale": (1.0, 1.0), "offset": (0.0, 0.0)},
        })
        self.assertEqual(material["floats"], {"_Glossiness": 0.75, "_Cutoff": -1.5})
        self.assertEqual(material["colors"], {"_Color": (0.5, 0.25, 0.125, 1.0)})

        # A material described without fields: no shader, no keywords, queue -1,
        # three empty maps.
        bare = decode_material(objects[4]["data"])
        self.assertEqual(bare, {"name": "Bare", "shader": (0, 0), "keywords": [], "queue": -1, "tex_envs": {}, "floats": {},
                                "colors": {}})
        self.assertEqual(objects[4]["data"][-12:], struct.pack("<3i", 0, 0, 0))


if __name__ == "__main__":
    TOOL = sys.argv[1]
    SCRATCH = sys.argv[2]
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1])
