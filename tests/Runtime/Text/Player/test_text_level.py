""""Hello, world" in DejaVu Sans 16 drawn by norva-player headless on Mesa,
on both OpenGL ES devices: a GUIText (colour (255, 200, 101)) and a TextMesh
(white). Every screen pixel must equal FreeType's coverage of the same glyphs,
placed by FreeType's advances from where the level puts each pen, times the
text's colour, within 1.

Usage: test_text_level.py PLAYER HELLO_WORLD_DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_headless  # noqa: E402
import freetype  # noqa: E402

WIDTH, HEIGHT = 256, 64
DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXT = "Hello, world"
ASCENT = 15  # the level's font ascent
# (pen x, row of the block's top counted from the frame's top, colour) of the
# GUIText (position (0.03125, 0.8125)) and the TextMesh (world (-120, -4), one
# unit a pixel, the camera's view centred on the frame).
LABELS = ((8, HEIGHT - 52, (255, 200, 101)), (WIDTH // 2 - 120, HEIGHT // 2 + 4, (255, 255, 255)))


def expected_frame():
    face = freetype.Face(DEJAVU_SANS)
    face.set_char_size(16 * 64, 0, 72, 72)
    image = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    for pen_x, top, colour in LABELS:
        baseline = top + ASCENT
        pen = pen_x
        for c in TEXT:
            face.load_char(c, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
            glyph = face.glyph
            bitmap = glyph.bitmap
            for r in range(bitmap.rows):
                for k in range(bitmap.width):
                    x, y = pen + glyph.bitmap_left + k, baseline - glyph.bitmap_top + r
                    coverage = bitmap.buffer[r * bitmap.pitch + k]
                    if 0 <= x < WIDTH and 0 <= y < HEIGHT and coverage:
                        image[y][x] = tuple(round(v * coverage / 255.0) for v in colour)
            pen += int(glyph.advance.x / 64.0 + 0.5)
    return image


def check(player, data, scratch, api, expected):
    rows = screenshot_headless(player, data, scratch, api, WIDTH, HEIGHT)
    covered, worst, where = 0, 0, None
    for y in range(HEIGHT):
        for x in range(WIDTH):
            got = tuple(rows[y][x * 3:x * 3 + 3])
            want = expected[y][x]
            covered += want != (0, 0, 0)
            difference = max(abs(a - b) for a, b in zip(got, want))
            if difference > worst:
                worst, where = difference, (x, y, got, want)
    if covered < 400:
        fail("only %d pixels expected covered" % covered)
    if worst > 1:
        fail("OpenGL ES %d: pixel (%d, %d) from the top is %s, expected %s" % ((api,) + where))


def main(player, data, scratch):
    expected = expected_frame()
    for api in (2, 3):
        check(player, data, os.path.join(scratch, "es%d" % api), api, expected)
    print("text level: both labels drawn as FreeType covers them, on both devices")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
