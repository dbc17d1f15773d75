"""Levels written by norva-datawriter and drawn by norva-player headless on
Mesa, on both OpenGL ES devices; the screenshot's pixels are compared with
values computed from each scene: where objects project through the camera's
field of view, the sky face the camera looks at, blends of the materials'
colours.

Usage: test_camera_levels.py PLAYER SKY_AND_CUBE_DATA BLENDED_QUADS_DATA HUNDRED_CUBES_DATA SCRATCH
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_headless, screenshot_run  # noqa: E402

SIZE = 256
TAN_HALF_FOV = math.tan(math.radians(30.0))


def project(x, z):
    """Pixel column (or row from the bottom) of a point of the camera at the origin facing +z."""
    return SIZE * 0.5 * (1.0 + x / (z * TAN_HALF_FOV))


def shoot(player, data, scratch, api):
    rows = screenshot_headless(player, data, scratch, api, SIZE, SIZE)

    def pixel(x, y_up):
        row = rows[SIZE - 1 - int(y_up)]
        return tuple(row[int(x) * 3:int(x) * 3 + 3])
    return pixel


def expect(pixel, x, y, colour, what, tolerance=2):
    got = pixel(x, y)
    if any(abs(a - b) > tolerance for a, b in zip(got, colour)):
        fail("%s: pixel (%d, %d) is %s, expected %s" % (what, x, y, got, colour))


def sky_and_cube(player, data, scratch, api):
    pixel = shoot(player, data, scratch, api)
    what = "sky and cube, OpenGL ES %d" % api
    # The green cube (half size 0.5) at (2, 0, 10) covers its projected centre.
    x = int(project(2.0, 10.0))
    if x != 172:
        fail("the cube projects to column %d" % x)
    expect(pixel, x, 128, (0, 255, 0), what)
    # Past its right edge (x 2.5 at its near face, z 9.5) and in every corner:
    # the sky's face ahead of the camera, pass 0's red.
    expect(pixel, int(project(2.5, 9.5)) + 2, 128, (255, 0, 0), what)
    for cx, cy in ((2, 2), (SIZE - 3, 2), (2, SIZE - 3), (SIZE - 3, SIZE - 3)):
        expect(pixel, cx, cy, (255, 0, 0), what)


def blended_quads(player, data, scratch, api):
    pixel = shoot(player, data, scratch, api)
    what = "blended quads, OpenGL ES %d" % api
    # Blue over black (0, 0, 128), red over that (128, 0, 64); the other order
    # would give (64, 0, 128).
    expect(pixel, 128, 128, (128, 0, 64), what)
    # Between the blue quad's edge (z 6) and the red one's (z 5): red over black.
    blue_edge, red_edge = project(0.5, 6.0), project(0.5, 5.0)
    expect(pixel, int((blue_edge + red_edge) * 0.5), 128, (128, 0, 0), what)
    expect(pixel, int(red_edge) + 3, 128, (0, 0, 0), what)


def hundred_cubes(player, data, scratch, api):
    rows, lines = screenshot_run(player, data, scratch, api, SIZE, SIZE)
    what = "hundred cubes, OpenGL ES %d" % api
    # The player's statistics of its last frame: the cameras saw the 40 cubes in view.
    seen = [line for line in lines if line.startswith("norva-player: last frame: ")]
    if not seen or not seen[-1].startswith("norva-player: last frame: 40 renderers seen by the cameras"):
        fail("%s: statistics %s" % (what, seen))

    def pixel(x, y_up):
        row = rows[SIZE - 1 - int(y_up)]
        return tuple(row[int(x) * 3:int(x) * 3 + 3])
    # Each of the 40 is green at its projected centre, black between its
    # neighbours; the rest of the screen is black.
    for i in range(40):
        x, y = 2 * (i % 10) - 9, 2 * (i // 10) - 3
        expect(pixel, project(x, 20.0), project(y, 20.0), (0, 255, 0), what)
        expect(pixel, project(x + 1.0, 20.0), project(y, 20.0), (0, 0, 0), what)
    for cx, cy in ((2, 2), (SIZE - 3, 2), (2, SIZE - 3), (SIZE - 3, SIZE - 3), (SIZE // 2, SIZE - 3)):
        expect(pixel, cx, cy, (0, 0, 0), what)


def main(player, sky_data, quads_data, cubes_data, scratch):
    for api in (2, 3):
        sky_and_cube(player, sky_data, os.path.join(scratch, "sky%d" % api), api)
        blended_quads(player, quads_data, os.path.join(scratch, "quads%d" % api), api)
        hundred_cubes(player, cubes_data, os.path.join(scratch, "cubes%d" % api), api)
    print("camera levels: drawn as computed on both devices")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
