"""The UI kit's panel in norva-player headless on Mesa (640 x 960), on both
OpenGL ES devices, driven by scripted touches (--input): the button is
pressed and released, then the list is dragged up 300 px. The level's script
must log press, release, click and the button's callback, then the drag and
where the view came to rest. A screenshot taken during the press must show
the pressed tint, the atlas texels at their rectangles, the label's first
text in FreeType's coverage within 2 and the rows at their first places; one
taken after the drag must show the callback's text and the rows moved by what
the drag and the spring give: the content may move only as far as its end
(100 px), so the spring brings the 300 px drag back to there, with the rows
above the view clipped.

Usage: test_uikit_panel_scene.py PLAYER DATA SCRATCH FIXTURES
FIXTURES holds the atlas and layout.json written by make_panel_level.py.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402
from PIL import Image  # noqa: E402
from test_uikit_image_text import sliced  # noqa: E402
from uikit_glyphs import dynamic_label  # noqa: E402

WIDTH, HEIGHT = 640, 960
CENTRE = (WIDTH // 2, HEIGHT // 2)
TOLERANCE = 2
GREY = 127.5
PREFIX = "UIKitPanelScene: "
# Screen pixels from the top left. The button's centre is UI (140, 180),
# screen (460, 300); the drag starts on the list at screen (320, 700) and
# moves up 10 px a tick for 30 ticks.
PRESS_TICK, RELEASE_TICK, DRAG_TICK = 5, 40, 60
DURING_PRESS_FRAMES = 35
AFTER_DRAG_FRAMES = 300
SCROLLED = 100


def input_script():
    lines = ["# the button pressed and released, then the list dragged up 300 px",
             "%d touch 0 began 460 300" % PRESS_TICK, "%d touch 0 ended 460 300" % RELEASE_TICK,
             "%d touch 1 began 320 700" % DRAG_TICK]
    for k in range(1, 31):
        lines.append("%d touch 1 moved 320 %d" % (DRAG_TICK + k, 700 - 10 * k))
    lines.append("%d touch 1 ended 320 400" % (DRAG_TICK + 32))
    return "\n".join(lines) + "\n"


def expected_pixels(fixtures, pressed):
    with open(os.path.join(fixtures, "layout.json")) as f:
        level = json.load(f)
    layout, border = level["layout"], level["border"]
    atlas = Image.open(os.path.join(fixtures, "atlas.png")).convert("RGBA")
    want = {}

    def at(x, y):
        return (CENTRE[0] + x, CENTRE[1] + y)

    # Frame (nine-slice) and icons (1:1), their atlas rows from the top.
    frame = layout["frame"]
    fw, fh = level["frame"]
    for j in range(frame["size"][1]):
        for i in range(frame["size"][0]):
            tx = sliced(i, frame["size"][0], border, fw)
            ty = fh - 1 - sliced(j, frame["size"][1], border, fh)
            want[at(frame["at"][0] + i, frame["at"][1] + j)] = atlas.getpixel((tx, ty))[:3]
    for name in ("icon1", "icon2"):
        icon = layout[name]
        ax, ay = icon["atlas"]
        for j in range(icon["size"][1]):
            for i in range(icon["size"][0]):
                want[at(icon["at"][0] + i, icon["at"][1] + j)] = atlas.getpixel((ax + i, ay + icon["size"][1] - 1 - j))[:3]
    # The label's box, then its glyphs.
    label = layout["label"]
    for j in range(label["size"][1]):
        for i in range(label["size"][0]):
            want[at(label["at"][0] + i, label["at"][1] - 1 - j)] = (GREY, GREY, GREY)
    text = label["text"] if pressed else label["clicked"]
    dynamic_label(want, CENTRE, label["at"], text, label["colour"], level["fontSize"], GREY)
    # The button inside a margin of 2 (the collider's edge is not drawn).
    button = layout["button"]
    colour = tuple(button["pressed"] if pressed else button["colour"])
    for j in range(2, button["size"][1] - 2):
        for i in range(2, button["size"][0] - 2):
            want[at(button["at"][0] + i, button["at"][1] + j)] = colour
    # Rows along columns inside the view: each row's middle pixel line, and
    # the background where clipped rows would be.
    view = layout["view"]
    top = view["centre"][1] + view["size"][1] // 2
    bottom = view["centre"][1] - view["size"][1] // 2
    shift = 0 if pressed else SCROLLED
    height = view["rowSize"][1]
    for i, c in enumerate(level["rowColours"]):
        y = top - height * i - height // 2 + shift
        if bottom + 2 <= y < top - 2:
            for x in (-100, 0, 100):
                want[at(x, y)] = tuple(c)
    for y in list(range(top + 2, top + 100, 7)) + list(range(bottom - 60, bottom - 2, 7)):
        for x in (-100, 0, 100):
            want[at(x, y)] = (GREY, GREY, GREY)
    return want


def logged(api, lines, expected, closing=()):
    """The script's log is expected, followed by at most the closing lines
    (the player releases a touch still held when the run ends)."""
    got = [line[len(PREFIX):] for line in lines if line.startswith(PREFIX)]
    if got[:len(expected)] != expected or got[len(expected):] not in ([], list(closing)):
        fail("OpenGL ES %d: the script logged\n%s\nexpected\n%s" % (api, "\n".join(got), "\n".join(expected)))


def check(api, rows, want, when):
    wrong = []
    for (column, row_up), colour in sorted(want.items()):
        row = rows[HEIGHT - 1 - row_up]
        got = tuple(row[3 * column + i] for i in range(3))
        if any(abs(g - w) > TOLERANCE for g, w in zip(got, colour)):
            wrong.append("(%d, %d up) %s, expected %s" % (column, row_up, got, tuple(round(v, 1) for v in colour)))
    if wrong:
        fail("OpenGL ES %d %s: %d of %d pixels differ, first:\n%s" % (api, when, len(wrong), len(want), "\n".join(wrong[:20])))


def main(player, data, scratch, fixtures):
    os.makedirs(scratch, exist_ok=True)
    script = os.path.join(os.path.dirname(scratch.rstrip("/")), "uikit-panel-input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(input_script())
    during, after = expected_pixels(fixtures, True), expected_pixels(fixtures, False)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=DURING_PRESS_FRAMES, switches=["--input", script])
        logged(api, lines, ["press"], closing=["release"])
        check(api, rows, during, "during the press")
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=AFTER_DRAG_FRAMES, switches=["--input", script])
        logged(api, lines, ["press", "release", "click", "callback Clicked", "drag begins", "drag ends", "view at rest %d" % SCROLLED])
        check(api, rows, after, "after the drag")
        print("OpenGL ES %d: %d and %d pixels as expected" % (api, len(during), len(after)))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(*sys.argv[1:5])
