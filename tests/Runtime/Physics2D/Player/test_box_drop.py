"""Ten boxes dropped by a script onto a floor, in norva-player on a data folder
written by norva-datawriter.

Usage: test_box_drop.py PLAYER DATA SCRATCH
Each box and the floor hear one enter from each other in the same step, with
opposite normals; the first stay of each follows its enter; nobody exits; after
three seconds every box rests on the floor and a ray down through x = 0.5 meets
the sixth box's top.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

FRAMES = 120    # four seconds at 30 frames a second
BOXES = 10
MESSAGE = re.compile(r"^(Box\d|Floor): (enter|stay|exit) (Box\d|Floor) at (\d+\.\d\d)(, normal y (-?\d\.\d))?$")


def main(player, data, scratch):
    lines = run_headless(player, data, scratch, FRAMES, "80x120")
    output = "\n".join(lines)
    if "BoxDropper: dropped %d boxes" % BOXES not in lines:
        fail("no boxes dropped:\n" + output)

    # (receiver, kind, other) -> [(line index, fixed time, normal y)]
    heard = {}
    for index, line in enumerate(lines):
        m = MESSAGE.match(line)
        if m:
            key = (m.group(1), m.group(2), m.group(3))
            heard.setdefault(key, []).append((index, m.group(4), m.group(6)))
    if any(kind == "exit" for _, kind, _ in heard):
        fail("a pair exited:\n" + output)
    for i in range(BOXES):
        box = "Box%d" % i
        for receiver, other, normal in ((box, "Floor", "1.0"), ("Floor", box, "-1.0")):
            enters = heard.get((receiver, "enter", other), [])
            stays = heard.get((receiver, "stay", other), [])
            if len(enters) != 1 or len(stays) != 1:
                fail("%s heard %d enters and %d first stays of %s:\n%s" % (receiver, len(enters), len(stays), other, output))
            if enters[0][2] != normal:
                fail("%s: enter of %s with normal y %s, not %s" % (receiver, other, enters[0][2], normal))
            if not (stays[0][0] > enters[0][0] and float(stays[0][1]) > float(enters[0][1])):
                fail("%s: the first stay of %s comes before its enter" % (receiver, other))
        # Both sides of a pair hear its enter from the same step.
        if heard[(box, "enter", "Floor")][0][1] != heard[("Floor", "enter", box)][0][1]:
            fail("%s and the floor entered in different steps" % box)

    rest = [line for line in lines if line.startswith("BoxDropper: ") and "rest on the floor" in line]
    if len(rest) != 1 or not rest[0].startswith("BoxDropper: %d of %d boxes rest on the floor" % (BOXES, BOXES)):
        fail("not every box rests on the floor: %r\n%s" % (rest, output))
    # The sixth box's top at 0.8, give or take the skins of the shapes.
    ray = [re.match(r"^BoxDropper: the ray down at x = 0\.5 meets Box5 at y = (\d\.\d\d)$", line) for line in lines]
    ray = [m for m in ray if m]
    if len(ray) != 1 or abs(float(ray[0].group(1)) - 0.8) > 0.03:
        fail("the ray does not name Box5:\n" + output)
    print("box drop: %d boxes, %d message lines" % (BOXES, sum(len(v) for v in heard.values())))


if __name__ == "__main__":
    main(*sys.argv[1:4])
