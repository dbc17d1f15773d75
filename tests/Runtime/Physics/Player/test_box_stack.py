"""Five boxes stacked by a script in 3D, in norva-player on a data folder
written by norva-datawriter.

Usage: test_box_stack.py PLAYER DATA SCRATCH
Each box and what it lands on hear one enter from each other in the same
step, with opposite normals, the floor's told without a body; the first stay
of each follows its enter; after three seconds the boxes rest in the stack
and the ray through the screen point meets the fourth box's front face.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

FRAMES = 120    # four seconds at 30 frames a second
BOXES = 5
MESSAGE = re.compile(r"^(Box\d|Floor): (enter|stay|exit) (Box\d|Floor) at (\d+\.\d\d)"
                     r"(, normal y (-?\d\.\d), body (yes|no))?$")


def main(player, data, scratch):
    lines = run_headless(player, data, scratch, FRAMES, "80x120")
    output = "\n".join(lines)
    if "BoxStacker: stacked %d boxes" % BOXES not in lines:
        fail("no boxes stacked:\n" + output)

    # (receiver, kind, other) -> [(line index, fixed time, normal y, body)]
    heard = {}
    for index, line in enumerate(lines):
        m = MESSAGE.match(line)
        if m:
            key = (m.group(1), m.group(2), m.group(3))
            heard.setdefault(key, []).append((index, m.group(4), m.group(6), m.group(7)))
    for i in range(BOXES):
        box = "Box%d" % i
        below = "Box%d" % (i - 1) if i > 0 else "Floor"
        for receiver, other, normal, body in ((box, below, "1.0", "no" if i == 0 else "yes"),
                                              (below, box, "-1.0", "yes")):
            enters = heard.get((receiver, "enter", other), [])
            stays = heard.get((receiver, "stay", other), [])
            if len(enters) < 1 or len(stays) != 1:
                fail("%s heard %d enters and %d first stays of %s:\n%s" % (receiver, len(enters), len(stays), other, output))
            if enters[0][2] != normal or enters[0][3] != body:
                fail("%s: enter of %s with normal y %s and body %s, not %s and %s"
                     % (receiver, other, enters[0][2], enters[0][3], normal, body))
            if not (stays[0][0] > enters[0][0] and float(stays[0][1]) >= float(enters[0][1])):
                fail("%s: the first stay of %s comes before its enter" % (receiver, other))
            # Every exit of the pair follows an enter of it and is followed by another.
            exits = heard.get((receiver, "exit", other), [])
            if len(enters) != len(exits) + 1 or any(x[0] < e[0] for e, x in zip(enters, exits)):
                fail("%s: enters and exits of %s out of order:\n%s" % (receiver, other, output))
        # Both sides of a pair hear its first enter in the same step.
        if heard[(box, "enter", below)][0][1] != heard[(below, "enter", box)][0][1]:
            fail("%s and %s entered in different steps" % (box, below))

    rest = [line for line in lines if line.startswith("BoxStacker: ") and "rest in the stack" in line]
    if rest != ["BoxStacker: %d of %d boxes rest in the stack" % (BOXES, BOXES)]:
        fail("the stack does not stand: %r\n%s" % (rest, output))
    ray = [re.match(r"^BoxStacker: the screen point meets Box3 at z = (-?\d\.\d\d)$", line) for line in lines]
    ray = [m for m in ray if m]
    if len(ray) != 1 or abs(float(ray[0].group(1)) + 0.5) > 0.03:
        fail("the screen point does not meet Box3's front face:\n" + output)
    print("box stack: %d boxes, %d message lines" % (BOXES, sum(len(v) for v in heard.values())))


if __name__ == "__main__":
    main(*sys.argv[1:4])
