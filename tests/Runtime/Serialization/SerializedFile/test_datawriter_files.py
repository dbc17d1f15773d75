"""Runs norva-datawriter and reads what it wrote with the independent Python reader.

usage: test_datawriter_files.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = None
SCRATCH = None

SAMPLE_ASSET = 172
SAMPLE_IMAGE = 173
SAMPLE_MANAGER = 174


def asset(path_id, name, value, reference, references=()):
    lines = ["object %d SampleAsset" % path_id, 'string "%s"' % name, "int %d" % value,
             "float 2.25", "bool 1", "align", "pptr %s" % (reference or "null"),
             "count %d" % len(references)]
    lines += ["pptr %s" % r for r in references]
    lines.append('string "tail"')
    return "\n".join(lines) + "\n"


def run_tool(description, folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    desc = folder + ".txt"
    with open(desc, "w") as f:
        f.write(description)
    return subprocess.run([TOOL, "--out", folder, desc], capture_output=True, text=True)


def load(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return read_serialized_file(f.read())


def decode_asset(data):
    r = ObjectBytes(data)
    fields = {
        "name": r.string(),
        "value": r.i32(),
        "scale": r.f32(),
        "enabled": r.u8(),
    }
    r.align()
    fields["reference"] = r.pptr()
    fields["references"] = [r.pptr() for _ in range(r.i32())]
    fields["text"] = r.string()
    assert r.at_end(), "asset bytes left over"
    return fields


class DataWriterFilesTest(unittest.TestCase):
    def check_layout(self, parsed, data):
        self.assertEqual(parsed["file_size"], len(data))
        for obj in parsed["objects"]:
            # The binary alignment counts from the source's start: objects start on 4 bytes.
            self.assertEqual(obj["start"] % 4, 0)
        if parsed["version"] >= 9:
            self.assertGreaterEqual(parsed["data_offset"], 20 + parsed["metadata_size"])
        else:
            self.assertEqual(parsed["data_offset"], 0)

    def test_every_format_version(self):
        for version in (0, 2, 3, 4, 5, 6, 7, 8, 9):
            for endian in ("",):
                with self.subTest(version=version):
                    longids = " longids" if version >= 7 else ""
                    description = (
                        "file sharedassets0.assets version %d%s%s user \"made by test\"\n" % (version, endian, longids)
                        + asset(1, "one", 11, "level0 4", ["sharedassets0.assets 3", "mainData 1"])
                        + asset(3, "three", -3, "")
                        + "stripped 2\n"
                    )
                    folder = os.path.join(SCRATCH, "v%d" % version)
                    result = run_tool(description, folder)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    # Formats before 7 carry no engine version: the engine refuses their objects.
                    self.assertEqual("warning" in result.stderr, version < 7, result.stderr)
                    with open(os.path.join(folder, "sharedassets0.assets"), "rb") as f:
                        data = f.read()
                    parsed = read_serialized_file(data)
                    self.check_layout(parsed, data)
                    self.assertEqual(parsed["version"], version)
                    self.assertEqual(parsed["endianness"], 0)
                    self.assertEqual(parsed["type_trees"], 0)
                    if version >= 7:
                        self.assertEqual(parsed["engine_version"], "4.6.3f1")
                        self.assertTrue(parsed["long_ids"])
                    if version >= 8:
                        self.assertEqual(parsed["platform"], 9)
                    if version >= 5:
                        self.assertEqual(parsed["user_text"], "made by test")

                    objects = parsed["objects"]
                    self.assertEqual([o["path_id"] for o in objects], [1, 2, 3])
                    self.assertEqual([o["destroyed"] for o in objects], [0, 1, 0])
                    self.assertEqual(objects[0]["class_id"], SAMPLE_ASSET)
                    self.assertEqual(objects[0]["type_id"], SAMPLE_ASSET)

                    externals = [e["path"] for e in parsed["externals"]]
                    self.assertEqual(externals, ["level0", "mainData"])
                    for e in parsed["externals"]:
                        self.assertEqual(e["guid"], (0, 0, 0, 0))

                    one = decode_asset(objects[0]["data"])
                    self.assertEqual(one["name"], "one")
                    self.assertEqual(one["value"], 11)
                    self.assertEqual(one["scale"], 2.25)
                    self.assertEqual(one["enabled"], 1)
                    # File IDs: 0 is this file, i + 1 the external at position i.
                    self.assertEqual(one["reference"], (1, 4))
                    self.assertEqual(one["references"], [(0, 3), (2, 1)])
                    self.assertEqual(one["text"], "tail")
                    three = decode_asset(objects[2]["data"])
                    self.assertEqual(three["value"], -3)
                    self.assertEqual(three["reference"], (0, 0))

    def test_data_folder_with_resource_images(self):
        description = (
            "file mainData\nobject 1 SampleManager\nint 5\n"
            "file level0 version 9\n" + asset(1, "level", 1, "sharedassets0.assets 2")
            + "file sharedassets0.assets\n"
            "object 2 SampleImage\nstring img\nint 0\nimage resG 00112233445566\n"
            "object 3 SampleImage\nstring more\nint 0\nimage resG aabb\n"
            "object 4 SampleImage\nstring big\nint 2\nimage resS 0102\n"
        )
        folder = os.path.join(SCRATCH, "folder")
        result = run_tool(description, folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["level0", "mainData", "sharedassets0.assets", "sharedassets0.assets.resG",
                          "sharedassets0.assets.resS"])
        main = load(folder, "mainData")
        self.assertEqual(main["objects"][0]["class_id"], SAMPLE_MANAGER)
        self.assertEqual(struct.unpack("<i", main["objects"][0]["data"])[0], 5)

        shared = load(folder, "sharedassets0.assets")
        with open(os.path.join(folder, "sharedassets0.assets.resG"), "rb") as f:
            image = f.read()
        expected = {2: bytes.fromhex("00112233445566"), 3: bytes.fromhex("aabb")}
        for obj in shared["objects"][:2]:
            r = ObjectBytes(obj["data"])
            r.string()
            self.assertEqual(r.i32(), 0)
            size, offset = r.u32(), r.u32()
            self.assertTrue(r.at_end())
            self.assertEqual(image[offset:offset + size], expected[obj["path_id"]])

    def test_bad_descriptions_are_refused_with_the_line(self):
        sandbox = os.path.join(SCRATCH, "sandbox")
        manager = "object 1 SampleManager\nint 1\n"
        asset_head = "file a\nobject 1 SampleAsset\nstring x\nint 1\n"
        cases = [
            ("object 1 SampleAsset\n", "line 1", ""),
            ("file a\nobject 1 NoSuchClass\n", "line 2", ""),
            ("file a version 1\n", "line 1", ""),
            ("file a\nobject 1 SampleManager\nint 5\nint 6\n", "line 2", ""),
            ("file a\nobject 1 SampleManager\nint nine\n", "line 3", ""),
            ("file a version 6 longids\n", "line 1", ""),
            # Names that lead outside the output folder, for the file and its side files.
            ("file ../escape\n" + manager, "line 1", "outside the output folder"),
            ("file sub/../../escape\n" + manager, "line 1", "outside the output folder"),
            ("file %s/absolute\n" % sandbox + manager, "line 1", "outside the output folder"),
            ("file ok\nfile ../image\nobject 1 SampleImage\nstring i\nint 0\nimage resG 00\n", "line 2",
             "outside the output folder"),
            ("file link/escape\n" + manager, "line 1", "outside the output folder"),
            # No folder is made through the link either.
            ("file link/sub/escape\n" + manager, "line 1", "outside the output folder"),
            # Names equal under case folding would be one file.
            ("file level0\n" + manager + "file Level0\n", "line 4", "only in case"),
            ("", "line 1", "no file statement"),
            ("# a comment only\n\n", "line 3", "no file statement"),
            ("file a bigendian\n", "line 1", "bigendian"),
            (asset_head + "float 1e39\n", "line 5", "out of range"),
            (asset_head + "float 1e-50\n", "line 5", "out of range"),
            (asset_head + "double 1e400\n", "line 5", "out of range"),
            ("file a\nobject 1 SampleManager\nint 2147483648\n", "line 3", "not a valid int"),
            ("file a\nobject 1 SampleManager\nuint8 256\n", "line 3", "not a valid uint8"),
            ("fiel a\n", "line 1", "unknown statement 'fiel'"),
            ("file a\nwhat 1\n", "line 2", "unknown statement 'what'"),
        ]
        for description, where, why in cases:
            with self.subTest(description=description):
                if os.path.isdir(sandbox):
                    shutil.rmtree(sandbox)
                os.makedirs(os.path.join(sandbox, "outside"))
                os.makedirs(os.path.join(sandbox, "out"))
                os.symlink(os.path.join(sandbox, "outside"), os.path.join(sandbox, "out", "link"))
                with open(os.path.join(sandbox, "description.txt"), "w") as f:
                    f.write(description)
                result = subprocess.run([TOOL, "--out", "out", "description.txt"], cwd=sandbox,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(where + ":", result.stderr)
                self.assertIn(why, result.stderr)
                found = sorted(os.path.relpath(os.path.join(d, n), sandbox)
                               for d, dirs, names in os.walk(sandbox) for n in names)
                self.assertTrue(all(p.startswith("out/") or p == "description.txt" for p in found), found)
                self.assertEqual(os.listdir(os.path.join(sandbox, "outside")), [])

    def test_relative_output_folder_is_created_with_its_parents(self):
        sandbox = os.path.join(SCRATCH, "relative")
        if os.path.isdir(sandbox):
            shutil.rmtree(sandbox)
        os.makedirs(sandbox)
        with open(os.path.join(sandbox, "description.txt"), "w") as f:
            f.write("file sub/level0\nobject 1 SampleManager\nint 1\n")
        result = subprocess.run([TOOL, "--out", "new/data", "description.txt"], cwd=sandbox,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(sandbox, "new", "data", "sub", "level0")))

    def test_formats_the_engine_refuses_are_written_with_a_warning(self):
        for option, reason in (("version 9 platform 3", "target platform is 3"), ("version 5", "no engine version"),
                               ("engine 1.0.0", "engine version '1.0.0'")):
            with self.subTest(option=option):
                result = run_tool("file a %s\nobject 1 SampleManager\nint 1\n" % option,
                                  os.path.join(SCRATCH, "warned"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("warning: 'a' is written, but the engine will not read its objects", result.stderr)
                self.assertIn(reason, result.stderr)

    def test_help_describes_the_format(self):
        result = subprocess.run([TOOL, "--help"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        self.assertIn("object PATHID CLASS", result.stdout)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    SCRATCH = os.path.abspath(sys.argv[2])
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
