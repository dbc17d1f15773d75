"""The readable description of norva-datawriter against its field-line form.

usage: test_readable_description.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER PATH_TO_NORVA_NAVMESH_BAKER
"""

import os
import shutil
import subprocess
import sys
import unittest

TOOL = None
SCRATCH = None
BAKER = None


def run_tool(description, folder):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    with open(folder + ".txt", "w") as f:
        f.write(description)
    return subprocess.run([TOOL, "--out", folder, folder + ".txt"], capture_output=True, text=True)


def written(folder):
    files = {}
    for d, _, names in os.walk(folder):
        for n in names:
            with open(os.path.join(d, n), "rb") as f:
                files[os.path.relpath(os.path.join(d, n), folder)] = f.read()
    return files


def game_object(path_id, name, transform, active=1, layer=0):
    return ("object %d GameObject\ncount 1\nint 4\npptr %s\nuint %d\nstring \"%s\"\nuint16 0\nbool %d\n"
            % (path_id, transform, layer, name, active))


def transform(path_id, owner, rotation=(0, 0, 0, 1), position=(0, 0, 0), scale=(1, 1, 1), children=(), father="null"):
    lines = ["object %d Transform" % path_id, "pptr %s" % owner]
    lines += ["float %r" % v for v in rotation + position + scale]
    lines += ["count %d" % len(children)] + ["pptr %s" % c for c in children] + ["pptr %s" % father]
    return "\n".join(lines) + "\n"


def sample_asset(path_id, name, value=0, scale=0.0, enabled=0, reference="null", references=(), text=""):
    lines = ["object %d SampleAsset" % path_id, 'string "%s"' % name, "int %d" % value, "float %r" % scale,
             "bool %d" % enabled, "align", "pptr %s" % reference, "count %d" % len(references)]
    lines += ["pptr %s" % r for r in references] + ['string "%s"' % text]
    return "\n".join(lines) + "\n"


# (what, readable description, the same objects as field lines)
GOOD = [
    ("a hierarchy; left-out fields keep the reset object's values",
     """file level0
gameobject Garden
  m_IsActive = 1
component Transform
gameobject House
  m_IsActive = true
component Transform
  m_LocalPosition = [4, 0, 2]
  m_Children = [Pet]            # a game object stands for its transform
gameobject Pet
  m_IsActive = 1
component Transform
  m_LocalRotation = {y = 0.70710678, w = 0.70710678}
  m_LocalPosition.x = 1
  m_LocalScale = [0.5 0.5 0.5]
  m_Father = House/Transform
""",
     "file level0\n" + game_object(1, "Garden", "level0 2") + transform(2, "level0 1")
     + game_object(3, "House", "level0 4") + transform(4, "level0 3", position=(4, 0, 2), children=("level0 6",))
     + game_object(5, "Pet", "level0 6")
     + transform(6, "level0 5", rotation=(0, 0.70710678, 0, 0.70710678), position=(1, 0, 0), scale=(0.5, 0.5, 0.5),
                 father="level0 4")),
    ("references across files, given path IDs, texts, lists over several lines, list elements by index",
     """file sharedassets0.assets
object SampleAsset "a texture" id 7
  m_Value = -2147483648
  m_Scale = 2.25
  m_Enabled = 1
  m_Reference = level1:Ball
  m_References = [
      null,
      "a texture",
      level1:Ball/Transform
  ]
  m_References[1] = null
  m_Text = "two words # not a comment"
file level1
gameobject Ball id 3
  m_Layer = 4294967295
component Transform
""",
     "file sharedassets0.assets\n"
     + sample_asset(7, "a texture", -2147483648, 2.25, 1, "level1 3", ("null", "null", "level1 4"),
                    "two words # not a comment")
     + "file level1\n" + game_object(3, "Ball", "level1 4", active=0, layer=4294967295) + transform(4, "level1 3")),
    ("managers by class name: lists of structures, names with spaces, 0x numbers",
     """file mainData
object TimeManager
  "Fixed Timestep" = 0.02
  "Maximum Allowed Timestep" = 0.25
  m_TimeScale = 1
object QualitySettings
  m_CurrentQuality = 0              # a reset object has six levels and the fourth current
  m_QualitySettings = [{name = Simple, pixelLightCount = 1, shadowProjection = 1, shadowCascades = 1,
                        shadowDistance = 15, blendWeights = 1, lodBias = 0.3, particleRaycastBudget = 0x4}]
""",
     """file mainData
object 1 TimeManager
float 0.02
float 0.25
float 1
object 2 QualitySettings
int 0
count 1
string "Simple"
int 1
int 0
int 0
int 1
int 1
float 15
int 1
int 0
int 0
int 0
bool 0
bool 0
align
int 0
float 0.3
int 0
int 4
align
int 0
"""),
    ("named objects and field-line objects in one file",
     """file level0
object 1 SampleManager
int 5
object SampleAsset first
  m_Value = 3
object 9 SampleManager
int 6
object SampleAsset second
  m_Reference = first
""",
     "file level0\nobject 1 SampleManager\nint 5\n" + sample_asset(2, "first", 3)
     + "object 9 SampleManager\nint 6\n" + sample_asset(10, "second", reference="level0 2")),
]

