#!/usr/bin/env python3
"""The photo helper in norva-player: the camera routine starts the first camera
device and pausing stops it; a device without cameras gets none. Either way
the capture at the end of a frame is saved as a PNG file that pngcheck
accepts, as large as the screen and showing the camera's clear colour
(0.2, 0.4, 0.6), that is (51, 102, 153) in bytes.

Usage: test_photo_scene.py PLAYER DATA SCRATCH
"""
import os
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

CLEAR = tuple(round(c * 255) for c in (0.2, 0.4, 0.6))


def run(player, data, scratch, cameras):
    os.environ["NORVA_CAMERA_DEVICES"] = cameras
    return run_headless(player, data, scratch, 8, "96x64", ["--unpaced", "--strict"])


def check_photo(scratch, lines):
    if "PhotoTaker: saved 96x64" not in lines:
        fail("no photo was saved:\n" + "\n".join(lines))
    if os.path.exists(os.path.join(scratch, "none.png")):
        fail("a photo was saved before one was taken")
    path = os.path.join(scratch, "photo.png")
    check = subprocess.run(["pngcheck", path], capture_output=True, text=True)
    if check.returncode != 0:
        fail("pngcheck refused the photo: " + check.stdout + check.stderr)
    image = Image.open(path).convert("RGB")
    if image.size != (96, 64):
        fail("photo size %r" % (image.size,))
    for x, y in ((0, 0), (48, 32), (95, 63)):
        pixel = image.getpixel((x, y))
        if any(abs(a - b) > 1 for a, b in zip(pixel, CLEAR)):
            fail("pixel (%d, %d) is %r, the clear colour is %r" % (x, y, pixel, CLEAR))


def main(player, data, scratch):
    lines = run(player, data, scratch, "Back=pattern;Front=pattern,front")
    if "PhotoTaker: camera Back playing" not in lines or "PhotoTaker: camera paused for the photo" not in lines:
        fail("the granted camera did not start and pause:\n" + "\n".join(lines))
    check_photo(scratch, lines)
    lines = run(player, data, scratch, "")
    if "PhotoTaker: no camera" not in lines:
        fail("a camera started on a device without one:\n" + "\n".join(lines))
    check_photo(scratch, lines)
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:4])
