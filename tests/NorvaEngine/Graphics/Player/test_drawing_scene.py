"""A level whose scene a script builds and draws at run time, drawn by
norva-player headless on Mesa on both OpenGL ES devices at 256 x 256: a GL
triangle drawn into a render texture and blitted to the screen, a quad whose
diffuse material samples a texture filled by SetPixels32, a directional light
and a text mesh. The screenshot is compared with values computed here from the
scene the script describes: the triangle's inside is red and its outside black
where its ortho corners map onto the screen; the quad's centre shows the
texture colour times the device ambient (half the scene's 0.2) plus the light's
intensity (N.L is 1); the text's pixels lie inside the projection of the text
renderer's logged bounds; the render texture's texels read back with
ReadPixels are red inside the triangle and black outside; and Graphics'
device facts are SystemInfo's.

Usage: test_drawing_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_checks import SIZE, check_text, fail, frames, logged, pixel_of  # noqa: E402

TEXEL = numpy.array([200.0, 150.0, 100.0])
AMBIENT = 0.5 * 0.2
INTENSITY = 0.5
QUAD_CENTRE = numpy.array([-1.2, 0.9, 6.0])
TRIANGLE = [(0.55, 0.1), (0.75, 0.5), (0.95, 0.1)]


def ortho_pixel(u, v):
    """Column and row from the top of an ortho (0..1, y up) point on the frame."""
    return int(u * SIZE), SIZE - 1 - int(v * SIZE)


def expect(frame, x, y, want, what, tolerance=3.0):
    got = frame[y, x].astype(float)
    if numpy.abs(got - want).max() > tolerance:
        fail("%s at pixel (%d, %d) is %s, expected %s" % (what, x, y, got, numpy.round(want, 1)))


def check(frame, lines, api):
    what = "OpenGL ES %d" % api
    centroid = numpy.mean(numpy.array(TRIANGLE), axis=0)
    expect(frame, *ortho_pixel(*centroid), numpy.array([255.0, 0.0, 0.0]), what + ", the blitted triangle's centre")
    for u, v in ((0.5, 0.6), (0.52, 0.05), (0.6, 0.45), (0.9, 0.45), (0.75, 0.05), (0.9, 0.9)):
        expect(frame, *ortho_pixel(u, v), numpy.zeros(3), what + ", outside the blitted triangle")
    left, right = ortho_pixel(0.56, 0.12)[0], ortho_pixel(0.94, 0.12)[0]
    row = ortho_pixel(0.0, 0.12)[1]
    red = numpy.nonzero(frame[row, :, 0] > 128)[0]
    if len(red) == 0 or abs(int(red.min()) - left) > 3 or abs(int(red.max()) - right) > 3:
        fail("%s: the triangle's row %d is red over %s, expected about %d..%d" %
             (what, row, (red.min(), red.max()) if len(red) else "nothing", left, right))

    want = TEXEL * (AMBIENT + INTENSITY)
    expect(frame, *pixel_of(QUAD_CENTRE), want, what + ", the textured quad's centre")

    for name, texel in (("texel inside", (1.0, 0.0, 0.0)), ("texel outside", (0.0, 0.0, 0.0))):
        got = logged(lines, name, what)
        if numpy.abs(numpy.array(got) - texel).max() > 0.02:
            fail("%s: ReadPixels gave the %s as %s, expected %s" % (what, name, got, texel))

    device = [line for line in lines if line.startswith("device ")]
    if len(device) != 1 or not device[0].endswith(" as SystemInfo") or "llvmpipe" not in device[0]:
        fail("%s: Graphics' device facts differ from SystemInfo's or name no llvmpipe device: %s" % (what, device))

    check_text(frame, lines, what)


def main(player, data, scratch):
    for api, frame, lines in frames(player, data, scratch, 3):
        check(frame, lines, api)
    print("drawing scene: the blitted GL triangle, the textured lit quad and the text drawn where computed, "
          "and the render texture read back, on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
