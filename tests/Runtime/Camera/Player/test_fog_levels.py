"""Fog as norva-player draws it on both OpenGL ES devices: white quads at depths
3, 5, 8 and 11 (fixed-function and a GLSL program the device patches) under
blue fog, each pixel against the fog factor computed here in numpy from the
quad's clip-space depth (gl_Position.z of the camera's projection, near 0.3,
far 100): linear from 2 to 12, exponential and exponential squared at density
0.1, and no fog.

Usage: test_fog_levels.py PLAYER OFF_DATA LINEAR_DATA EXP_DATA EXP2_DATA SCRATCH
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_headless  # noqa: E402

SIZE = 256
NEAR, FAR = 0.3, 100.0
DEPTHS = np.array([3.0, 5.0, 8.0, 11.0])
COLUMNS = (-0.6, -0.2, 0.2, 0.6)  # the quads' centres in normalised device x
ROWS = {"fixed-function": 0.4, "GLSL program": -0.4}
DENSITY, START, END = 0.1, 2.0, 12.0
TOLERANCE = 2  # levels of 255


def clip_z(depth):
    """gl_Position.z of a point at the eye depth, through the camera's projection."""
    return (FAR + NEAR) / (FAR - NEAR) * depth - 2.0 * FAR * NEAR / (FAR - NEAR)


def factors(mode):
    """How much of the object's colour stays at each depth (1: no fog)."""
    z = clip_z(DEPTHS)
    if mode == "off":
        return np.ones_like(z)
    if mode == "linear":
        return np.clip((END - z) / (END - START), 0.0, 1.0)
    if mode == "exp":
        return np.clip(np.exp(-DENSITY * z), 0.0, 1.0)
    return np.clip(np.exp(-(DENSITY * z) ** 2), 0.0, 1.0)


def check(player, data, scratch, api, mode):
    rows = np.array([list(r) for r in screenshot_headless(player, data, scratch, api, SIZE, SIZE)], dtype=np.int32)
    image = rows.reshape(SIZE, SIZE, 3)
    f = factors(mode)
    # The colour: white * f + blue * (1 - f).
    expected = np.stack([255.0 * f, 255.0 * f, np.full_like(f, 255.0)], axis=1)
    for what, ny in ROWS.items():
        for i, nx in enumerate(COLUMNS):
            x = int(SIZE * 0.5 * (1.0 + nx))
            y = int(SIZE * 0.5 * (1.0 - ny))  # rows from the top
            got = image[y, x]
            if np.any(np.abs(got - expected[i]) > TOLERANCE):
                fail("fog %s, OpenGL ES %d, %s quad at depth %g: pixel %s, expected %s (factor %.3f)" %
                     (mode, api, what, DEPTHS[i], got.tolist(), np.round(expected[i]).tolist(), f[i]))
    # Between the quads: the clear colour, untouched by fog.
    if np.any(image[SIZE // 2, SIZE // 2] != 0):
        fail("fog %s, OpenGL ES %d: the cleared background is %s" % (mode, api, image[SIZE // 2, SIZE // 2].tolist()))


def main(player, off, linear, exp, exp2, scratch):
    # The done-when figures of the linear case, from the projection alone.
    linear_factors = np.round(factors("linear"), 3)
    if not np.allclose(linear_factors, [0.958, 0.757, 0.455, 0.154], atol=0.0015):
        fail("linear factors %s" % linear_factors)
    for mode, data in (("off", off), ("linear", linear), ("exp", exp), ("exp2", exp2)):
        for api in (2, 3):
            check(player, data, os.path.join(scratch, "%s-%d" % (mode, api)), api, mode)
    print("fog levels: linear factors %s, exp %s, exp2 %s on OpenGL ES 2 and 3" %
          (linear_factors, np.round(factors("exp"), 3), np.round(factors("exp2"), 3)))


if __name__ == "__main__":
    main(*sys.argv[1:7])
