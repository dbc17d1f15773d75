"""The three-level clip played by norva-player on a data folder written by
norva-datawriter: a script logs the arm's position and the hand's rotation
after each frame's animation pass, at a fixed 30 frames a second, and every
logged pose must equal the clip's Hermite curves evaluated with numpy (from
the clip decoded by the independent reader out of the player's own data) at
the state's time, within 1e-5.

Usage: test_three_level_player.py PLAYER DATA SCRATCH
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Serialization", "SerializedFile"))
from player_run import fail, run_headless  # noqa: E402
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from animation_clip_reader import CLIP, read_clip  # noqa: E402
from make_animation_reference import hermite  # noqa: E402

FRAMES = 50     # 1.67 s of the 2 s clip at 30 frames a second
STEP = 1.0 / 30.0
TOLERANCE = 1e-5


def stored_curves(data):
    with open(os.path.join(data, "mainData"), "rb") as f:
        parsed = read_serialized_file(f.read())
    clips = [o for o in parsed["objects"] if o["class_id"] == CLIP]
    if len(clips) != 1:
        fail("%d clips in the player's data" % len(clips))
    clip = read_clip(ObjectBytes(clips[0]["data"]))
    return clip["position"][0]["curve"]["keys"], clip["rotation"][0]["curve"]["keys"]


def main(player, data, scratch):
    arm, hand = stored_curves(data)
    lines = run_headless(player, data, scratch, FRAMES, "64x64", ["--unpaced"])
    poses = [[float(v) for v in line.split()[1:]] for line in lines if line.startswith("Pose: ")]
    if len(poses) < FRAMES - 5:
        fail("%d poses logged in %d frames:\n%s" % (len(poses), FRAMES, "\n".join(lines)))

    times = np.array([p[0] for p in poses])
    state_times = np.array([p[1] for p in poses])
    # The step is fixed, and the state's time runs with the game's.
    if np.abs(np.diff(times) - STEP).max() > TOLERANCE or np.abs(np.diff(state_times) - STEP).max() > TOLERANCE:
        fail("frames are not 1/30 s apart:\n%s" % "\n".join(lines))
    if state_times[0] < 0 or state_times[-1] >= 2.0:
        fail("state times %g to %g are not inside the clip" % (state_times[0], state_times[-1]))

    worst = 0.0
    for t, x, y, z, qx, qy, qz, qw in [(p[1],) + tuple(p[2:]) for p in poses]:
        q = np.array([hermite(hand, c, t) for c in range(4)])
        q /= np.linalg.norm(q)
        expected = np.array([hermite(arm, 0, t), 0.0, 0.0] + list(q))
        error = np.abs(np.array([x, y, z, qx, qy, qz, qw]) - expected).max()
        worst = max(worst, error)
        if error > TOLERANCE:
            fail("at state time %r: pose %r, numpy %r" % (t, [x, y, z, qx, qy, qz, qw], list(expected)))
    print("three-level clip: %d poses from %.4f s to %.4f s, largest difference %.2g" %
          (len(poses), state_times[0], state_times[-1], worst))


if __name__ == "__main__":
    main(*sys.argv[1:4])
