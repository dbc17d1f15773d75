"""The slot scene drawn by norva-player headless on Mesa on both OpenGL ES
devices at 256 x 256, run twice with one preference file. Each check is a
call that reaches its module through a hook slot:
- the left camera's half-screen viewport is cleared to its solid red by the
  clear quad and shows its yellow cube at the half's centre, while the right
  half keeps the full-screen camera's blue and green cube;
- the capsule primitive's collider is 2 high (radius 0.5), as its mesh;
- the screenshot the script queued is the same picture as --screenshot's,
  and its super-sized one (factor 2) is that picture at twice the size
  wherever the picture is one colour (jitter only moves edges);
- the quality level chosen in the first run is the one read in the second.

Usage: test_slot_scene.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
sys.path.insert(0, os.path.join(HERE, ".."))
from check_capture_png import read_png  # noqa: E402
from player_run import fail, screenshot_run  # noqa: E402

SIZE = 256
FRAMES = 6
TAN_HALF_FOV = math.tan(math.radians(30.0))


def column(x, z, left, width):
    """The pixel column of a point at height 0 for a camera covering
    columns left .. left + width of the square frame."""
    aspect = float(width) / SIZE
    return left + width * 0.5 * (1.0 + x / (z * TAN_HALF_FOV * aspect))


def logged(lines, prefix, what):
    found = [line for line in lines if line.startswith(prefix)]
    if len(found) != 1:
        fail("%s: no single '%s' line:\n%s" % (what, prefix, "\n".join(lines)))
    return found[0]


def check_picture(rows, what, scale=1):
    def expect(x, y_up, colour, name):
        row = rows[(SIZE - 1 - int(y_up)) * scale]
        got = tuple(row[int(x) * scale * 3:int(x) * scale * 3 + 3])
        if any(abs(a - b) > 2 for a, b in zip(got, colour)):
            fail("%s: %s at (%d, %d) is %s, expected %s" % (what, name, x, y_up, got, colour))

    half = SIZE // 2
    yellow = column(0.0, 10.0, 0, half)
    green = column(2.0, 10.0, 0, SIZE)
    if int(yellow) != 64 or int(green) != 172:
        fail("the cubes project to columns %d and %d" % (yellow, green))
    expect(yellow, 128, (255, 255, 0), "the left camera's cube")
    for x, y in ((2, 2), (half - 3, 2), (2, SIZE - 3), (half - 3, SIZE - 3), (yellow, 40)):
        expect(x, y, (255, 0, 0), "the left camera's clear colour")
    expect(green, 128, (0, 255, 0), "the full-screen camera's cube")
    for x, y in ((half + 2, 2), (SIZE - 3, 2), (half + 2, SIZE - 3), (SIZE - 3, SIZE - 3), (green, 40)):
        expect(x, y, (0, 0, 255), "the full-screen camera's clear colour")


def main():
    player, data, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    for api in (2, 3):
        what = "OpenGL ES %d" % api
        preferences = os.path.join(scratch, "es%d.prefs" % api)
        if os.path.exists(preferences):
            os.remove(preferences)
        first = os.path.join(scratch, "es%d-first" % api)
        rows, lines = screenshot_run(player, data, first, api, SIZE, SIZE, FRAMES, preferences)
        check_picture(rows, what)
        if logged(lines, "capsule height ", what) != "capsule height 2 radius 0.5":
            fail("%s: %s" % (what, logged(lines, "capsule height ", what)))
        if logged(lines, "quality level ", what) != "quality level 0":
            fail("%s, first run: %s" % (what, logged(lines, "quality level ", what)))
        captured = os.path.join(first, "capture.png")
        if not os.path.exists(captured):
            fail("%s: the script's screenshot was not written:\n%s" % (what, "\n".join(lines)))
        width, height, captured_rows = read_png(captured)
        if (width, height) != (SIZE, SIZE) or captured_rows != rows:
            fail("%s: the script's screenshot (%dx%d) differs from --screenshot's" % (what, width, height))
        width, height, super_rows = read_png(os.path.join(first, "super.png"))
        if (width, height) != (2 * SIZE, 2 * SIZE):
            fail("%s: the super-sized screenshot is %dx%d" % (what, width, height))
        check_picture(super_rows, what + ", super-sized", 2)

        second = os.path.join(scratch, "es%d-second" % api)
        _, lines = screenshot_run(player, data, second, api, SIZE, SIZE, 1, preferences)
        if logged(lines, "quality level ", what) != "quality level 1":
            fail("%s, second run: %s" % (what, logged(lines, "quality level ", what)))
    print("slot scene: drawn and wired as computed on both devices")


if __name__ == "__main__":
    main()
