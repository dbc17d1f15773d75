"""A level written by norva-datawriter and drawn by norva-player headless on
Mesa, on both OpenGL ES devices, whose objects a script builds: a quad mesh
refilled every frame, a primitive cube and a skinned two-bone arm bent at its
elbow. The screenshot's pixels are compared with values computed from the
scene: where each object projects through the camera's field of view.

Usage: test_mesh_level.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

SIZE = 128
FRAMES = 30
TAN_HALF_FOV = math.tan(math.radians(30.0))
RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)
ARM = (0.5, -1.8)   # the arm's root; its bones meet one unit along +x


def project(v, z):
    """Pixel column (or row from the bottom) of a point at depth z."""
    return SIZE * 0.5 * (1.0 + v / (z * TAN_HALF_FOV))


def bent(x, y):
    """A point of the bar's outer half after the elbow's quarter turn, in world x, y."""
    return ARM[0] + 1.0 - y, ARM[1] + (x - 1.0)


def main(player, data, scratch):
    # (world x, world y, depth, colour, what)
    probes = [
        (-2.0, 0.0, 6.0, RED, "the quad where it rests"),
        (-2.3, 0.3, 6.0, RED, "the quad's corner"),
        (-3.0, 0.0, 6.0, BLACK, "where the quad started"),
        (0.0, 1.5, 5.5, GREEN, "the cube's front face"),
        (0.35, 1.85, 5.5, GREEN, "the cube's front corner"),
        (0.0, 2.2, 5.5, BLACK, "above the cube"),
        (ARM[0] + 0.5, ARM[1], 6.0, BLUE, "the arm's inner half"),
        bent(1.6, 0.0) + (6.0, BLUE, "the arm's outer half, turned up"),
        bent(1.9, 0.0) + (6.0, BLUE, "the arm's tip"),
        (ARM[0] + 1.8, ARM[1], 6.0, BLACK, "where the unbent tip would be"),
        (ARM[0] + 1.0, ARM[1] + 1.3, 6.0, BLACK, "past the tip"),
    ]
    for api in (2, 3):
        rows = screenshot_run(player, data, scratch, api, SIZE, SIZE, FRAMES)[0]
        for x, y, z, colour, what in probes:
            px, py = int(project(x, z)), int(project(y, z))
            got = tuple(rows[SIZE - 1 - py][px * 3:px * 3 + 3])
            if any(abs(a - b) > 2 for a, b in zip(got, colour)):
                fail("OpenGL ES %d, %s: pixel (%d, %d) is %s, expected %s" % (api, what, px, py, got, colour))
    print("mesh level: refilled quad, cube and bent arm drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
