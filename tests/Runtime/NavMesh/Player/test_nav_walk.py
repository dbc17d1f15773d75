"""A pet's agent walks past an obstacle to its SetDestination target, in
norva-player on a data folder written by norva-datawriter (the plane's tile set
baked by the navigation baker).

Usage: test_nav_walk.py PLAYER DATA SCRATCH
The destination is taken; the pet arrives within 5 cm of (17, 10) in 6.5 s, never
closer to the obstacle's centre than the two radii (1 m and 0.5 m) allow, give or
take 5 cm; an obstacle added to a drawn box takes the box's size; nothing is
logged as an error or a warning.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

FRAMES = 300    # ten seconds of game time at 30 frames a second
ARRIVED = re.compile(r"^NavWalker: arrived at (-?\d+\.\d\d), (-?\d+\.\d\d) after (\d+\.\d\d) s, (\d+\.\d\d) from the obstacle")


def main(player, data, scratch):
    lines = run_headless(player, data, scratch, FRAMES, "80x60", ["--unpaced"])
    output = "\n".join(lines)
    if not any(line.endswith("0 error and 0 warning lines logged") for line in lines):
        fail("the run logged errors:\n" + output)
    if "NavWalker: SetDestination taken" not in lines:
        fail("the destination was not taken:\n" + output)
    if "NavWalker: the box's obstacle has radius 1.00 and height 3.00" not in lines:
        fail("the box's obstacle is not sized to the box:\n" + output)
    arrived = [m for m in (ARRIVED.match(line) for line in lines) if m]
    if len(arrived) != 1:
        fail("the pet did not arrive:\n" + output)
    x, z, seconds, closest = (float(arrived[0].group(i)) for i in range(1, 5))
    # Within 5 cm, give or take the rounding of the two printed coordinates.
    if math.hypot(x - 17.0, z - 10.0) > 0.05 + 0.0071:
        fail("the pet stopped at %.2f, %.2f" % (x, z))
    if closest < 1.45:
        fail("the pet came %.2f from the obstacle's centre" % closest)
    # 14 m at 3.5 m a second, with a little more for the way round.
    if seconds > 6.5:
        fail("the walk took %.2f s" % seconds)
    print("nav walk: arrived after %.2f s, %.2f from the obstacle" % (seconds, closest))


if __name__ == "__main__":
    main(*sys.argv[1:4])
