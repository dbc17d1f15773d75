"""A level whose scene a script builds at run time (camera, cube mesh with the
builtin diffuse material, directional light, text mesh), drawn by norva-player
headless on Mesa on both OpenGL ES devices at 256 x 256. The screenshot is
compared with values computed here from the scene the script describes: each
visible cube face at its projected centre shows the material colour times the
device ambient (half the scene's 0.2) plus the light's intensity times N.L;
the face turned away from the light shows the ambient term alone; the text's
pixels all lie inside the projection of the text renderer's logged bounds.

Usage: test_scene_builder.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_checks import check_text, fail, frames, pixel_of  # noqa: E402

ALBEDO = numpy.array([1.0, 0.8, 0.6])
AMBIENT = 0.5 * 0.2
INTENSITY = 0.5
TO_LIGHT = -numpy.array([0.8, 0.0, 0.6])
CUBE_CENTRE = numpy.array([-0.5, 0.6, 6.0])
HALF_SIDE = 0.6
TURN = math.radians(45.0)


def turned(v):
    """v turned by the cube's rotation about y."""
    c, s = math.cos(TURN), math.sin(TURN)
    return numpy.array([v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c])


def face_colour(normal):
    n_dot_l = max(0.0, float(numpy.dot(normal, TO_LIGHT)))
    return numpy.minimum(255.0, ALBEDO * (AMBIENT + INTENSITY * n_dot_l) * 255.0)


def check(frame, lines, api):
    what = "OpenGL ES %d" % api
    shades = []
    for local_normal, name in (((0.0, 0.0, -1.0), "front face"), ((1.0, 0.0, 0.0), "right face")):
        normal = turned(local_normal)
        x, y = pixel_of(CUBE_CENTRE + normal * HALF_SIDE)
        want = face_colour(normal)
        got = frame[y, x].astype(float)
        if numpy.abs(got - want).max() > 3.0:
            fail("%s, the cube's %s at pixel (%d, %d) is %s, expected %s" % (what, name, x, y, got, want.round(1)))
        shades.append(got.sum())
    if not shades[1] < shades[0] * 0.5:
        fail("%s: the face turned from the light is not darker: %s" % (what, shades))

    xs, left, right = check_text(frame, lines, what)
    # The text spans most of its box: glyphs near both ends.
    if xs.min() > left + (right - left) * 0.2 or xs.max() < right - (right - left) * 0.2:
        fail("%s: the text covers x %d..%d of its box %d..%d" % (what, xs.min(), xs.max(), left, right))


def main(player, data, scratch):
    for api, frame, lines in frames(player, data, scratch, 3):
        check(frame, lines, api)
    print("scene builder: the lit and unlit cube faces and the text drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
