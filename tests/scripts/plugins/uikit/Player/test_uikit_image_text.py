"""The UI kit's images and text in norva-player headless on Mesa, on both
OpenGL ES devices: a nine-slice atlas sprite, a half-filled bar, a texture
widget, a label in DejaVu Sans 16 (an engine dynamic font) and one in a
bitmap font of the same glyphs. Sprite and picture pixels must equal the
texels the rules map them to (nearest filtering, whole pixels); label pixels
must equal FreeType's coverage times the label's colour over the grey
background, each glyph placed from FreeType's metrics as the text layout
places it, within 2.

Usage: test_uikit_image_text.py PLAYER DATA SCRATCH FIXTURES
FIXTURES holds the pictures and layout.json written by make_image_text_level.py.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402
from PIL import Image  # noqa: E402
from uikit_glyphs import dynamic_label, over  # noqa: E402

WIDTH, HEIGHT = 640, 480
TOLERANCE = 2
GREY = 127.5


def sliced(p, length, border, size):
    """The texel along one axis for pixel p of a nine-slice widget."""
    if p < border:
        return p
    if p >= length - border:
        return size - (length - p)
    return border + int((p + 0.5 - border) * (size - 2 * border) / (length - 2 * border))


def expected_pixels(fixtures):
    """{(column, row from the bottom): (r, g, b)} for every pixel checked."""
    with open(os.path.join(fixtures, "layout.json")) as f:
        spec = json.load(f)
    layout, border = spec["layout"], spec["border"]
    atlas = Image.open(os.path.join(fixtures, "atlas.png")).convert("RGBA")
    picture = Image.open(os.path.join(fixtures, "picture.png")).convert("RGB")
    font = Image.open(os.path.join(fixtures, "font.png")).convert("RGBA")
    want = {}

    def area(at, size, margin=2):
        for j in range(-margin, size[1] + margin):
            for i in range(-margin, size[0] + margin):
                want[(WIDTH // 2 + at[0] + i, HEIGHT // 2 + at[1] + j)] = (GREY, GREY, GREY)

    # The frame: corners 1:1, edges and centre stretched; atlas rows from the top.
    frame = layout["frame"]
    area(frame["at"], frame["size"])
    fw, fh = spec["frame"]
    for j in range(frame["size"][1]):
        for i in range(frame["size"][0]):
            tx = sliced(i, frame["size"][0], border, fw)
            ty = fh - 1 - sliced(j, frame["size"][1], border, fh)
            want[(WIDTH // 2 + frame["at"][0] + i, HEIGHT // 2 + frame["at"][1] + j)] = atlas.getpixel((tx, ty))[:3]
    # The bar, drawn 1:1 over the filled share of its width; it sits at x 32 of the atlas.
    bar = layout["bar"]
    area(bar["at"], bar["size"])
    bw, bh = spec["bar"]
    for j in range(bh):
        for i in range(int(bw * bar["fill"])):
            want[(WIDTH // 2 + bar["at"][0] + i, HEIGHT // 2 + bar["at"][1] + j)] = atlas.getpixel((32 + i, bh - 1 - j))[:3]
    # The picture, 1:1.
    shown = layout["picture"]
    area(shown["at"], shown["size"])
    for j in range(shown["size"][1]):
        for i in range(shown["size"][0]):
            want[(WIDTH // 2 + shown["at"][0] + i, HEIGHT // 2 + shown["at"][1] + j)] = picture.getpixel((i, shown["size"][1] - 1 - j))

    def glyph(left, top, columns, rows, coverage, colour):
        """A glyph bitmap whose top-left pixel is at UI (left, top - 1)."""
        for r in range(rows):
            for k in range(columns):
                c = coverage(k, r)
                if c:
                    want[(WIDTH // 2 + left + k, HEIGHT // 2 + top - 1 - r)] = over(colour, c, GREY)

    # The dynamic label, from FreeType's metrics as the text layout uses them.
    label = layout["dynamic"]
    area([label["at"][0], label["at"][1] - label["size"][1]], label["size"])
    dynamic_label(want, (WIDTH // 2, HEIGHT // 2), label["at"], label["text"], label["colour"], spec["fontSize"], GREY)
    # The bitmap label: the glyph records' offsets, advances and kerning.
    label = layout["bitmap"]
    area([label["at"][0], label["at"][1] - label["size"][1]], label["size"])
    glyphs = {g["index"]: g for g in spec["glyphs"]}
    pen, previous = 0, 0
    for c in label["text"]:
        g = glyphs[ord(c)]
        pairs = g["kerning"]
        kerning = dict(zip(pairs[0::2], pairs[1::2])).get(previous, 0) if previous else 0
        glyph(label["at"][0] + pen + g["offsetX"] + kerning, label["at"][1] - g["offsetY"], g["width"], g["height"],
              lambda k, r, g=g: font.getpixel((g["x"] + k, g["y"] + r))[3], label["colour"])
        pen += g["advance"] + kerning
        previous = ord(c)
    return want


def main(player, data, scratch, fixtures):
    want = expected_pixels(fixtures)
    drawn = sum(1 for colour in want.values() if colour != (GREY, GREY, GREY))
    if drawn < 8000:
        fail("only %d pixels expected drawn" % drawn)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=4)
        if not any("UIKitImageTextScene: 5 widgets in" in line for line in lines):
            fail("OpenGL ES %d: the scene did not report its widgets:\n%s" % (api, "\n".join(lines)))
        wrong = []
        for (column, row_up), colour in sorted(want.items()):
            row = rows[HEIGHT - 1 - row_up]
            got = tuple(row[3 * column + i] for i in range(3))
            if any(abs(g - w) > TOLERANCE for g, w in zip(got, colour)):
                wrong.append("(%d, %d up) %s, expected %s" % (column, row_up, got, tuple(round(v, 1) for v in colour)))
        if wrong:
            fail("OpenGL ES %d: %d of %d pixels differ, first:\n%s" % (api, len(wrong), len(want), "\n".join(wrong[:20])))
        print("OpenGL ES %d: %d pixels as expected" % (api, len(want)))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(*sys.argv[1:5])
