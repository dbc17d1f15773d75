"""Checks shared by the script-built scenes: a camera at the origin facing +z
with a field of view of 60 on a square frame, the frame as a numpy array, and
the text mesh whose world bounds the script logs."""
import math
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

SIZE = 256
TAN_HALF_FOV = math.tan(math.radians(30.0))


def pixel_of(p):
    """Column and row from the top of a world point on the frame."""
    x = SIZE * 0.5 * (1.0 + p[0] / (p[2] * TAN_HALF_FOV))
    y = SIZE * 0.5 * (1.0 + p[1] / (p[2] * TAN_HALF_FOV))
    return int(x), SIZE - 1 - int(y)


def frames(player, data, scratch, count):
    """(api, frame, log lines) for a run on OpenGL ES 2 and one on 3."""
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "es%d" % api), api, SIZE, SIZE, count)
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(SIZE, SIZE, 3)
        yield api, frame, lines


def logged(lines, prefix, what):
    """The numbers of the one log line that starts with prefix."""
    found = [line for line in lines if line.startswith(prefix + " ")]
    if len(found) != 1:
        fail("%s: the script logged no '%s':\n%s" % (what, prefix, "\n".join(lines)))
    return [float(v) for v in found[0][len(prefix):].split()]


def text_box(lines, what):
    """Left, right, top and bottom pixels of the logged text bounds' projection."""
    values = logged(lines, "text bounds", what)
    low, high = numpy.array(values[:3]), numpy.array(values[3:])
    corners = [numpy.array([a[0], b[1], c[2]]) for a in (low, high) for b in (low, high) for c in (low, high)]
    columns = [pixel_of(c)[0] for c in corners]
    rows = [pixel_of(c)[1] for c in corners]
    return min(columns), max(columns), min(rows), max(rows)


def check_text(frame, lines, what):
    """The green text's pixels all lie inside its projected bounds; their
    columns as a numpy array."""
    left, right, top, bottom = text_box(lines, what)
    green = (frame[:, :, 1].astype(int) > 60) & (frame[:, :, 0] < 40)
    ys, xs = numpy.nonzero(green)
    if len(xs) < 50:
        fail("%s: only %d text pixels" % (what, len(xs)))
    outside = (xs < left - 1) | (xs > right + 1) | (ys < top - 1) | (ys > bottom + 1)
    if outside.any():
        fail("%s: %d text pixels outside the text's projected bounds x %d..%d, y %d..%d, e.g. (%d, %d)" %
             (what, int(outside.sum()), left, right, top, bottom, xs[outside][0], ys[outside][0]))
    return xs, left, right