# (what, description, line, message)
BAD = [
    ("unknown field", "file a\ngameobject G\n  m_Nmae = x\n", 3, "unknown field 'm_Nmae' of GameObject"),
    ("unknown nested field", "file a\ngameobject G\ncomponent Transform\n  m_LocalPosition.w = 1\n", 4,
     "unknown field 'w' of 'm_LocalPosition' (Vector3f)"),
    ("wrong type: text for a number", "file a\nobject SampleAsset s\n  m_Value = \"7\"\n", 3, "wrong type"),
    ("wrong type: a word for a number", "file a\nobject SampleAsset s\n  m_Scale = big\n", 3, "not a number"),
    ("wrong type: a list for a number", "file a\nobject SampleAsset s\n  m_Value = [1]\n", 3, "wrong type"),
    ("wrong type: a number for a structure", "file a\ngameobject G\ncomponent Transform\n  m_LocalScale = 2\n", 4,
     "wrong type"),
    ("wrong type: a reference of another class", "file a\ngameobject G\ncomponent Transform\n  m_Father = G/Transform\n"
     "object SampleAsset s\n  m_Value = 1\ngameobject H\ncomponent Transform\n  m_Father = s\n", 9,
     "'s' is a SampleAsset, the field takes a Transform"),
    ("unknown class", "file a\nobject NoSuchClass thing\n", 2, "class 'NoSuchClass' is unknown"),
    ("a component class that is no component", "file a\ngameobject G\ncomponent SampleAsset\n", 3, "is no component"),
    ("a component without its game object", "file a\ncomponent Transform\n", 2, "follows the gameobject line"),
    ("unknown reference name", "file a\nobject SampleAsset s\n  m_Reference = nobody\n", 3,
     "unknown object name 'nobody' in 'a'"),
    ("unknown reference in another file", "file a\nfile b\nobject SampleAsset s\n  m_Reference = a:s\n", 4,
     "unknown object name 's' in 'a'"),
    ("duplicate object name", "file a\ngameobject G\n\ngameobject G\n", 4, "object name 'G' is used twice in 'a' (first on line 2)"),
    ("duplicate default component name", "file a\ngameobject G\ncomponent Transform\ncomponent Transform\n", 4,
     "'G/Transform' is used twice"),
    ("duplicate path ID", "file a\nobject 1 SampleManager\nint 1\nobject SampleAsset s id 1\n", 4, "path ID 1 is used twice"),
    ("out of range: int", "file a\nobject SampleAsset s\n  m_Value = 2147483648\n", 3, "out of range for int"),
    ("out of range: unsigned", "file a\ngameobject G\n  m_Layer = -1\n", 3, "out of range for unsigned int"),
    ("out of range: bool", "file a\ngameobject G\n  m_IsActive = 2\n", 3, "out of range for bool"),
    ("out of range: float", "file a\nobject SampleAsset s\n  m_Scale = 1e39\n", 3, "out of range for float"),
    ("a setting with a range: nan", "file a\nobject TimeManager\n  m_TimeScale = nan\n", 3,
     "'m_TimeScale' takes a number within its range, not nan"),
    ("a setting with a range: inf", "file a\nobject TimeManager\n  \"Maximum Allowed Timestep\" = -inf\n", 3,
     "'Maximum Allowed Timestep' takes a number within its range, not inf"),
    ("out of range: beyond 64 bits", "file a\ngameobject G\n  m_Tag = 99999999999999999999\n", 3, "out of range"),
    ("index past the list", "file a\nobject SampleAsset s\n  m_References = [null]\n  m_References[1] = null\n", 4,
     "index [1] is out of range (it has 1 elements)"),
    ("a structure list short of fields", "file a\ngameobject G\ncomponent Transform\n  m_LocalScale = [1, 2]\n", 4,
     "a list gives all 3 fields"),
    ("a value left open", "file a\nobject SampleAsset s\n  m_References = [null,\n\n", 3, "is not closed"),
    ("something after the value", "file a\nobject SampleAsset s\n  m_Value = 1 2\n", 3, "unexpected '2'"),
    ("a field line without =", "file a\nobject SampleAsset s\n  int 5\n", 3, "are written FIELD = VALUE"),
    ("a bad path ID", "file a\ngameobject G id 0\n", 2, "not a valid path ID"),
    ("a muscle curve outside a clip", "file a\nobject SampleAsset s\n  musclecurve constant 1\n", 3,
     "musclecurve belongs to an AnimationClip"),
    ("a muscle curve of an unknown part", "file a\nobject AnimationClip c\n  musclecurve sampled 0 1 0 0\n", 3,
     "usage: musclecurve"),
    ("a muscle curve with half a key", "file a\nobject AnimationClip c\n  musclecurve streamed 0 1 0\n", 3,
     "usage: musclecurve"),
    ("muscle curve keys that do not rise", "file a\nobject AnimationClip c\n  musclecurve dense 1 0 0 0 0.5 1 0 0\n", 3,
     "key times must rise"),
    ("a muscle curve of an unknown slot", "file a\nobject AnimationClip c\n  musclecurve constant slot Tail 1\n", 3,
     "'Tail' is no human slot"),
    ("muscle curves of two dense rates", "file a\nobject AnimationClip c\n  musclecurve dense rate 10 0 1 0 0\n"
     "  musclecurve dense rate 20 0 1 0 0\n", 2, "one positive sample rate"),
    ("an error after good files", "file a\ngameobject G\nfile b\ngameobject H\n  m_Layer = x\n", 5, "wrong type"),
    # A component entry naming no component: the engine would drop it on load.
    ("a component entry that is no component", "file a\n" + game_object(1, "G", "a 2") + sample_asset(2, "s"), 2,
     "component 0 of game object 'G' is object 2 of 'a', a SampleAsset, which is no component"),
    ("a component entry that is a game object", "file a\n" + game_object(1, "G", "a 3") + game_object(3, "H", "a 4")
     + transform(4, "a 3"), 2, "is object 3 of 'a', a GameObject, which is no component"),
    # References lead only to files inside the data folder.
    ("a reference out of the folder", "file a\nobject 1 SampleAsset\nstring \"x\"\nint 0\nfloat 0\nbool 0\nalign\n"
     "pptr ../../etc/passwd 5\n", 8, "leads outside the data folder"),
    ("a reference to an absolute path", "file a\nobject 1 SampleAsset\nstring \"x\"\nint 0\nfloat 0\nbool 0\nalign\n"
     "pptr /etc/passwd 5\n", 8, "leads outside the data folder"),
]


