"""The UI kit's events in norva-player headless on Mesa, on both OpenGL ES
devices, driven by scripted touches (--input): a tap on the quad "Tap" and a
drag of the quad "Drag". The level's script must log the exact message
sequence; the screenshot must show Tap in the green its click tweened it to
and Drag where the drag deltas put it, over the root camera's grey.

Usage: test_uikit_event_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 640, 480
TOLERANCE = 2
# Positions from the top left. Tap is centred at UI (-150, 0), Drag at (150, 0),
# both 100 x 100, one UI unit a pixel. The drag moves 45 px right (past the 40 px
# of a touch), then 30 px up.
INPUT = """# a tap on Tap, then a drag of Drag
1 touch 0 began 170 240
2 touch 0 ended 172 240
4 touch 0 began 470 240
5 touch 0 moved 515 240
6 touch 0 moved 515 210
7 touch 0 ended 515 210
"""
EXPECTED = [
    "Tap press True", "Tap select True", "Tap press False", "Tap click",
    "Drag press True", "Tap select False", "Drag select True",
    "Drag dragstart", "Drag over Drag", "Drag drag 45 0", "Drag drag 0 30",
    "Drag out Drag", "Drag dragend", "Drag press False",
]
PREFIX = "UIKitEventScene: "
GREY, GREEN, BLUE = (128, 128, 128), (0, 255, 0), (0, 0, 255)
# Drag ends centred at UI (195, 30): pixels 465..565 across, 220..320 up.
CHECKS = [((170, 240), GREEN), ((515, 270), BLUE), ((555, 310), BLUE), ((440, 200), GREY), ((470, 215), GREY)]


def main(player, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    script = os.path.join(os.path.dirname(scratch.rstrip("/")), "uikit-event-input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(INPUT)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=40, switches=["--input", script])
        got = [line[len(PREFIX):] for line in lines if line.startswith(PREFIX)]
        if got != EXPECTED:
            fail("OpenGL ES %d: messages\n%s\nexpected\n%s" % (api, "\n".join(got), "\n".join(EXPECTED)))
        for (column, row_up), want in CHECKS:
            row = rows[HEIGHT - 1 - row_up]
            have = tuple(row[3 * column + i] for i in range(3))
            if any(abs(h - w) > TOLERANCE for h, w in zip(have, want)):
                fail("OpenGL ES %d: pixel (%d, %d up) is %s, expected %s" % (api, column, row_up, have, want))
        print("OpenGL ES %d: %d messages and %d pixels as expected" % (api, len(got), len(CHECKS)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
