"""A level written by norva-datawriter and run by norva-player headless on Mesa,
on both OpenGL ES devices: a script fills a texture, draws it with a material
on a found shader through a camera into a render texture, reads that back and
encodes it as PNG. The file must pass pngcheck, and PIL must find each texel's
colour where the camera projects that quarter of the quad.

Usage: test_texture_round_trip.py PLAYER DATA SCRATCH
"""
import math
import os
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

SIZE = 64
DEPTH = 5.0
TAN_HALF_FOV = math.tan(math.radians(30.0))
RED, BLUE, GREEN, WHITE = (255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 255)
# The camera's clear colour (0.25, 0.5, 0.75) in bytes.
CLEAR = tuple(int(c * 255.0 + 0.5) for c in (0.25, 0.5, 0.75))


def project(v):
    """Pixel column (or row from the bottom) of a point at the quad's depth."""
    return SIZE * 0.5 * (1.0 + v / (DEPTH * TAN_HALF_FOV))


def main(player, data, scratch):
    for api in (2, 3):
        lines = run_headless(player, data, scratch, 4, "%dx%d" % (SIZE, SIZE), ["-targetIOSGraphics", str(api)])
        output = "\n".join(lines)
        if "TextureRoundTrip: material on Unlit/Texture" not in lines:
            fail("OpenGL ES %d: the script found no shader:\n%s" % (api, output))
        if not any(line.startswith("TextureRoundTrip: read back ") for line in lines):
            fail("OpenGL ES %d: the script did not write the PNG:\n%s" % (api, output))
        if not any(line.endswith("0 error and 0 warning lines logged") for line in lines):
            fail("OpenGL ES %d: the run logged errors:\n%s" % (api, output))
        path = os.path.join(scratch, "roundtrip.png")
        check = subprocess.run(["pngcheck", path], capture_output=True, text=True)
        if check.returncode != 0:
            fail("pngcheck refuses the PNG: " + check.stdout + check.stderr)
        image = Image.open(path).convert("RGB")
        if image.size != (SIZE, SIZE):
            fail("the PNG is %dx%d" % image.size)

        def expect(x, y_up, colour, what):
            got = image.getpixel((int(x), SIZE - 1 - int(y_up)))
            if any(abs(a - b) > 1 for a, b in zip(got, colour)):
                fail("OpenGL ES %d, %s: pixel (%d, %d up) is %s, expected %s\n%s" % (api, what, x, y_up, got, colour, output))

        # Quarters of the quad at their centres (+-0.5 units), then just outside it.
        for x, y, colour, what in ((-0.5, -0.5, RED, "bottom left"), (0.5, -0.5, BLUE, "bottom right"),
                                   (-0.5, 0.5, GREEN, "top left"), (0.5, 0.5, WHITE, "top right")):
            expect(project(x), project(y), colour, what + " quarter")
        for x, y in ((-1.2, 0.0), (1.2, 0.0), (0.0, 1.2), (0.0, -1.2)):
            expect(project(x), project(y), CLEAR, "beside the quad at (%g, %g)" % (x, y))
    print("texture round trip: filled, drawn, rendered, read back and encoded as computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
