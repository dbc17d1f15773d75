"""The kit's debug log overlay in norva-player headless on Mesa, on both
OpenGL ES devices: the level logs 25 lines at its start, and the overlay's
automatic-layout labels (the game skin's light grey text, on a white clear)
show the last 21, one under the other from the top left, and nothing else.

Usage: test_debug_log_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 320, 480
SHOWN = 21


def bands(rows):
    """Runs of rows holding text (pixels not white): (first, last, leftmost column)."""
    found, start, left = [], None, WIDTH
    for y, row in enumerate(rows):
        lit = [x for x in range(WIDTH) if min(row[3 * x:3 * x + 3]) < 250]
        if lit and start is None:
            start, left = y, lit[0]
        elif lit:
            left = min(left, lit[0])
        if not lit and start is not None:
            found.append((start, y - 1, left))
            start, left = None, WIDTH
    if start is not None:
        found.append((start, len(rows) - 1, left))
    return found


def main(player, data, scratch):
    for api in (2, 3):
        rows, _ = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=4)
        got = bands(rows)
        if len(got) != SHOWN:
            fail("OpenGL ES %d: %d lines of text, %d expected: %s" % (api, len(got), SHOWN, got))
        steps = {b[0] - a[0] for a, b in zip(got, got[1:])}
        if len(steps) != 1:
            fail("OpenGL ES %d: the lines are not evenly spaced: %s" % (api, got))
        if got[0][0] > 8 or any(left > 4 for _, _, left in got):
            fail("OpenGL ES %d: the lines do not start at the top left: %s" % (api, got))
        print("OpenGL ES %d: %d lines, %d pixels apart, from the top left" % (api, len(got), steps.pop()))


if __name__ == "__main__":
    main(*sys.argv[1:4])
