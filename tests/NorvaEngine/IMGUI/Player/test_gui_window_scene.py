"""The immediate-mode GUI in norva-player headless on Mesa, on both OpenGL ES
devices, driven by scripted touches (--input) through the mouse emulation:
a drag of the window's title bar by (40, 30), then a tap on its button. The
level's script must log the game skin's button picture, the window's moves
and exactly one press. On the screenshot, the window's and the button's
nine-slice corners must hold the skin pictures' texels unscaled (computed by
the skin's drawer), the label's text must show over the window's inside, and
nothing may be drawn outside the moved window.

Usage: test_gui_window_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tools", "BuiltinResources"))
from player_run import fail, screenshot_run  # noqa: E402
from draw_game_skin import PICTURES, texel  # noqa: E402

WIDTH, HEIGHT = 640, 480
# Positions from the top left. The window starts at (100, 100), 200 x 120; its
# title bar is its top 20 pixels, its button (10, 70, 180, 30) inside it.
INPUT = """# drag the title bar by (40, 30), then tap the moved button
1 touch 0 began 150 110
2 touch 0 moved 170 125
3 touch 0 moved 190 140
4 touch 0 ended 190 140
6 touch 0 began 240 225
7 touch 0 ended 240 225
"""
EXPECTED = ["button GameSkin/button.png 16 16", "window 120 115", "window 140 130", "fed"]
# The moved window, its label (10, 30, 180, 20) and its button (10, 70, 180, 30).
WINDOW = (140, 130, 200, 120)
LABEL = (150, 160, 180, 20)
BUTTON = (150, 200, 180, 30)
# The window is focused once dragged, the pointer rests on the button after the
# tap: either state's picture may be the one drawn.
WINDOW_PICTURES = ("window.png", "window on.png")
BUTTON_PICTURES = ("button.png", "button hover.png")


def corner_texels(rect, picture):
    """Screen pixel -> colour for the four corners of the picture nine-sliced
    over rect: each corner's texels unscaled at the rectangle's corners."""
    x0, y0, w, h = rect
    tw, th, left, right, top, bottom = PICTURES[picture][:6]
    want = {}
    for cx, cw, tx in ((x0, left, 0), (x0 + w - right, right, tw - right)):
        for cy, ch, ty in ((y0, top, 0), (y0 + h - bottom, bottom, th - bottom)):
            for j in range(ch):
                for i in range(cw):
                    want[(cx + i, cy + j)] = texel(picture, tx + i, ty + j)
    return want


def pixel(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def check_corners(api, rows, what, rect, pictures):
    misses = {}
    for picture in pictures:
        want = corner_texels(rect, picture)
        bad = [(p, pixel(rows, *p), c) for p, c in want.items() if max(abs(a - b) for a, b in zip(pixel(rows, *p), c)) > 2]
        if not bad:
            return picture, len(want)
        misses[picture] = bad
    first = {k: v[:3] for k, v in misses.items()}
    fail("OpenGL ES %d: the %s's corners hold none of %s's texels: (pixel, got, expected) %s" % (api, what, pictures, first))
PREFIX = "GUIWindowScene: "


def main(player, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    script = os.path.join(os.path.dirname(scratch.rstrip("/")), "gui-window-input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(INPUT)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=12, switches=["--input", script])
        got = [line[len(PREFIX):] for line in lines if line.startswith(PREFIX)]
        if got != EXPECTED:
            fail("OpenGL ES %d: messages\n%s\nexpected\n%s" % (api, "\n".join(got), "\n".join(EXPECTED)))
        lit = [(x, y) for y, row in enumerate(rows) for x in range(WIDTH) if any(row[3 * x:3 * x + 3])]
        x0, y0, w, h = WINDOW
        outside = [p for p in lit if not (x0 <= p[0] < x0 + w and y0 <= p[1] < y0 + h)]
        if outside:
            fail("OpenGL ES %d: %d pixels drawn outside the moved window, first %s" % (api, len(outside), outside[:5]))
        window, window_count = check_corners(api, rows, "window", WINDOW, WINDOW_PICTURES)
        button, button_count = check_corners(api, rows, "button", BUTTON, BUTTON_PICTURES)
        inside = PICTURES[window][8]
        lx, ly, lw, lh = LABEL
        text = [(x, y) for y in range(ly, ly + lh) for x in range(lx, lx + lw)
                if max(abs(a - b) for a, b in zip(pixel(rows, x, y), inside)) > 2]
        if len(text) < 50:
            fail("OpenGL ES %d: %d label pixels differ from the window's inside, the label's text expected" % (api, len(text)))
        print("OpenGL ES %d: %d messages as expected; %s corners (%d texels), %s corners (%d texels); %d label pixels" %
              (api, len(got), window, window_count, button, button_count, len(text)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
