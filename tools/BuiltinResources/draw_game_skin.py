"""Draws the game skin's pictures: opaque RGB frames for the styles' nine-slice
backgrounds. Each picture has a one-pixel outline, a rim as wide as the
style's border whose texels all differ (so a misplaced or scaled corner shows)
and a flat inside that stretches without seams. The player tests import
texel() to compute where the frames' corner texels land on screen.

Usage: draw_game_skin.py FOLDER   (writes FOLDER/<name> for every picture)
"""
import os
import struct
import sys
import zlib

# name: (width, height, border left, right, top, bottom, outline, rim, inside)
PICTURES = {
    "box.png": (16, 16, 6, 6, 6, 6, (20, 20, 24), (70, 70, 80), (48, 48, 56)),
    "button.png": (16, 16, 6, 6, 6, 6, (16, 16, 16), (96, 96, 104), (72, 72, 80)),
    "button hover.png": (16, 16, 6, 6, 6, 6, (16, 16, 16), (112, 112, 124), (88, 88, 100)),
    "button active.png": (16, 16, 6, 6, 6, 6, (16, 16, 16), (60, 60, 68), (44, 44, 52)),
    "button on.png": (16, 16, 6, 6, 6, 6, (16, 16, 16), (80, 100, 140), (60, 76, 110)),
    "button on hover.png": (16, 16, 6, 6, 6, 6, (16, 16, 16), (96, 116, 156), (76, 92, 126)),
    "toggle.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (90, 90, 96), (64, 64, 70)),
    "toggle hover.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (106, 106, 114), (80, 80, 88)),
    "toggle active.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (56, 56, 62), (40, 40, 46)),
    "toggle on.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (90, 90, 96), (200, 200, 210)),
    "toggle on hover.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (106, 106, 114), (220, 220, 230)),
    "toggle on active.png": (16, 16, 4, 4, 4, 4, (16, 16, 16), (56, 56, 62), (170, 170, 180)),
    "textfield.png": (12, 12, 3, 3, 3, 3, (12, 12, 12), (40, 40, 44), (28, 28, 30)),
    "textfield hover.png": (12, 12, 3, 3, 3, 3, (12, 12, 12), (52, 52, 58), (34, 34, 38)),
    "textfield on.png": (12, 12, 3, 3, 3, 3, (12, 12, 12), (70, 90, 130), (30, 30, 34)),
    "window.png": (32, 32, 8, 8, 16, 8, (10, 10, 12), (60, 64, 84), (36, 38, 48)),
    "window on.png": (32, 32, 8, 8, 16, 8, (10, 10, 12), (72, 78, 104), (40, 42, 54)),
    "horizontalslider.png": (12, 12, 3, 3, 0, 0, (20, 20, 20), (50, 50, 54), (34, 34, 38)),
    "verticalslider.png": (12, 12, 0, 0, 3, 3, (20, 20, 20), (50, 50, 54), (34, 34, 38)),
    "slider thumb.png": (12, 12, 0, 0, 0, 0, (20, 20, 20), (150, 150, 160), (150, 150, 160)),
    "slidert humb hover.png": (12, 12, 0, 0, 0, 0, (20, 20, 20), (176, 176, 186), (176, 176, 186)),
    "slider thumb active.png": (12, 12, 0, 0, 0, 0, (20, 20, 20), (120, 120, 130), (120, 120, 130)),
    "horizontal scrollbar.png": (16, 15, 4, 4, 0, 0, (20, 20, 20), (44, 44, 48), (32, 32, 36)),
    "horizontal scrollbar thumb.png": (16, 13, 5, 5, 5, 5, (20, 20, 20), (110, 110, 118), (90, 90, 98)),
    "vertical scrollbar.png": (15, 16, 0, 0, 4, 4, (20, 20, 20), (44, 44, 48), (32, 32, 36)),
    "vertical scrollbar thumb.png": (13, 16, 5, 5, 5, 5, (20, 20, 20), (110, 110, 118), (90, 90, 98)),
}


def texel(name, x, y):
    """The colour (r, g, b) of the picture's texel at (x, y), y from the top."""
    w, h, left, right, top, bottom, outline, rim, inside = PICTURES[name]
    if x == 0 or y == 0 or x == w - 1 or y == h - 1:
        return outline
    if x < left or x >= w - right or y < top or y >= h - bottom:
        shade = (x * 5 + y * 11) % 24
        return tuple(min(255, c + shade) for c in rim)
    return inside


def write_png(path, name):
    w, h = PICTURES[name][:2]
    rows = b"".join(b"\0" + bytes(c for x in range(w) for c in texel(name, x, y)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name in PICTURES:
        write_png(os.path.join(folder, name), name)


if __name__ == "__main__":
    main(sys.argv[1])
