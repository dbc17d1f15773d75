"""A level with an overlay canvas at scale factor 2 and a world canvas, drawn
by norva-player headless on Mesa on both OpenGL ES devices at 640 x 960. The
screenshot is compared with values computed here from the scene the level and
its script describe: each texel of the 2 x 2 image on the rectangle its
anchors, pivot, size and the scale give; the label's pixels equal FreeType's
coverage of its glyphs times the label colour within 2, the first baseline
the font's ascender below the label's pivot and each glyph placed by
FreeType's advance from the previous one; the mask's child shows only inside
the mask; the world canvas's quad covers its projection through the camera.

Usage: test_canvas_scene.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402
from canvas_checks import expect_freetype_line, expect_uniform, pixels  # noqa: E402

WIDTH, HEIGHT = 640, 960
SCALE = 2.0
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
LABEL = "Canvas"
LABEL_COLOUR = numpy.array([255, 200, 101])


def canvas_rect(anchor, position, size, pivot):
    """Pixels (x0, y0, x1, y1) from the bottom left of an element of the overlay
    canvas (320 x 480 units) with both anchors at anchor."""
    ax, ay = anchor[0] * WIDTH / SCALE, anchor[1] * HEIGHT / SCALE
    x0 = ax + position[0] - size[0] * pivot[0]
    y0 = ay + position[1] - size[1] * pivot[1]
    return (x0 * SCALE, y0 * SCALE, (x0 + size[0]) * SCALE, (y0 + size[1]) * SCALE)


def check_image(frame, api):
    x0, y0, x1, y1 = canvas_rect((0, 0), (60, 360), (80, 60), (0.25, 0.5))
    xm, ym = (x0 + x1) / 2, (y0 + y1) / 2
    # Texel rows start at the bottom: red, green below; blue, white above.
    for rect, colour in (((x0, y0, xm, ym), (255, 0, 0)), ((xm, y0, x1, ym), (0, 255, 0)),
                         ((x0, ym, xm, y1), (0, 0, 255)), ((xm, ym, x1, y1), (255, 255, 255))):
        expect_uniform(frame, rect, colour, "OpenGL ES %d image texel" % api)
    # Nothing of the image beyond its rectangle.
    expect_uniform(frame, (x0 - 6, y0, x0, y1), (0, 0, 0), "OpenGL ES %d left of the image" % api, 0)


def check_label(frame, api):
    # The label's pivot is its upper left corner.
    x0, _, _, top = canvas_rect((0, 1), (20, -40), (200, 40), (0, 1))
    expect_freetype_line(frame, FONT, 32, LABEL, x0, top, LABEL_COLOUR, "OpenGL ES %d label" % api, 300, 60)


def check_mask(frame, api):
    mask = canvas_rect((0, 0), (240, 140), (80, 80), (0.5, 0.5))
    child = (mask[0] + 80, mask[1] + 80, mask[2] + 80, mask[3] + 80)
    inside = (child[0], child[1], mask[2], mask[3])
    expect_uniform(frame, inside, (255, 0, 0), "OpenGL ES %d child inside its mask" % api)
    expect_uniform(frame, (mask[0], mask[1], child[0], mask[3]), (64, 64, 64), "OpenGL ES %d mask" % api)
    for rect in ((mask[2], child[1], child[2], child[3]), (child[0], mask[3], mask[2], child[3])):
        block = pixels(frame, rect, 0)
        if (block[:, :, 0] > 8).any():
            fail("OpenGL ES %d: the child draws outside its mask in %s" % (api, rect))


def check_world_quad(frame, api):
    # The camera at the origin looks along +z with a vertical field of view of 60.
    tan_half = math.tan(math.radians(30.0))
    aspect = WIDTH / HEIGHT
    corners = numpy.array([[-0.5, 0.5, 6.0], [1.5, 1.5, 6.0]])
    xs = WIDTH * 0.5 * (1.0 + corners[:, 0] / (corners[:, 2] * tan_half * aspect))
    ys = HEIGHT * 0.5 * (1.0 + corners[:, 1] / (corners[:, 2] * tan_half))
    rect = (xs[0], ys[0], xs[1], ys[1])
    expect_uniform(frame, rect, (0, 255, 0), "OpenGL ES %d world quad" % api)
    outside = pixels(frame, (xs[1] + 1, ys[0], xs[1] + 6, ys[1]), 0)
    if (outside[:, :, 1] > 8).any():
        fail("OpenGL ES %d: the world quad reaches past its projection at x %.1f" % (api, xs[1]))


def main(player, data, scratch):
    for api in (2, 3):
        rows, _ = screenshot_run(player, data, os.path.join(scratch, "es%d" % api), api, WIDTH, HEIGHT, 3)
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        check_image(frame, api)
        check_label(frame, api)
        check_mask(frame, api)
        check_world_quad(frame, api)
    print("canvas scene: image texels, label, mask and world quad drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
