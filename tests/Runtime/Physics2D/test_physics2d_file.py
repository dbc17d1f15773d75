"""Writes the 2D physics classes with norva-datawriter and reads them back with
an independent reader of the serialized file and of each class's binary form
(Python struct), written from the format's description: every field in order,
bools as single bytes with the stream aligned after the last one of a run,
vectors as a count and their elements, and nothing left over.

usage: test_physics2d_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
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

DESCRIPTION = """file mainData
object Physics2DSettings
  m_Gravity = [1.5, -4]
  m_DefaultMaterial = Ice
  m_VelocityIterations = 5
  m_PositionIterations = 2
  m_VelocityThreshold = 0.5
  m_MinPenetrationForPenalty = 0.02
  m_RaycastsHitTriggers = 0
  m_ChangeStopsCallbacks = 1
object PhysicsMaterial2D Ice
  friction = 0.05
  bounciness = 0.25
gameobject Cart
  m_IsActive = 1
component Transform
component Rigidbody2D
  m_Mass = 2.5
  m_GravityScale = -1
  m_FixedAngle = 1
  m_Interpolate = 2
  m_SleepingMode = 2
  m_CollisionDetection = 1
component BoxCollider2D
  m_Enabled = 0
  m_Material = Ice
  m_Size = [2, 0.5]
  m_Center = [0.25, -1]
component CircleCollider2D
  m_IsTrigger = 1
  m_Radius = 0.75
component EdgeCollider2D
  m_Points = [[-1, 0], [0, 1], [1, 0]]
component PolygonCollider2D
  m_Poly = {m_Paths = [[[0, 0], [2, 0], [1, 2]], [[5, 5], [6, 5], [6, 6], [5, 6]]]}
component DistanceJoint2D
  m_CollideConnected = 1
  m_ConnectedRigidBody = Wheel
  m_Anchor = [0.5, 0]
  m_Distance = 3
  m_MaxDistanceOnly = 1
component SpringJoint2D
  m_ConnectedAnchor = [0, -2]
  m_DampingRatio = 0.3
  m_Frequency = 4
component HingeJoint2D
  m_UseMotor = 1
  m_Motor = {m_MotorSpeed = 90, m_MaximumMotorForce = 50}
  m_UseLimits = 1
  m_AngleLimits = {m_LowerAngle = -30, m_UpperAngle = 45}
component SliderJoint2D
  m_Angle = 30
  m_UseLimits = 1
  m_TranslationLimits = {m_LowerTranslation = -1, m_UpperTranslation = 2}
component WheelJoint2D
  m_ConnectedRigidBody = Wheel
  m_Suspension = {m_DampingRatio = 0.5, m_Frequency = 3, m_Angle = 80}
  m_UseMotor = 1
gameobject Wheel
  m_IsActive = 1
