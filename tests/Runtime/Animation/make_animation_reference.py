"""Writes AnimationReference.inc: the poses the ThreeLevelClip.txt clip gives its
arm and hand at sampled times, from the stored clip decoded by the independent
reader and its Hermite curves evaluated with numpy in double precision.

usage: make_animation_reference.py PATH_TO_NORVA_DATAWRITER SCRATCH_FOLDER
(needs numpy; the output is checked in beside this script)
"""

import os
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from animation_clip_reader import CLIP, read_clip  # noqa: E402

TIMES = [0.1, 0.25, 0.5, 0.9, 1.0, 1.3, 1.75, 1.99]


def hermite(keys, component, t):
    times = np.array([k["time"] for k in keys], dtype=np.float64)
    if t <= times[0]:
        return float(keys[0]["value"][component])
    if t >= times[-1]:
        return float(keys[-1]["value"][component])
    i = int(np.searchsorted(times, t, side="right")) - 1
    a, b = keys[i], keys[i + 1]
    dt = b["time"] - a["time"]
    u = (t - a["time"]) / dt
    basis = np.array([2 * u**3 - 3 * u**2 + 1, (u**3 - 2 * u**2 + u) * dt, -2 * u**3 + 3 * u**2, (u**3 - u**2) * dt])
    values = np.array([a["value"][component], a["out"][component], b["value"][component], b["in"][component]])
    return float(basis @ values)


def main():
    tool, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    subprocess.run([tool, "--out", scratch, os.path.join(HERE, "ThreeLevelClip.txt")], check=True)
    with open(os.path.join(scratch, "level0"), "rb") as f:
        parsed = read_serialized_file(f.read())
    clip = read_clip(ObjectBytes([o for o in parsed["objects"] if o["class_id"] == CLIP][0]["data"]))
    arm = clip["position"][0]["curve"]["keys"]
    hand = clip["rotation"][0]["curve"]["keys"]
    lines = ["// Written by make_animation_reference.py from ThreeLevelClip.txt (numpy, double precision):",
             "// time, arm position x, hand rotation (x, y, z, w) normalised."]
    for t in TIMES:
        q = np.array([hermite(hand, c, t) for c in range(4)])
        q = q / np.linalg.norm(q)
        row = [t, hermite(arm, 0, t)] + list(q)
        lines.append("{" + ", ".join("%.17g" % v for v in row) + "},")
    with open(os.path.join(HERE, "AnimationReference.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
