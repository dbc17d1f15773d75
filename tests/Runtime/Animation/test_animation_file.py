"""Writes ThreeLevelClip.txt with norva-datawriter and reads the clip and the
Animation component back with an independent reader of the serialized file and
of each class's binary form (Python struct), written from the format's
description: curve records with their key widths, the default muscle clip
constant, 20-byte generic bindings, events, and nothing left over; a clip's
described Kinemo curves, decoded and evaluated with numpy against the keys. Packed bit
vectors are checked against values packed by hand.

usage: test_animation_file.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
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
from animation_clip_reader import (ANIMATION, CLIP, decode_floats, decode_ints, decode_quaternions,  # noqa: E402
                                   read_animation, read_clip, streamed_segments)

TOOL = None
SCRATCH = None

COMPRESSED_CLIP = """file level0
object AnimationClip Packed id 20
  m_Compressed = 1
  m_RotationCurves = [{curve = {m_Curve = [[0, [0, 0, 0, 1], [0, 0.5, 0, -0.25], [0, 0.5, 0, -0.25]],
                                           [1, [0, 0.70710678, 0, 0.70710678], [0, 0, 0, 0], [0, 0, 0, 0]],
                                           [2, [0, 0, 0, 1], [0, -0.5, 0, 0.25], [0, -0.5, 0, 0.25]]]},
                       path = Arm/Hand}]
"""

# Two streamed curves, one dense at 10 frames a second, one constant.
STREAMED_KEYS = [[(0.0, 0.0, 1.0, 1.0), (0.5, 0.75, 0.5, -0.5), (1.5, 0.25, 0.0, 0.0)],
                 [(0.25, 2.0, 0.0, 0.0), (1.0, -1.0, -2.0, -2.0)]]
DENSE_KEYS = [(0.0, 1.0, 0.0, 0.0), (1.0, 3.0, 4.0, 4.0)]
MUSCLE_CLIP = """file level0
object AnimationClip Muscles id 30
  m_AnimationType = 2
  m_MuscleClip = {m_StartTime = 0, m_StopTime = 1.5}
  musclecurve dense rate 10 slot 42 %s
  musclecurve streamed slot RootT.y %s
  musclecurve constant slot "LeftHand.Thumb.Spread" 0.5
  musclecurve streamed %s
