"""Script components' fields in norva-datawriter's readable description (--managed).

usage: test_script_fields.py NORVA_DATAWRITER MANAGED_DIR SCRATCH_FOLDER
MANAGED_DIR holds NorvaEngine.dll and DataWriterScripts.dll (the Kennel class).
"""
import os
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Runtime", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402

TOOL = MANAGED = SCRATCH = None
MONO_BEHAVIOUR = 114

# The kennel's game object, its script component (fields follow) and the script.
HEAD = """file level0
gameobject Yard
component Transform
gameobject Dog
component Transform
gameobject Kennel
component Transform
component MonoBehaviour Kennel/Kennel
  m_Script = Kennel.cs
"""
SCRIPT = """object MonoScript Kennel.cs
  m_Name = Kennel
  m_ClassName = Kennel
  m_AssemblyName = DataWriterScripts.dll
"""


def run_tool(name, description, managed=True):
    folder = os.path.join(SCRATCH, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = folder + ".txt"
    with open(path, "w") as f:
        f.write(description)
    args = [TOOL, "--out", folder] + (["--managed", MANAGED] if managed else []) + [path]
    return subprocess.run(args, capture_output=True, text=True), folder


def kennel_fields(folder):
    """The script fields of the level's one script component, as read from the file."""
    with open(os.path.join(folder, "level0"), "rb") as f:
        parsed = read_serialized_file(f.read())
    behaviour = [o for o in parsed["objects"] if o["class_id"] == MONO_BEHAVIOUR]
    r = ObjectBytes(behaviour[0]["data"])
    r.pptr()
    r.u8()
    r.align()
    r.pptr()
    r.string()
    ids = {}
    fields = {"dogs": r.i32(), "width": r.f32(), "label": r.string(), "door": [r.f32() for _ in range(3)]}
    fields["collar"] = (r.i32(), r.string())
    fields["bowls"] = [r.i32() for _ in range(r.i32())]
    fields["yard"] = r.pptr()
    fields["keeper"] = r.pptr()
    if not r.at_end():
        raise AssertionError("bytes after the kennel's fields")
    for o in parsed["objects"]:
        ids[o["path_id"]] = o["class_id"]
    return fields, ids


class ScriptFieldsTest(unittest.TestCase):
    def test_fields_are_written_over_the_class_defaults(self):
        body = HEAD + """  dogs = 3
  label = "big kennel"
  door = [1, 0, -2]
  collar = {tag = red}
  bowls = [4, 5,
           6]
  yard = Yard             # a game object stands for its transform
  keeper = Dog
""" + SCRIPT
        result, folder = run_tool("good", body)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        fields, classes = kennel_fields(folder)
        self.assertEqual(fields["dogs"], 3)
        self.assertEqual(fields["width"], 1.5)          # left out: the class's default
        self.assertEqual(fields["label"], "big kennel")
        self.assertEqual(fields["door"], [1.0, 0.0, -2.0])
        self.assertEqual(fields["collar"], (2, "red"))  # size keeps its default
        self.assertEqual(fields["bowls"], [4, 5, 6])
        # Yard is path 1 (its transform 2), Dog path 3.
        self.assertEqual(fields["yard"], (0, 2))
        self.assertEqual(classes[2], 4)
        self.assertEqual(fields["keeper"], (0, 3))

    def test_bad_script_fields_name_the_line(self):
        cases = [
            ("unknown field", "  dogs = 2\n  cats = 1\n", 11, "unknown field 'cats'"),
            ("private field", "  hidden = 1\n", 10, "unknown field 'hidden'"),
            ("wrong type", "  dogs = many\n", 10, "dogs"),
            ("number out of range", "  dogs = 5000000000\n", 10, "dogs"),
            ("nested field unknown", "  collar = {colour = red}\n", 10, "colour"),
            ("nested path unknown", "  collar.colour = red\n", 10, "colour"),
            ("array element of wrong type", "  bowls = [1, two]\n", 10, "two"),
            ("index out of range", "  bowls[0] = 1\n", 10, "out of range"),
            ("reference to an unknown object", "  yard = Garden\n", 10, "unknown object name 'Garden'"),
            ("reference of the wrong class", "  yard = Kennel.cs\n", 10, "wrong type"),
        ]
        for what, fields, line, message in cases:
            with self.subTest(what):
                result, folder = run_tool("bad", HEAD + fields + SCRIPT)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("line %d: " % line, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.listdir(folder), [])

    def test_a_script_class_that_is_not_in_the_assemblies(self):
        # The script asset itself is refused, on its own line, whether its
        # component sets fields or not: in play it would only be missing.
        cases = [
            ("class", "m_ClassName = Kennel", "m_ClassName = Doghouse", "class 'Doghouse' of 'DataWriterScripts.dll'"),
            ("assembly", "m_AssemblyName = DataWriterScripts.dll", "m_AssemblyName = Other.dll",
             "class 'Kennel' of 'Other.dll'"),
        ]
        for what, given, changed, named in cases:
            for fields, line in (("  dogs = 2\n", 11), ("", 10)):
                with self.subTest(what, fields=fields):
                    result, folder = run_tool("noclass", HEAD + fields + SCRIPT.replace(given, changed))
                    self.assertEqual(result.returncode, 1)
                    self.assertIn("line %d: MonoScript 'Kennel': %s is in none of the script assemblies" % (line, named),
                                  result.stderr)
                    self.assertEqual(os.listdir(folder), [])

    def test_without_managed_script_fields_are_not_known(self):
        result, _ = run_tool("plain", HEAD + "  dogs = 2\n" + SCRIPT, managed=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("line 10: unknown field 'dogs'", result.stderr)
        result, folder = run_tool("plainok", HEAD + SCRIPT, managed=False)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_managed_folder_without_the_engine_assembly(self):
        empty = os.path.join(SCRATCH, "empty")
        os.makedirs(empty, exist_ok=True)
        result = subprocess.run([TOOL, "--out", os.path.join(SCRATCH, "x"), "--managed", empty, "-"], input=HEAD + SCRIPT,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("holds no NorvaEngine.dll", result.stderr)


if __name__ == "__main__":
    TOOL, MANAGED, SCRATCH = sys.argv[1:4]
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    unittest.main(argv=sys.argv[:1], verbosity=2)
