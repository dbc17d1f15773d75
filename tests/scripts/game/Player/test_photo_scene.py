#!/usr/bin/env python3
"""The photo helper in norva-player: the camera routine starts the first camera
device and pausing stops it; a device without cameras gets none. Either way
the capture at the end of a frame is saved as a PNG file that pngcheck
accepts, as large as the screen and showing the camera's clear colour
(0.2, 0.4, 0.6), that is (51, 102, 153) in bytes.

Usage: test_photo_scene.py PLAYER DATA SCRATCH
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

CLEAR = tuple(round(c * 255) for c in (0.2, 0.4, 0.6))


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(player, data, scratch, cameras):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_PREFERENCES_PATH"] = os.path.join(scratch, "player.prefs")
    env["NORVA_CAMERA_DEVICES"] = cameras
    r = subprocess.run([player, "--headless", "--unpaced", "--strict", "--frames", "8", "--size", "96x64", data],
                       cwd=scratch, capture_output=True, text=True, timeout=120, env=env)
    if r.returncode != 0:
        fail("exit %d, stderr %r\n%s" % (r.returncode, r.stderr, r.stdout))
    return r.stdout.splitlines()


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
