"""A GUILayout settings window in norva-player headless on Mesa, on both
OpenGL ES devices at 320 x 480, driven by --input: a tap on the text field
opens the on-screen keyboard's stand-in, "hello" and Return are typed, then
the button is tapped. The log must show the text once and one press. The
screenshot is compared with rectangles computed here from the skin's sizes
with the layout's rules, and the texts with FreeType's coverage of DejaVu
Sans 16 blended over their backgrounds, within 2.

Usage: test_gui_layout_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

import freetype
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 320, 480
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PREFIX = "GUILayoutScene: "

# The skin (GUILayoutScene.cs): the window padded 8 (24 at the top), each
# control with margins 4, padding 4 and a fixed height; the window 280 x 160
# at (20, 40).
WINDOW = (20, 40, 280, 160)
WINDOW_PADDING = dict(left=8, right=8, top=24, bottom=8)
MARGIN, PADDING = 4, 4
CONTROLS = [("label", 24, None, "Name"), ("field", 28, (20, 20, 20), "hello"), ("button", 32, (0, 120, 0), "Save")]
WINDOW_COLOUR = (40, 40, 120)


def layout():
    """The controls' rectangles (x, y, w, h from the top left) by the vertical
    group's rules: across, the larger of margin and padding on each side and
    the stretching controls take the rest; along, the window's padding (or
    the first and last margins, if larger) at the ends and the larger of two
    neighbouring margins between controls. The window's fixed height leaves
    extra room, which no control stretches into."""
    wx, wy, ww, _ = WINDOW
    left = max(MARGIN, WINDOW_PADDING["left"])
    width = ww - max(MARGIN, WINDOW_PADDING["right"]) - left
    y = max(WINDOW_PADDING["top"], MARGIN)
    rects = {}
    for i, (name, height, _, _) in enumerate(CONTROLS):
        if i:
            y += max(MARGIN, MARGIN)
        rects[name] = (wx + left, wy + y, width, height)
        y += height
    return rects


INPUT = """# tap the field, type into the keyboard, return, then tap the button
3 touch 0 began %d %d
4 touch 0 ended %d %d
7 text "hello"
9 keyboard return
12 touch 0 began %d %d
13 touch 0 ended %d %d
"""
EXPECTED = ["text hello", "saved hello"]


def centre(rect):
    x, y, w, h = rect
    return int(x + w / 2), int(y + h / 2)


def block(frame, rect):
    x, y, w, h = (int(v) for v in rect)
    return frame[y:y + h, x:x + w].astype(int)


def expect_colour(frame, rect, colour, what):
    got = block(frame, rect)
    if got.size == 0:
        fail("%s: empty rectangle %s" % (what, rect))
    worst = numpy.abs(got - numpy.array(colour)).max()
    if worst > 2:
        fail("%s: pixels differ from %s by up to %d in %s" % (what, colour, worst, rect))


def expect_text(frame, text, x0, top, background, what):
    """White text over a background: each pixel the background blended toward
    white by FreeType's coverage, the first baseline the ascender below top."""
    face = freetype.Face(FONT)
    face.set_char_size(16 * 64, 0, 72, 72)
    baseline = top + face.size.ascender / 64.0
    coverage = numpy.zeros((HEIGHT, WIDTH))
    pen = x0
    for c in text:
        face.load_char(c, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        glyph = face.glyph
        bitmap = glyph.bitmap
        cover = numpy.array(bitmap.buffer, dtype=float).reshape(bitmap.rows, bitmap.pitch)[:, :bitmap.width]
        row0, column0 = int(round(baseline - glyph.bitmap_top)), int(round(pen + glyph.bitmap_left))
        region = coverage[row0:row0 + bitmap.rows, column0:column0 + bitmap.width]
        numpy.maximum(region, cover[:region.shape[0], :region.shape[1]], out=region)
        pen += int(glyph.advance.x / 64.0 + 0.5)
    bg = numpy.array(background, dtype=float)
    expected = bg + coverage[:, :, None] / 255.0 * (255.0 - bg)
    rows = slice(int(top) - 2, int(top) + 22)
    columns = slice(int(x0) - 2, int(x0) + 80)
    difference = numpy.abs(frame[rows, columns].astype(float) - numpy.round(expected[rows, columns]))
    covered = int((coverage[rows, columns] > 0).sum())
    if covered < 40:
        fail("%s: only %d text pixels expected" % (what, covered))
    if difference.max() > 2:
        y, x, _ = numpy.unravel_index(difference.argmax(), difference.shape)
        fail("%s: text pixel (%d, %d) is %s, FreeType gives %s" %
             (what, x + columns.start, y + rows.start, frame[rows, columns][y, x], numpy.round(expected[rows, columns][y, x])))


def check_frame(frame, api):
    rects = layout()
    wx, wy, ww, wh = WINDOW
    expect_colour(frame, (wx + 2, wy + 2, ww - 4, 16), WINDOW_COLOUR, "OpenGL ES %d window top" % api)
    expect_colour(frame, (wx + 2, wy + 160 - 6, ww - 4, 4), WINDOW_COLOUR, "OpenGL ES %d window bottom" % api)
    expect_colour(frame, (0, 0, WIDTH, wy - 1), (0, 0, 0), "OpenGL ES %d above the window" % api)
    expect_colour(frame, (0, wy + wh + 1, WIDTH, HEIGHT - wy - wh - 1), (0, 0, 0), "OpenGL ES %d below the window" % api)
    for name, _, background, text in CONTROLS:
        x, y, w, h = rects[name]
        colour = background or WINDOW_COLOUR
        # Right of the text, and the gaps of the margins around the control.
        expect_colour(frame, (x + 120, y + 1, w - 122, h - 2), colour, "OpenGL ES %d %s background" % (api, name))
        expect_colour(frame, (x + 1, y - 4, w - 2, 4), WINDOW_COLOUR, "OpenGL ES %d above the %s" % (api, name))
        expect_text(frame, text, x + PADDING, y + PADDING, colour, "OpenGL ES %d %s text" % (api, name))


def main(player, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    rects = layout()
    script = os.path.join(os.path.dirname(scratch.rstrip("/")), "gui-layout-input.txt")
    field, button = centre(rects["field"]), centre(rects["button"])
    with open(script, "w", encoding="utf-8") as f:
        f.write(INPUT % (field + field + button + button))
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=16, switches=["--input", script])
        got = [line[len(PREFIX):] for line in lines if line.startswith(PREFIX)]
        if got != EXPECTED:
            fail("OpenGL ES %d: messages\n%s\nexpected\n%s\nlog:\n%s" % (api, "\n".join(got), "\n".join(EXPECTED), "\n".join(lines)))
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        check_frame(frame, api)
        print("OpenGL ES %d: messages as expected, window, controls and texts as computed" % api)


if __name__ == "__main__":
    main(*sys.argv[1:4])