class ReadableDescriptionTest(unittest.TestCase):
    def test_readable_form_writes_the_same_bytes_as_field_lines(self):
        for what, readable, low_level in GOOD:
            with self.subTest(what):
                first = run_tool(readable, os.path.join(SCRATCH, "readable"))
                self.assertEqual(first.returncode, 0, first.stderr)
                second = run_tool(low_level, os.path.join(SCRATCH, "fieldlines"))
                self.assertEqual(second.returncode, 0, second.stderr)
                a = written(os.path.join(SCRATCH, "readable"))
                b = written(os.path.join(SCRATCH, "fieldlines"))
                self.assertEqual(sorted(a), sorted(b))
                for name in a:
                    self.assertEqual(a[name], b[name], name)

    def test_bad_descriptions_are_refused_with_the_line_and_nothing_is_written(self):
        for what, description, line, message in BAD:
            with self.subTest(what):
                out = os.path.join(SCRATCH, "bad")
                result = run_tool(description, out)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("line %d: " % line, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out), "something was written under --out")

    def test_a_byte_list_takes_the_contents_of_a_file(self):
        data = os.path.join(SCRATCH, "bytes.bin")
        os.makedirs(SCRATCH, exist_ok=True)
        with open(data, "wb") as f:
            f.write(bytes([0, 1, 65, 66, 255]))
        first = run_tool("file a\nobject Font f\n  m_FontData = file %s\n" % data, os.path.join(SCRATCH, "fromfile"))
        self.assertEqual(first.returncode, 0, first.stderr)
        second = run_tool("file a\nobject Font f\n  m_FontData = [0, 1, 65, 66, 255]\n", os.path.join(SCRATCH, "listed"))
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(written(os.path.join(SCRATCH, "fromfile")), written(os.path.join(SCRATCH, "listed")))
        for what, value, message in [("a missing file", "file " + data + ".none", "can not be read"),
                                     ("no path", "file", "needs the path"),
                                     ("a list of texts", None, "only a list of bytes")]:
            with self.subTest(what):
                field = "m_FontNames = file " + data if value is None else "m_FontData = " + value
                result = run_tool("file a\nobject Font f\n  %s\n" % field, os.path.join(SCRATCH, "bad"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("line 3: ", result.stderr)
                self.assertIn(message, result.stderr)

    def test_a_navmesh_line_holds_the_tile_set_the_baker_writes(self):
        for level in ("plane", "links"):
            with self.subTest(level):
                tiles = os.path.join(SCRATCH, level + ".tiles")
                baked = subprocess.run([BAKER, level, tiles], capture_output=True, text=True)
                self.assertEqual(baked.returncode, 0, baked.stderr)
                first = run_tool("file a\nnavmesh Floor level %s\n" % level, os.path.join(SCRATCH, "navmesh"))
                self.assertEqual(first.returncode, 0, first.stderr)
                second = run_tool("file a\nobject NavMesh Floor\n  m_MeshData = file %s\n" % tiles,
                                  os.path.join(SCRATCH, "tilesfile"))
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertEqual(written(os.path.join(SCRATCH, "navmesh")), written(os.path.join(SCRATCH, "tilesfile")))
        for what, line, message in [("an unknown level", "navmesh Floor level moon", "'moon' is no test level"),
                                    ("no level", "navmesh Floor", "usage: navmesh NAME level"),
                                    ("a name taken", "navmesh a1 level plane\nnavmesh a1 level plane", "used twice")]:
            with self.subTest(what):
                result = run_tool("file a\n%s\n" % line, os.path.join(SCRATCH, "bad"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(SCRATCH, "bad")))

    def test_help_describes_the_readable_form(self):
        result = subprocess.run([TOOL, "--help"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        for statement in ("object CLASS [NAME] [id PATHID]", "gameobject NAME", "component CLASS", "FIELD = VALUE",
                          "navmesh NAME level"):
            self.assertIn(statement, result.stdout)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    SCRATCH = os.path.abspath(sys.argv[2])
    BAKER = os.path.abspath(sys.argv[3])
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
