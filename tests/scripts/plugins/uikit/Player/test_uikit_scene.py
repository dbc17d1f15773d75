"""The UI kit in norva-player headless on Mesa, on both OpenGL ES devices: a
script builds a UI root whose plain panel holds quads of materials A, B, A and
whose soft-clipping child panel holds a quad larger than its region. The plain
panel must draw three batches; every pixel checked must equal the colour
worked out here from the quads' rectangles, their order, alpha blending over
the root camera's grey, and the clip region's fade over its soft border.

Usage: test_uikit_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 640, 480
TOLERANCE = 2
GREY = (0.5, 0.5, 0.5)
# Quads of the plain panel in draw order: centre, size, colour, alpha byte.
QUADS = [
    ((-200, 100), (80, 60), (1.0, 0.0, 0.0), 255),
    ((-140, 100), (80, 60), (0.0, 1.0, 0.0), 255),
    ((-110, 120), (80, 60), (0.0, 0.0, 1.0), int(0.5 * 255)),
]
# The clipping panel at (100, -50): region 200 x 100 around it, soft border 20 x 10,
# holding a white quad of 300 x 200.
CLIP_CENTRE, CLIP_HALF, SOFT = (100, -50), (100, 50), (20, 10)


def blend(dst, src, alpha):
    return tuple(s * alpha + d * (1.0 - alpha) for s, d in zip(src, dst))


def expected(x, y):
    """The colour at the pixel centre (x, y) in UI units around the screen's centre."""
    colour = GREY
    for (cx, cy), (w, h), rgb, a in QUADS:
        if cx - w / 2 <= x <= cx + w / 2 and cy - h / 2 <= y <= cy + h / 2:
            colour = blend(colour, rgb, a / 255.0)
    # The clip shader: position scaled into -1..1 over the region, faded by
    # half size over softness towards each edge.
    qx = (x - CLIP_CENTRE[0]) / CLIP_HALF[0]
    qy = (y - CLIP_CENTRE[1]) / CLIP_HALF[1]
    fade = min((1 - abs(qx)) * CLIP_HALF[0] / SOFT[0], (1 - abs(qy)) * CLIP_HALF[1] / SOFT[1])
    fade = max(0.0, min(1.0, fade))
    if abs(x - CLIP_CENTRE[0]) <= 150 and abs(y - CLIP_CENTRE[1]) <= 100:
        colour = blend(colour, (1.0, 1.0, 1.0), fade)
    return tuple(c * 255.0 for c in colour)


def points():
    """Pixel columns and rows (from the bottom) inside and around each quad and across the fade."""
    chosen = []
    for (cx, cy), (w, h), _, _ in QUADS:
        for fx in (-0.4, -0.1, 0.1, 0.4):
            for fy in (-0.4, 0.0, 0.4):
                chosen.append((cx + fx * w, cy + fy * h))
        chosen.append((cx - w / 2 - 3, cy))
        chosen.append((cx, cy + h / 2 + 3))
    for dx in range(-104, 105, 4):
        chosen.append((CLIP_CENTRE[0] + dx + 0.5, CLIP_CENTRE[1] + 0.5))
    for dy in range(-54, 55, 2):
        chosen.append((CLIP_CENTRE[0] + 0.5, CLIP_CENTRE[1] + dy + 0.5))
    return [(int(WIDTH / 2 + x), int(HEIGHT / 2 + y)) for x, y in chosen]


def main(player, data, scratch):
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=4)
        output = "\n".join(lines)
        if not any("UIKitScene: plain panel 3 batches at 3000, clipped panel 1 at 3003" in line for line in lines):
            fail("OpenGL ES %d: the panels did not batch as A, B, A and one:\n%s" % (api, output))
        checked = 0
        for column, row_up in points():
            x = column + 0.5 - WIDTH / 2
            y = row_up + 0.5 - HEIGHT / 2
            want = expected(x, y)
            row = rows[HEIGHT - 1 - row_up]
            got = tuple(row[3 * column + i] for i in range(3))
            if any(abs(g - w) > TOLERANCE for g, w in zip(got, want)):
                fail("OpenGL ES %d: pixel (%d, %d up) is %s, expected %s" % (api, column, row_up, got,
                                                                             tuple(round(w, 1) for w in want)))
            checked += 1
        print("OpenGL ES %d: %d pixels as expected" % (api, checked))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(*sys.argv[1:4])
