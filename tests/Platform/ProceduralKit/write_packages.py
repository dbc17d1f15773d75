"""Writes the procedural-kit test packages into the given folder, in the
kit's package format: "NPKG", version 1, graphs of a name, inputs (uid, type,
name, four 32-bit values) and outputs (uid, node kind, source input uid, four
parameters), little-endian, strings as a 16-bit length and bytes."""
import os
import struct
import sys

FLOAT4, INT1, IMAGE, INT2 = 3, 4, 5, 8
COLOR, GRADIENT, CHECKER, NOISE, IMAGE_NODE, TIME_PHASE = range(6)


def text(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def f32(v):
    return struct.unpack("<I", struct.pack("<f", v))[0]


def package(graphs):
    out = b"NPKG" + struct.pack("<II", 1, len(graphs))
    for name, inputs, outputs in graphs:
        out += text(name) + struct.pack("<I", len(inputs))
        for uid, kind, input_name, values in inputs:
            out += struct.pack("<IB", uid, kind) + text(input_name) + struct.pack("<4I", *values)
        out += struct.pack("<I", len(outputs))
        for uid, node, source, params in outputs:
            out += struct.pack("<IBI4I", uid, node, source, *params)
    return out


BRICKS = (
    "Bricks",
    [
        (1, INT2, "$outputsize", (5, 4, 0, 0)),
        (2, INT1, "$randomseed", (7, 0, 0, 0)),
        (3, FLOAT4, "tint", (f32(1.0), f32(0.5), f32(0.25), f32(1.0))),
        (4, IMAGE, "photo", (0, 0, 0, 0)),
    ],
    [
        (10, COLOR, 3, (0, 0, 0, 0)),
        (11, CHECKER, 0, (2, 0, 0, 0)),
        (12, NOISE, 0, (0, 0, 0, 0)),
        (13, IMAGE_NODE, 4, (0, 0, 0, 0)),
    ],
)
# A second graph; UIDs are unique within a package.
MOSS = (
    "Moss",
    [(31, INT2, "$outputsize", (3, 3, 0, 0)), (39, FLOAT4, "colour", (0, f32(1.0), 0, f32(1.0))),
     (38, 0, "$time", (0, 0, 0, 0))],
    [(30, COLOR, 39, (0, 0, 0, 0)), (40, GRADIENT, 0, (0, 0, 0, 0)), (41, TIME_PHASE, 0, (3, 0, 0, 0))],
)
# An output with the last UID: nothing can be renumbered past it.
LAST = ("Last", [(1, INT2, "$outputsize", (2, 2, 0, 0))], [(0xFFFFFFFF, GRADIENT, 0, (0, 0, 0, 0))])

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, graphs in (("bricks", [BRICKS]), ("moss", [MOSS]), ("both", [BRICKS, MOSS]), ("last", [LAST])):
        with open(os.path.join(folder, name + ".npkg"), "wb") as f:
            f.write(package(graphs))