""" % tuple(" ".join(str(v) for key in keys for v in key) for keys in (DENSE_KEYS,) + tuple(STREAMED_KEYS))


def hermite(keys, t):
    """The keys' value at t by the Hermite basis, held outside them (numpy, double precision)."""
    import numpy as np
    times = np.array([k[0] for k in keys])
    if t <= times[0]:
        return keys[0][1]
    if t >= times[-1]:
        return keys[-1][1]
    i = int(np.searchsorted(times, t, side="right")) - 1
    (t0, v0, _, m0), (t1, v1, m1, _) = keys[i], keys[i + 1]
    h, s = t1 - t0, (t - t0) / (t1 - t0)
    basis = np.array([2 * s ** 3 - 3 * s ** 2 + 1, s ** 3 - 2 * s ** 2 + s, -2 * s ** 3 + 3 * s ** 2, s ** 3 - s ** 2])
    return float(basis @ np.array([v0, h * m0, v1, h * m1]))


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def pack(values_and_widths):
    """Items least significant bit first, back to back."""
    total = sum(w for _, w in values_and_widths)
    data = bytearray((total + 7) // 8)
    pos = 0
    for value, width in values_and_widths:
        for i in range(width):
            if (value >> i) & 1:
                data[(pos + i) // 8] |= 1 << ((pos + i) % 8)
        pos += width
    return bytes(data)


class AnimationFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        subprocess.run([TOOL, "--out", SCRATCH, os.path.join(HERE, "ThreeLevelClip.txt")], check=True)
        with open(os.path.join(SCRATCH, "level0"), "rb") as f:
            cls.objects = read_serialized_file(f.read())["objects"]

    def object_of(self, class_id):
        return [o for o in self.objects if o["class_id"] == class_id][0]

    def test_clip_fields_in_order(self):
        r = ObjectBytes(self.object_of(CLIP)["data"])
        clip = read_clip(r)
        self.assertTrue(r.at_end())
        self.assertEqual(clip["name"], "Wave")
        self.assertEqual((clip["type"], clip["compressed"], clip["high_quality"]), (1, 0, 1))
        self.assertEqual(clip["sample_rate"], 30.0)
        self.assertEqual(clip["bounds"], [0, 1, 0, 2, 1, 0.5])
        arm = clip["position"][0]
        self.assertEqual(arm["path"], "Arm")
        self.assertEqual([k["time"] for k in arm["curve"]["keys"]], [0, 1, 2])
        self.assertEqual(arm["curve"]["keys"][2]["in"], [-1, 0, 0])
        hand = clip["rotation"][0]
        self.assertEqual(hand["path"], "Arm/Hand")
        self.assertEqual(hand["curve"]["keys"][1]["value"], [0, f32(0.70710678), 0, f32(0.70710678)])
        self.assertEqual((clip["scale"], clip["float"], clip["pptr"]), ([], [], []))
        self.assertEqual([(b["path"], b["attribute"], b["class_id"]) for b in clip["bindings"]], [(7, 1, 4), (9, 2, 4)])
        self.assertEqual(clip["events"][0]["function"], "Reached")
        self.assertEqual((clip["events"][0]["data"], clip["events"][0]["int"]), ("top", 3))

    def test_default_muscle_constant(self):
        clip = read_clip(ObjectBytes(self.object_of(CLIP)["data"]))
        muscle = clip["muscle"]
        self.assertEqual(clip["muscle_size"], 0)
        self.assertEqual(muscle["index_array"], [-1] * 134)
        self.assertEqual((muscle["start"], muscle["stop"]), (0.0, 1.0))
        self.assertEqual(len(muscle["goals"]), 4)
        self.assertEqual(len(muscle["dof"]), 52)
        self.assertEqual(muscle["transforms"][0], [0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1])
        self.assertEqual(muscle["flags"], [0, 0, 0, 0, 0, 0, 0, 1, 0, 0])
        self.assertEqual(muscle["clip"]["binding"], [])

    def test_generic_bindings_take_four_plus_twenty_bytes_each(self):
        clip = read_clip(ObjectBytes(self.object_of(CLIP)["data"]))
        # path, attribute, script (file and path ID), class ID, custom type, reference flag.
        self.assertEqual(clip["bindings_bytes"], 4 + 20 * 2)

    def test_animation_component(self):
        r = ObjectBytes(self.object_of(ANIMATION)["data"])
        animation = read_animation(r)
        self.assertTrue(r.at_end())
        self.assertEqual(animation["clips"], [animation["clip"]])
        self.assertEqual((animation["wrap_mode"], animation["play_automatically"]), (1, 1))
        # Described as 3, which the component reads (and so writes) as 1.
        self.assertEqual(animation["culling_type"], 1)

    def test_compressed_clip_packs_the_described_rotations(self):
        # The same rotation keys as Wave's, described on a clip flagged compressed.
        folder = os.path.join(SCRATCH, "compressed")
        description = os.path.join(SCRATCH, "Compressed.txt")
        with open(description, "w") as f:
            f.write(COMPRESSED_CLIP)
        subprocess.run([TOOL, "--out", folder, description], check=True)
        with open(os.path.join(folder, "level0"), "rb") as f:
            objects = read_serialized_file(f.read())["objects"]
        r = ObjectBytes([o for o in objects if o["class_id"] == CLIP][0]["data"])
        clip = read_clip(r)
        self.assertTrue(r.at_end())
        self.assertEqual(clip["compressed"], 1)
        (record,) = clip["rotation"]
        self.assertEqual(record["path"], "Arm/Hand")
        keys = record["curve"]["keys"]
        self.assertEqual([k["time"] for k in keys], [0.0, 1.0, 2.0])
        described = [[0, 0, 0, 1], [0, 0.70710678, 0, 0.70710678], [0, 0, 0, 1]]
        for key, value in zip(keys, described):
            for got, want in zip(key["value"], value):
                # Ten bits over [-1, 1] per component.
                self.assertAlmostEqual(got, want, delta=2.5e-3)
        self.assertAlmostEqual(keys[0]["out"][1], 0.5, delta=1e-2)

    def test_described_muscle_curves_decode_to_their_keys(self):
        folder = os.path.join(SCRATCH, "muscles")
        description = os.path.join(SCRATCH, "muscles.txt")
        with open(description, "w") as f:
            f.write(MUSCLE_CLIP)
        subprocess.run([TOOL, "--out", folder, description], check=True)
        with open(os.path.join(folder, "level0"), "rb") as f:
            record = read_serialized_file(f.read())["objects"][0]
        r = ObjectBytes(record["data"])
        muscle = read_clip(r)["muscle"]
        self.assertTrue(r.at_end())
        clip = muscle["clip"]
        self.assertEqual(clip["streamed_curves"], 2)
        frames = clip["frames"]
        # A frame per key time, every curve keyed at the first; a keyless end frame past all.
        self.assertEqual([t for t, _ in frames], [0.0, 0.25, 0.5, 1.0, 1.5, float("inf")])
        self.assertEqual(frames[-1][1], [])
        segments = streamed_segments(frames, 2)
        for curve, keys in enumerate(STREAMED_KEYS):
            for t in (0.0, 0.1, 0.3, 0.5, 0.9, 1.2, 1.5, 2.0):
                start, a, b, c, d = [s for s in segments[curve] if s[0] <= t][-1]
                u = t - start
                self.assertAlmostEqual(((a * u + b) * u + c) * u + d, hermite(keys, t), delta=1e-5, msg=(curve, t))
        dense = clip["dense"]
        self.assertEqual((dense["frames"], dense["curves"], dense["rate"], dense["begin"]), (11, 1, 10.0, 0.0))
        for frame, value in enumerate(dense["samples"]):
            self.assertAlmostEqual(value, hermite(DENSE_KEYS, frame / 10.0), delta=1e-5)
        self.assertEqual(clip["constant"], [0.5])
        # Curves in buffer order: streamed, dense, constant; slots name them.
        index = muscle["index_array"]
        self.assertEqual((index[8], index[42], index[95]), (0, 2, 3))
        self.assertEqual(sum(1 for i in index if i != -1), 3)
        deltas = muscle["value_deltas"]
        self.assertEqual(len(deltas), 4)
        self.assertAlmostEqual(deltas[0][1], hermite(STREAMED_KEYS[0], 1.5), delta=1e-6)
        self.assertAlmostEqual(deltas[1][0], hermite(STREAMED_KEYS[1], 0.0), delta=1e-6)
        self.assertAlmostEqual(deltas[2][1], hermite(DENSE_KEYS, 1.5), delta=1e-6)

    def test_packed_bit_vectors(self):
        # Key times 0, 0.5, 1 as steps 0, 50, 50 of 6 bits.
        self.assertEqual(decode_ints(3, pack([(0, 6), (50, 6), (50, 6)]), 6), [0, 50, 50])
        with self.assertRaises(ValueError):
            decode_ints(3, b"\x00", 6)
        # The identity: header 3, x in 9 bits, y and z in 10, each the middle of its range.
        q = decode_quaternions(1, pack([(3, 3), (255, 9), (511, 10), (511, 10)]))[0]
        self.assertAlmostEqual(q[3], 1.0, places=4)
        self.assertNotEqual(q[0], 0.0)
        # Floats over a range: 0 and the top value give the range's ends.
        self.assertEqual(decode_floats(2, pack([(0, 6), (63, 6)]), 6, 2.0, -1.0), [-1.0, 1.0])


if __name__ == "__main__":
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
