#!/usr/bin/env python3
"""An independent point-cloud matcher, written from the rules of the drawn-shape
recognizer: templates fitted into a unit box, clouds resampled to 32 points at
equal path intervals (jumps between strokes not counted), scaled, centred on
their centroid, and compared by the weighted greedy matching from every
sqrt(n)-th start in both directions.

The recognizer computes in single precision, and symmetric shapes (a square)
have nearest points at equal distances, where rounding decides the match; so
every operation here is rounded to single precision as it happens.

Reads JSON from stdin: {"templates": {name: [[stroke, x, y], ...]},
"stroke": [[x, y], ...]}; writes one "name distance" line per template."""
import json
import math
import struct
import sys

N = 32


def f(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def dist(a, b):
    dx, dy = f(a[0] - b[0]), f(a[1] - b[1])
    return f(math.sqrt(f(f(dx * dx) + f(dy * dy))))


def fit_template(points):
    xs = [f(p[1]) for p in points]
    ys = [f(p[2]) for p in points]
    min_x, min_y, max_x, max_y = min(xs), min(ys), max(xs), max(ys)
    s = max(f(max_x - min_x), f(max_y - min_y))
    w, h = f(f(max_x - min_x) / s), f(f(max_y - min_y) / s)
    cw, ch = f(0.5 * w), f(0.5 * h)
    return [(p[0], f(f(f(x - min_x) / s) - cw), f(f(f(y - min_y) / s) - ch)) for p, x, y in zip(points, xs, ys)]


def resample(points, n):
    length = 0.0
    for a, b in zip(points, points[1:]):
        if a[0] == b[0]:
            length = f(length + dist(a[1:], b[1:]))
    interval = f(length / (n - 1))
    walked = 0.0
    result = [points[0]]
    work = list(points)
    i = 1
    while i < len(work):
        a, b = work[i - 1], work[i]
        if a[0] == b[0]:
            d = dist(a[1:], b[1:])
            if f(walked + d) > interval:
                t = f(f(interval - walked) / d)
                q = (a[0], f(a[1] + f(t * f(b[1] - a[1]))), f(a[2] + f(t * f(b[2] - a[2]))))
                result.append(q)
                work.insert(i, q)
                walked = 0.0
            else:
                walked = f(walked + d)
        i += 1
    while len(result) < n:
        result.append(work[-1])
    return result[:n]


def normalize(points):
    cloud = resample(points, N)
    min_x = min(p[1] for p in cloud)
    min_y = min(p[2] for p in cloud)
    s = max(f(max(p[1] for p in cloud) - min_x), f(max(p[2] for p in cloud) - min_y))
    cloud = [(f(f(p[1] - min_x) / s), f(f(p[2] - min_y) / s)) for p in cloud]
    cx = cy = 0.0
    for x, y in cloud:
        cx, cy = f(cx + x), f(cy + y)
    cx, cy = f(cx / len(cloud)), f(cy / len(cloud))
    return [(f(x - cx), f(y - cy)) for x, y in cloud]


def cloud_distance(a, b, start):
    n = len(a)
    matched = [False] * n
    total = 0.0
    i = start
    while True:
        best, best_j = math.inf, -1
        for j in range(n):
            if not matched[j]:
                d = dist(a[i], b[j])
                if d < best:
                    best, best_j = d, j
        matched[best_j] = True
        weight = f(1.0 - f(((i - start + n) % n) / n))
        total = f(total + f(weight * best))
        i = (i + 1) % n
        if i == start:
            return total


def greedy_match(points, template):
    step = int(math.floor(len(points) ** 0.5))
    return min(min(cloud_distance(points, template, i), cloud_distance(template, points, i))
               for i in range(0, len(points), step))


def main():
    data = json.load(sys.stdin)
    stroke = normalize([(0, f(x), f(y)) for x, y in data["stroke"]])
    for name, points in data["templates"].items():
        template = normalize(fit_template(points))
        print(name, repr(greedy_match(stroke, template)))


if __name__ == "__main__":
    main()
