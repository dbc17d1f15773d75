"""The UI kit's controls in norva-player headless on Mesa, on both OpenGL ES
devices, driven by scripted touches (--input): a tap on the push button, a
drag of the slider's thumb from 25 % to 75 % and a tap on the second switch
of a group. The level's script must log the exact callback sequence; the
screenshot must show the fill up to the thumb's column and the second check
mark. A second run on the same preferences file, without input, must start
with the second switch on.

Usage: test_uikit_control_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 640, 480
TOLERANCE = 2
# Positions from the top left; one UI unit a pixel, the UI's origin at the
# centre (320, 240). The button is at UI (-200, 150); the slider's track runs
# from x -100 to 100 with the thumb at 25 % (x -50); the switches are at
# UI (-80, -120) and (80, -120). The drag moves 50 px (past a touch's 40),
# then 50 more: one value per move.
INPUT = """# a tap on the button, the thumb dragged to 75 %, a tap on the second switch
1 touch 0 began 120 90
2 touch 0 ended 120 90
4 touch 0 began 270 240
5 touch 0 moved 320 240
6 touch 0 moved 370 240
7 touch 0 ended 370 240
9 touch 0 began 400 360
10 touch 0 ended 400 360
"""
FIRST_RUN = [
    "slider 0.25", "First True", "Second False",
    "click Button",
    "slider 0.5", "slider 0.75", "slider released",
    "First False", "Second True",
]
SECOND_RUN = ["slider 0.25", "First False", "Second True"]
PREFIX = "UIKitControlScene: "
GREY, TRACK, BLUE, WHITE, GREEN = (128, 128, 128), (64, 64, 64), (0, 0, 255), (255, 255, 255), (0, 255, 0)
# Pixels as (column, rows up from the bottom): the fill's left end and its
# last column before the thumb (UI x 39), the track right of the thumb
# (UI x 61), the thumb above the track, where the thumb started, and the two
# switches' centres (the first's check mark faded out) with the second's
# box beside its check mark.
AFTER_DRAG = [((222, 240), BLUE), ((359, 240), BLUE), ((381, 240), TRACK), ((370, 255), WHITE), ((270, 255), GREY)]
SWITCHES = [((400, 120), GREEN), ((240, 120), TRACK), ((400, 103), TRACK)]
BEFORE_DRAG = [((259, 240), BLUE), ((281, 240), TRACK), ((270, 255), WHITE), ((370, 255), GREY)]


def check_pixels(api, rows, checks):
    for (column, row_up), want in checks:
        row = rows[HEIGHT - 1 - row_up]
        have = tuple(row[3 * column + i] for i in range(3))
        if any(abs(h - w) > TOLERANCE for h, w in zip(have, want)):
            fail("OpenGL ES %d: pixel (%d, %d up) is %s, expected %s" % (api, column, row_up, have, want))


def logged(api, lines, expected):
    got = [line[len(PREFIX):] for line in lines if line.startswith(PREFIX)]
    if got != expected:
        fail("OpenGL ES %d: callbacks\n%s\nexpected\n%s" % (api, "\n".join(got), "\n".join(expected)))


def main(player, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    parent = os.path.dirname(scratch.rstrip("/"))
    script = os.path.join(parent, "uikit-control-input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(INPUT)
    for api in (2, 3):
        preferences = os.path.join(parent, "uikit-control-%d.prefs" % api)
        if os.path.exists(preferences):
            os.remove(preferences)
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=30, preferences=preferences,
                                     switches=["--input", script])
        logged(api, lines, FIRST_RUN)
        check_pixels(api, rows, AFTER_DRAG + SWITCHES)
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=10, preferences=preferences)
        logged(api, lines, SECOND_RUN)
        check_pixels(api, rows, BEFORE_DRAG + SWITCHES)
        print("OpenGL ES %d: both runs logged and drew as expected" % api)


if __name__ == "__main__":
    main(*sys.argv[1:4])
