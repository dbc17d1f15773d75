#!/usr/bin/env python3
"""The table the engine wrote of all 32 easing curves (several start and end
pairs, fractions from -0.25 to 1.25 and both sides of every branch point)
against the float32 reference: every value within 2 ulp.

Usage: check_tween_curves.py TABLE
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tween_reference import CURVES, from_bits, ulps_apart  # noqa: E402


def main(path):
    worst = {}
    failures = []
    rows = 0
    with open(path) as table:
        for line in table:
            easing, s, e, t, value = line.split()
            easing = int(easing)
            s, e, t, value = (from_bits(x) for x in (s, e, t, value))
            expected = CURVES[easing](s, e, t)
            apart = ulps_apart(float(value), float(expected))
            worst[easing] = max(worst.get(easing, 0), apart)
            if apart > 2:
                failures.append("curve %d (%r, %r, %r): engine %r, reference %r, %d ulp" % (easing, s, e, t, value, expected, apart))
            rows += 1
    if len(worst) != 32 or rows < 32 * 4 * 600:
        print("FAIL: the table holds %d rows of %d curves" % (rows, len(worst)))
        return 1
    if failures:
        print("FAIL: %d values more than 2 ulp from the reference:\n%s" % (len(failures), "\n".join(failures[:40])))
        return 1
    print("curves: %d values of 32 curves within %d ulp of the float32 reference" % (rows, max(worst.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
