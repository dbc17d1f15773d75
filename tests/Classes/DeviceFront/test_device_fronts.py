"""The same frames through each graphics device the player can put in front:
the real device directly (--gfx-direct, the default), the threaded client with
its render worker (--gfx-threaded) and the client without a worker thread
(--gfx-client), on OpenGL ES 2 and 3. The screenshots must be byte-identical:
the sample at frame 90 (sky, lawn, transparent sprite, GUI text), a text level
(GUI text and a text mesh) and a level whose second camera clears a part of the
screen over a transparent quad; that level's pixels are also checked against
the scene.

Usage: test_device_fronts.py PLAYER SAMPLE_DATA TEXT_DATA PARTIAL_CLEAR_DATA SCRATCH
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Runtime", "Player"))
from check_capture_png import read_png  # noqa: E402

FRONTS = (("--gfx-direct", "direct"), ("--gfx-threaded", "threaded client"), ("--gfx-client", "client"))


def shoot(player, data, scratch, api, switch, frames, size):
    shot = os.path.join(scratch, "shot.png")
    lines = run_headless(player, data, scratch, frames, size, ["-targetIOSGraphics", str(api), switch, "--screenshot", shot])
    return lines, read_png(shot)


def compare(player, data, scratch, what, frames, size):
    """The direct device's rows on each API, after checking every front drew the same bytes."""
    direct = {}
    for api in (2, 3):
        shots = {}
        for switch, name in FRONTS:
            lines, shot = shoot(player, data, os.path.join(scratch, "%s-%d-%s" % (what, api, switch[6:])), api, switch, frames,
                                size)
            if "norva-player: graphics device: %s" % name not in lines:
                fail("%s, OpenGL ES %d, %s: the summary does not name the device\n%s" % (what, api, switch, "\n".join(lines)))
            if not any(line.endswith(" 0 error and 0 warning lines logged") for line in lines):
                fail("%s, OpenGL ES %d, %s: the run logged errors\n%s" % (what, api, switch, "\n".join(lines)))
            shots[name] = shot
        width, height, rows = shots["direct"]
        for name, (w, h, other) in shots.items():
            if (w, h) != (width, height):
                fail("%s, OpenGL ES %d: %s drew %dx%d" % (what, api, name, w, h))
            for y, (a, b) in enumerate(zip(rows, other)):
                if a != b:
                    x = next(i for i in range(len(a)) if a[i] != b[i]) // 3
                    fail("%s, OpenGL ES %d: %s differs from direct first at pixel (%d, %d): %s against %s" %
                         (what, api, name, x, y, tuple(b[x * 3:x * 3 + 3]), tuple(a[x * 3:x * 3 + 3])))
        direct[api] = rows
    return direct


def check_partial_clear(rows, api):
    size = 256
    tan_half = math.tan(math.radians(30.0))

    def pixel(x, y_up):
        row = rows[size - 1 - y_up]
        return tuple(row[x * 3:x * 3 + 3])

    # The inset camera's viewport, the middle quarter: blue around its own view of
    # the green quad (centre x 0.4 / (6 tan 30) of its 128-pixel width).
    inset_green = int(64 + 64 * (1.0 + 0.4 / (6.0 * tan_half)))
    expected = [((2, 2), (0, 0, 0), "the first camera's clear"),
                ((50, 128), (128, 0, 0), "the transparent red quad over the clear"),
                ((70, 128), (0, 0, 255), "the inset's clear over the red quad"),
                ((inset_green, 128), (0, 255, 0), "the inset's green quad"),
                ((200, 200), (0, 0, 0), "the first camera's clear outside the inset")]
    for (x, y), colour, what in expected:
        got = pixel(x, y)
        if any(abs(a - b) > 2 for a, b in zip(got, colour)):
            fail("partial clear, OpenGL ES %d: %s at (%d, %d) is %s, expected %s" % (api, what, x, y, got, colour))


def main(player, sample, text, partial, scratch):
    compare(player, sample, scratch, "sample", 90, "160x240")
    compare(player, text, scratch, "text", 1, "256x64")
    for api, rows in compare(player, partial, scratch, "partial clear", 1, "256x256").items():
        check_partial_clear(rows, api)
    print("device fronts: the sample, the text level and the partial clear drew the same bytes through all three")


if __name__ == "__main__":
    main(*sys.argv[1:6])