component Transform
component Rigidbody2D
"""

# Class IDs and the order of the objects the description writes.
SETTINGS, MATERIAL = 19, 62
RIGIDBODY = 50
BOX, CIRCLE, EDGE, POLYGON = 61, 58, 68, 60
SPRING, DISTANCE, HINGE, SLIDER, WHEEL = 231, 232, 233, 234, 235


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def floats(r, count):
    return [r.f32() for _ in range(count)]


def bools(r, count):
    """A run of bool or UInt8 fields, then the stream aligned to 4."""
    values = [r.u8() for _ in range(count)]
    r.align()
    return values


def vector2_list(r):
    return [tuple(floats(r, 2)) for _ in range(r.i32())]


def decode_settings(r):
    s = {"gravity": floats(r, 2), "default_material": r.pptr(), "iterations": [r.i32(), r.i32()]}
    s["tuning"] = floats(r, 11)
    s["flags"] = bools(r, 3)
    s["matrix"] = [r.u32() for _ in range(r.i32())]
    return s


def decode_material(r):
    return {"name": r.string(), "friction": r.f32(), "bounciness": r.f32()}


def decode_rigidbody(r):
    body = {"game_object": r.pptr(), "values": floats(r, 4)}
    body["flags"] = bools(r, 5)
    return body


def decode_behaviour(r):
    return {"game_object": r.pptr(), "enabled": bools(r, 1)[0]}


def decode_collider(r, class_id):
    c = decode_behaviour(r)
    c["material"] = r.pptr()
    c["trigger"] = bools(r, 1)[0]
    if class_id == BOX:
        c["size"], c["center"] = floats(r, 2), floats(r, 2)
    elif class_id == CIRCLE:
        c["radius"], c["center"] = r.f32(), floats(r, 2)
    elif class_id == EDGE:
        c["points"] = vector2_list(r)
    else:
        c["paths"] = [vector2_list(r) for _ in range(r.i32())]
    return c


def decode_joint(r, class_id):
    j = decode_behaviour(r)
    j["collide_connected"] = bools(r, 1)[0]
    j["connected"] = r.pptr()
    j["anchor"], j["connected_anchor"] = floats(r, 2), floats(r, 2)
    if class_id == DISTANCE:
        j["distance"] = r.f32()
        j["max_distance_only"] = bools(r, 1)[0]
    elif class_id == SPRING:
        j["spring"] = floats(r, 3)
    elif class_id == HINGE:
        j["use_motor"] = bools(r, 1)[0]
        j["motor"] = floats(r, 2)
        j["use_limits"] = bools(r, 1)[0]
        j["limits"] = floats(r, 2)
    elif class_id == SLIDER:
        j["angle"] = r.f32()
        j["use_motor"] = bools(r, 1)[0]
        j["motor"] = floats(r, 2)
        j["use_limits"] = bools(r, 1)[0]
        j["limits"] = floats(r, 2)
    else:
        j["suspension"] = floats(r, 3)
        j["use_motor"] = bools(r, 1)[0]
        j["motor"] = floats(r, 2)
    return j


def decode(obj):
    r = ObjectBytes(obj["data"])
    class_id = obj["class_id"]
    if class_id == SETTINGS:
        value = decode_settings(r)
    elif class_id == MATERIAL:
        value = decode_material(r)
    elif class_id == RIGIDBODY:
        value = decode_rigidbody(r)
    elif class_id in (BOX, CIRCLE, EDGE, POLYGON):
        value = decode_collider(r, class_id)
    else:
        value = decode_joint(r, class_id)
    if not r.at_end():
        raise AssertionError("%d bytes left over in class %d" % (len(r.data) - r.pos, class_id))
    return value


class Physics2DFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = os.path.join(SCRATCH, "physics2d")
        shutil.rmtree(folder, ignore_errors=True)
        path = folder + ".txt"
        with open(path, "w") as f:
            f.write(DESCRIPTION)
        result = subprocess.run([TOOL, "--out", folder, path], capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        with open(os.path.join(folder, "mainData"), "rb") as f:
            parsed = read_serialized_file(f.read())
        cls.objects = parsed["objects"]
        cls.by_class = {}
        for obj in cls.objects:
            if obj["class_id"] in (SETTINGS, MATERIAL, RIGIDBODY, BOX, CIRCLE, EDGE, POLYGON,
                                   DISTANCE, SPRING, HINGE, SLIDER, WHEEL):
                cls.by_class.setdefault(obj["class_id"], []).append((obj["path_id"], decode(obj)))
        cls.path_of = {}
        game_objects = [o["path_id"] for o in cls.objects if o["class_id"] == 1]
        cls.path_of["Cart"], cls.path_of["Wheel"] = game_objects

    def one(self, class_id):
        self.assertEqual(len(self.by_class[class_id]), 1, class_id)
        return self.by_class[class_id][0][1]

    def test_settings_and_material(self):
        material_path, material = self.by_class[MATERIAL][0]
        self.assertEqual(material, {"name": "Ice", "friction": f32(0.05), "bounciness": 0.25})
        settings = self.one(SETTINGS)
        self.assertEqual(settings["gravity"], [1.5, -4])
        self.assertEqual(settings["default_material"], (0, material_path))
        self.assertEqual(settings["iterations"], [5, 2])
        # Given and Reset values in the stored order: threshold, corrections, speeds,
        # penetration, Baumgarte pair, sleep time and tolerances.
        expected = [0.5, 0.2, 8.0, 100.0, 360.0, 0.02, 0.2, 0.75, 0.5, 0.01, 2.0]
        self.assertEqual(settings["tuning"], [f32(v) for v in expected])
        self.assertEqual(settings["flags"], [0, 1, 1])
        self.assertEqual(settings["matrix"], [0xFFFFFFFF] * 32)

    def test_rigid_bodies(self):
        (cart_path, cart), (wheel_path, wheel) = self.by_class[RIGIDBODY]
        self.assertEqual(cart["game_object"], (0, self.path_of["Cart"]))
        self.assertEqual(cart["values"], [2.5, 0, f32(0.05), -1])
        self.assertEqual(cart["flags"], [1, 0, 2, 2, 1])
        # Reset's values: mass 1, drags 0 and 0.05, gravity scale 1, starts awake.
        self.assertEqual(wheel["game_object"], (0, self.path_of["Wheel"]))
        self.assertEqual(wheel["values"], [1, 0, f32(0.05), 1])
        self.assertEqual(wheel["flags"], [0, 0, 0, 1, 0])

    def test_colliders(self):
        material_path = self.by_class[MATERIAL][0][0]
        cart = (0, self.path_of["Cart"])
        box = self.one(BOX)
        self.assertEqual(box, {"game_object": cart, "enabled": 0, "material": (0, material_path), "trigger": 0,
                               "size": [2, 0.5], "center": [0.25, -1]})
        circle = self.one(CIRCLE)
        self.assertEqual(circle, {"game_object": cart, "enabled": 1, "material": (0, 0), "trigger": 1,
                                  "radius": 0.75, "center": [0, 0]})
        self.assertEqual(self.one(EDGE)["points"], [(-1, 0), (0, 1), (1, 0)])
        self.assertEqual(self.one(POLYGON)["paths"], [[(0, 0), (2, 0), (1, 2)], [(5, 5), (6, 5), (6, 6), (5, 6)]])

    def test_joints(self):
        cart = (0, self.path_of["Cart"])
        wheel_body = [path for path, _ in self.by_class[RIGIDBODY]][1]
        distance = self.one(DISTANCE)
        self.assertEqual(distance, {"game_object": cart, "enabled": 1, "collide_connected": 1, "connected": (0, wheel_body),
                                    "anchor": [0.5, 0], "connected_anchor": [0, 0], "distance": 3,
                                    "max_distance_only": 1})
        spring = self.one(SPRING)
        self.assertEqual(spring["connected"], (0, 0))
        self.assertEqual(spring["connected_anchor"], [0, -2])
        self.assertEqual(spring["spring"], [1, f32(0.3), 4])
        hinge = self.one(HINGE)
        self.assertEqual((hinge["use_motor"], hinge["motor"], hinge["use_limits"], hinge["limits"]),
                         (1, [90, 50], 1, [-30, 45]))
        slider = self.one(SLIDER)
        self.assertEqual((slider["angle"], slider["use_motor"], slider["motor"], slider["use_limits"], slider["limits"]),
                         (30, 0, [0, 10000], 1, [-1, 2]))
        wheel = self.one(WHEEL)
        self.assertEqual(wheel["connected"], (0, wheel_body))
        self.assertEqual((wheel["suspension"], wheel["use_motor"], wheel["motor"]), ([0.5, 3, 80], 1, [0, 10000]))


if __name__ == "__main__":
    TOOL = sys.argv[1]
    SCRATCH = sys.argv[2]
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1])
