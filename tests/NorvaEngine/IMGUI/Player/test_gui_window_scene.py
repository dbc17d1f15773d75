"""The immediate-mode GUI in norva-player headless on Mesa, on both OpenGL ES
devices, driven by scripted touches (--input) through the mouse emulation:
a drag of the window's title bar by (40, 30), then a tap on its button. The
level's script must log the window's moves and exactly one press.

Usage: test_gui_window_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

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
EXPECTED = ["window 120 115", "window 140 130", "fed"]
# The label (10, 30, 180, 20) of the window moved to (140, 130).
LABEL = (150, 160, 180, 20)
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
        if len(lit) < 50:
            fail("OpenGL ES %d: %d pixels drawn, the label's text expected" % (api, len(lit)))
        x0, y0, w, h = LABEL
        outside = [p for p in lit if not (x0 <= p[0] < x0 + w and y0 <= p[1] < y0 + h)]
        if outside:
            fail("OpenGL ES %d: %d pixels drawn outside the moved label, first %s" % (api, len(outside), outside[:5]))
        print("OpenGL ES %d: %d messages as expected, %d label pixels" % (api, len(got), len(lit)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
