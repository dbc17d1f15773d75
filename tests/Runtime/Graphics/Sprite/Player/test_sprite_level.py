"""A level written by norva-datawriter and drawn by norva-player headless on
Mesa, on both OpenGL ES devices: sprite renderers added by a script draw the
level's sprite with the builtin sprite material, the texture taken from each
renderer's property block and tinted by its colour. The screenshot's pixels
are compared with values computed from the scene: where each half of each
sprite projects through the camera's field of view, and texel times tint.

Usage: test_sprite_level.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

SIZE = 128
TAN_HALF_FOV = math.tan(math.radians(30.0))
DEPTH = 5.0
WHITE, YELLOW = (1.0, 1.0, 1.0), (1.0, 1.0, 0.0)
# Sprite centre x and tint; the sprite is one unit wide, left half white.
SPRITES = ((-1.5, (1.0, 0.5, 1.0)), (1.5, (0.0, 1.0, 1.0)))


def project(x):
    """Pixel column (or row from the bottom) of a point at the sprites' depth."""
    return SIZE * 0.5 * (1.0 + x / (DEPTH * TAN_HALF_FOV))


def byte(value):
    return int(min(max(value, 0.0), 1.0) * 255.0 + 0.5)


def main(player, data, scratch):
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, SIZE, SIZE, 2)
        output = "\n".join(lines)
        if sum(line.startswith("SpriteMaker: ") and line.endswith(" draws Card") for line in lines) != 2:
            fail("the script did not add both sprite renderers:\n" + output)

        def expect(x, y_up, colour, what):
            row = rows[SIZE - 1 - int(y_up)]
            got = tuple(row[int(x) * 3:int(x) * 3 + 3])
            if any(abs(a - b) > 2 for a, b in zip(got, colour)):
                fail("OpenGL ES %d, %s: pixel (%d, %d) is %s, expected %s" % (api, what, x, y_up, got, colour))

        middle = SIZE * 0.5
        for centre, tint in SPRITES:
            for offset, texel, half in ((-0.25, WHITE, "left"), (0.25, YELLOW, "right")):
                colour = tuple(byte(t * c) for t, c in zip(texel, tint))
                for y in (-0.25, 0.0, 0.25):
                    expect(project(centre + offset), project(y), colour, "%s half of the sprite at %g" % (half, centre))
            # Just outside its edges: the clear colour.
            for x in (centre - 0.6, centre + 0.6):
                expect(project(x), middle, (0, 0, 0), "beside the sprite at %g" % centre)
            expect(project(centre), project(0.6), (0, 0, 0), "above the sprite at %g" % centre)
        expect(middle, middle, (0, 0, 0), "between the sprites")
    print("sprite level: two tinted sprites drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:4])
