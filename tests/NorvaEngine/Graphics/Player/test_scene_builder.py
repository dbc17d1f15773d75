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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

SIZE = 256
TAN_HALF_FOV = math.tan(math.radians(30.0))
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


def pixel_of(p):
    """Column and row from the top of a world point on the frame."""
    x = SIZE * 0.5 * (1.0 + p[0] / (p[2] * TAN_HALF_FOV))
    y = SIZE * 0.5 * (1.0 + p[1] / (p[2] * TAN_HALF_FOV))
    return int(x), SIZE - 1 - int(y)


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

    found = [line for line in lines if line.startswith("text bounds ")]
    if len(found) != 1:
        fail("%s: the script logged no text bounds:\n%s" % (what, "\n".join(lines)))
    values = [float(v) for v in found[0].split()[2:]]
    low, high = numpy.array(values[:3]), numpy.array(values[3:])
    corners = [numpy.array([a[0], b[1], c[2]]) for a in (low, high) for b in (low, high) for c in (low, high)]
    columns = [pixel_of(c)[0] for c in corners]
    rows = [pixel_of(c)[1] for c in corners]
    left, right, top, bottom = min(columns), max(columns), min(rows), max(rows)
    green = (frame[:, :, 1].astype(int) > 60) & (frame[:, :, 0] < 40)
    ys, xs = numpy.nonzero(green)
    if len(xs) < 50:
        fail("%s: only %d text pixels" % (what, len(xs)))
    outside = (xs < left - 1) | (xs > right + 1) | (ys < top - 1) | (ys > bottom + 1)
    if outside.any():
        fail("%s: %d text pixels outside the text's projected bounds x %d..%d, y %d..%d, e.g. (%d, %d)" %
             (what, int(outside.sum()), left, right, top, bottom, xs[outside][0], ys[outside][0]))
    # The text spans most of its box: glyphs near both ends.
    if xs.min() > left + (right - left) * 0.2 or xs.max() < right - (right - left) * 0.2:
        fail("%s: the text covers x %d..%d of its box %d..%d" % (what, xs.min(), xs.max(), left, right))


def main(player, data, scratch):
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "es%d" % api), api, SIZE, SIZE, 3)
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(SIZE, SIZE, 3)
        check(frame, lines, api)
    print("scene builder: the lit and unlit cube faces and the text drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
