"""The engine UI scene drawn by norva-player headless on Mesa on both OpenGL ES
devices at 640 x 960, with --input tapping the sliced image and sliding a
finger off the text. The log must hold the handlers' events in order; the
screenshot is compared with values computed here from the anchors, pivots,
sizes, the canvas scale and the sprite borders the script sets: the sliced
image's border texels stay 4 canvas units (8 pixels) wide whatever its size,
and it is faded red by the tap; the Radial90 fill's edge runs on the 30-degree
line from its lower left corner within 1 pixel; the text's pixels equal
FreeType's coverage of DejaVu Sans at 16 x 2 pixels times its colour within 2;
the mask's child shows only inside the mask; the texture image shows the
half of its texture its UV area selects over a drop shadow blended at the
shadow's alpha, and the outlined one sits in a ring as wide as the offset.

Usage: test_engine_ui_scene.py PLAYER DATA SCRATCH INPUT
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
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXT, TEXT_SIZE, TEXT_COLOUR = "Tap", 16, numpy.array([255, 200, 101])
BORDER_UNITS = 4.0  # sprite border 4 texels at 100 pixels per unit on a 100 reference


def rect_of(position, size):
    """Pixels (x0, y0, x1, y1) from the bottom left of an element anchored and
    pivoted at the lower left of the overlay canvas."""
    return tuple(v * SCALE for v in (position[0], position[1], position[0] + size[0], position[1] + size[1]))


def check_log(lines):
    events = [line.split("TapLogger: ", 1)[1] for line in lines if line.startswith("TapLogger: ")]
    sliced = [e for e in events if e.startswith("Sliced ")]
    label = [e for e in events if e.startswith("Label ")]
    if sliced != ["Sliced enter", "Sliced down", "Sliced up", "Sliced click", "Sliced exit"]:
        fail("the tap on the sliced image logged %s" % sliced)
    if label != ["Label enter", "Label down", "Label exit", "Label up"]:
        fail("sliding off the text logged %s" % label)


def check_sliced(frame, api):
    x0, y0, x1, y1 = rect_of((40, 380), (100, 60))
    b = BORDER_UNITS * SCALE
    red, dark_red = (255, 0, 0), (128, 0, 0)
    for rect in ((x0, y0, x0 + b, y1), (x1 - b, y0, x1, y1), (x0 + b, y0, x1 - b, y0 + b), (x0 + b, y1 - b, x1 - b, y1)):
        expect_uniform(frame, rect, red, "OpenGL ES %d sliced border" % api)
    expect_uniform(frame, (x0 + b, y0 + b, x1 - b, y1 - b), dark_red, "OpenGL ES %d sliced centre" % api)
    expect_uniform(frame, (x0 - 6, y0, x0, y1), (0, 0, 0), "OpenGL ES %d left of the sliced image" % api, 0)


def check_radial(frame, api):
    x0, y0, x1, y1 = rect_of((40, 200), (120, 120))
    slope = math.tan(math.radians(30.0))
    wrong = 0
    for py in range(int(y0), int(y1)):
        row = HEIGHT - 1 - py
        for px in range(int(x0), int(x1)):
            cx, cy = px + 0.5 - x0, py + 0.5 - y0
            distance = (cy - slope * cx) * math.cos(math.radians(30.0))
            green = frame[row, px, 1]
            if distance < -1.0 and abs(int(green) - 255) > 2:
                wrong += 1
            elif distance > 1.0 and green > 2:
                wrong += 1
    if wrong:
        fail("OpenGL ES %d: %d radial fill pixels more than 1 px off the 30-degree edge" % (api, wrong))


def check_text(frame, api):
    x0, _, _, top = rect_of((20, 80), (140, 40))
    expect_freetype_line(frame, FONT, int(TEXT_SIZE * SCALE), TEXT, x0, top, TEXT_COLOUR, "OpenGL ES %d text" % api, 200, 64)


def check_mask(frame, api):
    mask = rect_of((200, 40), (80, 80))
    child = (mask[0] + 80, mask[1] + 80, mask[2] + 80, mask[3] + 80)
    expect_uniform(frame, (child[0], child[1], mask[2], mask[3]), (255, 0, 0), "OpenGL ES %d child inside its mask" % api)
    expect_uniform(frame, (mask[0], mask[1], child[0], mask[3]), (64, 64, 64), "OpenGL ES %d mask" % api)
    for rect in ((mask[2], child[1], child[2], child[3]), (child[0], mask[3], mask[2], child[3])):
        block = pixels(frame, rect, 0)
        if (block[:, :, 0] > 8).any():
            fail("OpenGL ES %d: the child draws outside its mask in %s" % (api, rect))


def check_effects(frame, api):
    # Right half of a red | green texture, over a (1, 1, 0, 0.5) shadow 6 units
    # right and down: the shadow copies the quad's texture coordinates, so it is
    # the green texel tinted yellow, at the shadow's alpha truncated to 8 bits,
    # over black.
    x0, y0, x1, y1 = rect_of((190, 380), (50, 50))
    expect_uniform(frame, (x0, y0, x1, y1), (0, 255, 0), "OpenGL ES %d texture image" % api)
    dx, dy = 6 * SCALE, -6 * SCALE
    alpha = int(0.5 * 255) / 255.0
    texel, tint = numpy.array([0, 255, 0]), numpy.array([1.0, 1.0, 0.0])
    shade = tuple(numpy.round(texel * tint * alpha).astype(int))
    expect_uniform(frame, (x1, y0 + dy, x1 + dx, y1 + dy), shade, "OpenGL ES %d shadow right of the image" % api)
    expect_uniform(frame, (x0 + dx, y0 + dy, x1, y0), shade, "OpenGL ES %d shadow below the image" % api)
    expect_uniform(frame, (x1 + dx, y0 + dy, x1 + dx + 6, y1), (0, 0, 0), "OpenGL ES %d past the shadow" % api, 0)
    # Four magenta copies 4 units off on each diagonal make a ring 8 pixels wide.
    x0, y0, x1, y1 = rect_of((190, 220), (60, 60))
    d = 4 * SCALE
    expect_uniform(frame, (x0, y0, x1, y1), (0, 0, 255), "OpenGL ES %d outlined image" % api)
    for rect in ((x0 - d, y0 - d, x0, y1 + d), (x1, y0 - d, x1 + d, y1 + d), (x0, y0 - d, x1, y0), (x0, y1, x1, y1 + d)):
        expect_uniform(frame, rect, (255, 0, 255), "OpenGL ES %d outline" % api)
    expect_uniform(frame, (x0 - d - 6, y0, x0 - d, y1), (0, 0, 0), "OpenGL ES %d left of the outline" % api, 0)


def main(player, data, scratch, script):
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "es%d" % api), api, WIDTH, HEIGHT, 30,
                                     switches=["--input", script])
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        check_log(lines)
        check_sliced(frame, api)
        check_radial(frame, api)
        check_text(frame, api)
        check_mask(frame, api)
        check_effects(frame, api)
    print("engine UI scene: events in order, sliced, radial, text, mask, shadow and outline drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:5])
