"""A camera whose script filters its image (OnRenderImage blitting through a
material that writes one minus each colour), drawn by norva-player headless on
Mesa on both OpenGL ES devices: the screenshot holds the inverted colours of
the scene, computed from the clear colour, the cube's material and where the
cube projects.

Usage: test_inverted_image.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_camera_levels import SIZE, expect, project, shoot  # noqa: E402


def inverted(colour):
    return tuple(255 - round(c * 255) for c in colour)


def main(player, data, scratch):
    background = (0.2, 0.4, 0.6)
    green = (0.0, 1.0, 0.0)
    for api in (2, 3):
        pixel = shoot(player, data, os.path.join(scratch, "gles%d" % api), api)
        what = "inverted image, OpenGL ES %d" % api
        expect(pixel, int(project(2.0, 10.0)), SIZE // 2, inverted(green), what)
        for x, y in ((2, 2), (SIZE - 3, SIZE - 3), (SIZE // 2, SIZE // 2)):
            expect(pixel, x, y, inverted(background), what)
    print("inverted image: filtered as computed on both devices")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
