#!/usr/bin/env python3
"""Bakes occlusion tomes for the tests, written from the tome format alone.

A scene (JSON) names view cells, occluders (solid boxes), gates (door boxes with
the user index of their portal) and static objects (boxes with the user index of
their renderer). The baker samples sight lines from points of each cell to points
of each object and cell: a line that no occluder and no gate cuts makes the
target visible from the cell; a line that only one gate cuts makes it visible
through that gate. It writes the little-endian tome:

  header   b"NTOM", version 1, total size, object count, gate count, cell count
  objects  user index, box (min x y z, max x y z)
  gates    user index, box
  cells    box, link count, object bits, cell bits,
           then per link: gate index, object bits, cell bits

usage: bake_tome.py SCENE.json OUT.tome
"""
import json
import struct
import sys

MAGIC = b"NTOM"
VERSION = 1


def _samples(box, steps=3, inset=0.02):
    """Grid points of the box, pulled inwards so that they lie strictly inside."""
    lo, hi = box[:3], box[3:]
    points = []
    for i in range(steps):
        for j in range(steps):
            for k in range(steps):
                point = []
                for axis, t in enumerate((i, j, k)):
                    size = hi[axis] - lo[axis]
                    f = t / (steps - 1) if steps > 1 else 0.5
                    f = inset + (1.0 - 2.0 * inset) * f
                    point.append(lo[axis] + size * f)
                points.append(tuple(point))
    return points


def _segment_hits_box(p, q, box):
    """Whether the segment p-q passes through the inside of the box (slab test)."""
    t0, t1 = 0.0, 1.0
    for axis in range(3):
        d = q[axis] - p[axis]
        lo, hi = box[axis], box[axis + 3]
        if abs(d) < 1e-12:
            if p[axis] <= lo or p[axis] >= hi:
                return False
            continue
        a = (lo - p[axis]) / d
        b = (hi - p[axis]) / d
        if a > b:
            a, b = b, a
        t0, t1 = max(t0, a), min(t1, b)
        if t0 >= t1:
            return False
    return True


def _sight(cell_points, target_points, occluders, gates):
    """(seen without gates, set of single gates it is seen through)."""
    through = set()
    for p in cell_points:
        for q in target_points:
            if any(_segment_hits_box(p, q, box) for box in occluders):
                continue
            crossed = [g for g, gate in enumerate(gates) if _segment_hits_box(p, q, gate["box"])]
            if not crossed:
                return True, set()
            if len(crossed) == 1:
                through.add(crossed[0])
    return False, through


def _bits(indices, count):
    words = [0] * ((count + 31) // 32)
    for i in indices:
        words[i // 32] |= 1 << (i % 32)
    return words


def bake(scene):
    cells = scene.get("cells", [])
    occluders = scene.get("occluders", [])
    gates = scene.get("gates", [])
    objects = scene.get("objects", [])
    cell_samples = [_samples(c) for c in cells]
    object_samples = [_samples(o["box"]) for o in objects]

    body = bytearray()
    for record in objects + gates:
        body += struct.pack("<I6f", record["user"], *record["box"])
    for c, cell in enumerate(cells):
        seen_objects, seen_cells = set(), {c}
        links = {}
        for o in range(len(objects)):
            direct, through = _sight(cell_samples[c], object_samples[o], occluders, gates)
            if direct:
                seen_objects.add(o)
            for g in through:
                links.setdefault(g, (set(), set()))[0].add(o)
        for other in range(len(cells)):
            if other == c:
                continue
            direct, through = _sight(cell_samples[c], cell_samples[other], occluders, gates)
            if direct:
                seen_cells.add(other)
            for g in through:
                links.setdefault(g, (set(), set()))[1].add(other)
        body += struct.pack("<6fI", *cell, len(links))
        for word in _bits(seen_objects, len(objects)) + _bits(seen_cells, len(cells)):
            body += struct.pack("<I", word)
        for g in sorted(links):
            link_objects, link_cells = links[g]
            body += struct.pack("<I", g)
            for word in _bits(link_objects - seen_objects, len(objects)) + _bits(link_cells - seen_cells, len(cells)):
                body += struct.pack("<I", word)
    size = 24 + len(body)
    header = MAGIC + struct.pack("<5I", VERSION, size, len(objects), len(gates), len(cells))
    return bytes(header + body)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        scene = json.load(source)
    with open(argv[2], "wb") as out:
        out.write(bake(scene))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
