"""Shadow levels written by norva-datawriter and drawn by norva-player headless
on Mesa, on both OpenGL ES devices: a cube 1.5 above a plane under a light
pointing down from (0, 4, 0). Expected colours come from the scene: the plane
right below the cube is in its shadow and shows the ambient term only; the
plane 2 aside shows the ambient plus the light's term there (N.L, and for spot
and point lights the attenuation curve at that distance over the range).

Usage: test_shadow_levels.py PLAYER SCRATCH NAME=DATA...
  NAME: sun, sun-cascades, spot or point.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_headless  # noqa: E402

SIZE = 256
TAN_HALF_FOV = math.tan(math.radians(30.0))
CAMERA = (0.0, 6.0, -8.0)
# The camera turned 36.87 degrees about x (tan = 6 / 8) to face the origin.
RIGHT, UP, FORWARD = (1.0, 0.0, 0.0), (0.0, 0.8, 0.6), (0.0, -0.6, 0.8)
LIGHT_POSITION, RANGE = (0.0, 4.0, 0.0), 10.0
AMBIENT = 0.1  # the device ambient is half the scene's 0.2
# Light type, intensity.
LIGHTS = {"sun": (1, 0.5), "sun-cascades": (1, 0.5), "spot": (0, 4.0), "point": (2, 4.0)}


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def pixel_of(p):
    """Column and row from the bottom of a world point on the 256 x 256 frame."""
    d = tuple(a - b for a, b in zip(p, CAMERA))
    z = dot(d, FORWARD)
    return (int(SIZE * 0.5 * (1.0 + dot(d, RIGHT) / (z * TAN_HALF_FOV))),
            int(SIZE * 0.5 * (1.0 + dot(d, UP) / (z * TAN_HALF_FOV))))


def attenuation(t):
    """The builtin attenuation curve over squared distance / range squared."""
    if t > 1.0:
        return 0.0
    value = 1.0 / (1.0 + 25.0 * t)
    return value if t < 0.64 else value * (1.0 - (t - 0.64) / 0.36)


def light_term(kind, p):
    light_type, intensity = LIGHTS[kind]
    normal = (0.0, 1.0, 0.0)
    if light_type == 1:
        return intensity * dot(normal, (0.0, 1.0, 0.0))
    to_light = tuple(a - b for a, b in zip(LIGHT_POSITION, p))
    distance = math.sqrt(dot(to_light, to_light))
    n_dot_l = dot(normal, tuple(c / distance for c in to_light))
    return intensity * n_dot_l * attenuation(distance * distance / (RANGE * RANGE))


def check(player, kind, data, scratch, api):
    rows = screenshot_headless(player, data, scratch, api, SIZE, SIZE)
    what = "%s, OpenGL ES %d" % (kind, api)

    def expect(p, value, where):
        x, y = pixel_of(p)
        got = tuple(rows[SIZE - 1 - y][x * 3:x * 3 + 3])
        want = min(255.0, value * 255.0)
        if any(abs(c - want) > 3 for c in got):
            fail("%s: the plane %s at pixel (%d, %d) is %s, expected %.1f" % (what, where, x, y, got, want))
    expect((0.0, 0.0, 0.0), AMBIENT, "below the cube")
    aside = (2.0, 0.0, 0.0)
    expect(aside, AMBIENT + light_term(kind, aside), "2 aside")


def main(player, scratch, *levels):
    for level in levels:
        kind, data = level.split("=", 1)
        for api in (2, 3):
            check(player, kind, data, os.path.join(scratch, "%s%d" % (kind, api)), api)
    print("shadow levels: drawn as computed on both devices")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
