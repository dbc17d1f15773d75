"""Writes Humanoid.txt with norva-datawriter and reads its three avatars back
with an independent reader of the stored Avatar (Python struct): every field
in stream order and nothing left over; path and name IDs against zlib.crc32;
the human's axes, volumes and centre of mass checked with numpy.

usage: test_avatar_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
"""

import os
import shutil
import subprocess
import sys
import unittest
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from avatar_reader import AVATAR, read_avatar  # noqa: E402

TOOL = None
SCRATCH = None
IDENTITY = {"t": [0, 0, 0, 0], "q": [0, 0, 0, 1], "s": [1, 1, 1, 1]}
HIPS, SPINE, CHEST, NECK, LEFT_FOOT = 0, 7, 8, 9, 5


def rotate(q, v):
    """v turned by the unit quaternion q = (x, y, z, w)."""
    u, w = np.array(q[:3], dtype=np.float64), q[3]
    v = np.array(v, dtype=np.float64)
    return v + 2.0 * np.cross(u, np.cross(u, v) + w * v)


class AvatarFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        subprocess.run([TOOL, "--out", SCRATCH, os.path.join(HERE, "Humanoid.txt")], check=True)
        with open(os.path.join(SCRATCH, "avatars"), "rb") as f:
            objects = read_serialized_file(f.read())["objects"]
        cls.avatars = {}
        for o in objects:
            if o["class_id"] == AVATAR:
                r = ObjectBytes(o["data"])
                avatar = read_avatar(r)
                assert r.at_end(), "bytes left after the avatar"
                cls.avatars[avatar["name"]] = avatar

    def test_three_avatars(self):
        self.assertEqual(sorted(self.avatars), ["Empty", "Humanoid", "Walker"])

    def test_skeleton_ids_are_path_hashes(self):
        avatar = self.avatars["Humanoid"]
        skeleton = avatar["constant"]["skeleton"]
        tos = dict(avatar["tos"])
        self.assertEqual([k for k, _ in avatar["tos"]], sorted(tos))
        self.assertEqual(len(skeleton["ids"]), 21)
        self.assertEqual(tos[skeleton["ids"][0]], "")
        self.assertEqual(tos[skeleton["ids"][2]], "Hips/Spine")
        for i, node_id in enumerate(skeleton["ids"]):
            path = tos[node_id]
            self.assertEqual(zlib.crc32(path.encode()), node_id)
            self.assertEqual(avatar["constant"]["name_ids"][i], zlib.crc32(path.split("/")[-1].encode()))
            if i:
                self.assertLess(skeleton["parents"][i], i)
        self.assertEqual(skeleton["parents"][0], -1)
        self.assertEqual(skeleton["axes"], [])
        self.assertEqual(avatar["constant"]["root_motion_index"], -1)

    def test_human_mapping_axes_and_volumes(self):
        constant = self.avatars["Humanoid"]["constant"]
        human = constant["human"]
        hs = human["skeleton"]
        self.assertEqual(len(hs["ids"]), 21)
        self.assertEqual(hs["parents"][0], -1)
        self.assertEqual(human["bone_index"][NECK], -1)
        self.assertTrue(all(human["bone_index"][b] > 0 for b in range(21) if b != NECK))
        self.assertEqual(human["left_hand"], [-1] * 15)
        self.assertEqual((human["has_left_hand"], human["has_right_hand"]), (0, 0))
        self.assertAlmostEqual(sum(human["bone_mass"]), 1.0, places=5)
        # The avatar node of each human node carries its ID.
        for i, node in enumerate(constant["human_index"]):
            self.assertEqual(constant["skeleton"]["ids"][node], hs["ids"][i])
        for node, human_node in enumerate(constant["human_reverse_index"]):
            if human_node >= 0:
                self.assertEqual(constant["human_index"][human_node], node)
        # Hips: its frame's first axis runs up to the spine, its second to +z.
        hips_axes = hs["axes"][hs["axes_ids"][human["bone_index"][HIPS]]]
        np.testing.assert_allclose(rotate(hips_axes["post"], [1, 0, 0]), [0, 1, 0], atol=1e-6)
        np.testing.assert_allclose(hips_axes["post"], [-0.5, -0.5, 0.5, 0.5], atol=1e-6)
        self.assertAlmostEqual(hips_axes["length"], 0.1, places=6)
        np.testing.assert_allclose(hips_axes["min"][:3], np.radians([-40, -40, -40]), atol=1e-6)
        foot_axes = hs["axes"][hs["axes_ids"][human["bone_index"][LEFT_FOOT]]]
        self.assertAlmostEqual(foot_axes["length"], 0.08, places=6)
        chest = human["colliders"][human["collider_index"][CHEST]]
        np.testing.assert_allclose(chest["x"]["s"][:3], [0.25, 0.216, 0.36], atol=1e-6)
        np.testing.assert_allclose(chest["x"]["t"][:3], [0.125, 0, 0], atol=1e-6)
        self.assertEqual(len(human["colliders"]), 20)
        # The body's scale is the height of its centre of mass.
        self.assertAlmostEqual(human["scale"], human["root"]["t"][1], places=6)
        self.assertGreater(human["scale"], 0.8)
        self.assertLess(human["scale"], 1.3)
        self.assertEqual((human["arm_twist"], human["leg_stretch"]), (0.5, np.float32(0.05)))

    def test_generic_avatar_has_a_default_human_and_its_chain(self):
        constant = self.avatars["Walker"]["constant"]
        human = constant["human"]
        self.assertEqual(human["skeleton"]["ids"], [])
        self.assertEqual(human["bone_index"], [-1] * 24)
        self.assertEqual((human["scale"], human["arm_twist"]), (1.0, 0.5))
        self.assertEqual(constant["root_motion_index"], 2)
        chain = constant["root_motion_skeleton"]
        self.assertEqual(chain["parents"], [-1, 0, 1])
        self.assertEqual(chain["ids"], constant["skeleton"]["ids"][:3])
        self.assertEqual(constant["root_motion_index_array"], [0, 1, 2])
        self.assertEqual(len(constant["root_motion_pose"]), 3)

    def test_avatar_without_constant_is_written_whole(self):
        avatar = self.avatars["Empty"]
        constant = avatar["constant"]
        self.assertEqual(constant["skeleton"]["ids"], [])
        self.assertEqual(constant["root_motion_index"], -1)
        self.assertEqual(constant["root_motion_x"], {k: [float(x) for x in v] for k, v in IDENTITY.items()})
        self.assertEqual(avatar["tos"], [])


if __name__ == "__main__":
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
