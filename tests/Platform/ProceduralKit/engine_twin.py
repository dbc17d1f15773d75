"""Independent twin of the procedural kit's engine for its test: reads the
outputs the test computed (graph, channel sources, format, mip flag, the input
values it set, the image it handed over, the bytes), recomputes every byte with
numpy from the node definitions of write_packages.py, and prints each mismatch;
exits 1 when there is one."""
import struct
import sys

import numpy as np

import write_packages as packages

GRAPHS = {g[0]: g for g in (packages.BRICKS, packages.MOSS)}
F = np.float32


def as_float(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def unit_to_byte(v):
    return (np.clip(F(v), F(0), F(1)) * F(255) + F(0.5)).astype(np.uint8)


def node_rgba(graph, uid, values, image):
    _, inputs, nodes = graph
    by_name = {name: values.get(iuid, vals) for iuid, _, name, vals in inputs}
    log2 = by_name["$outputsize"]
    w, h = 1 << min(log2[0], 11), 1 << min(log2[1], 11)
    node = next(n for n in nodes if n[0] == uid)
    _, kind, source, params = node
    y, x = np.mgrid[0:h, 0:w].astype(np.uint64)
    out = np.zeros((h, w, 4), np.uint8)
    if kind == packages.COLOR:
        vals = next(values.get(iuid, v) for iuid, _, _, v in inputs if iuid == source)
        for c in range(4):
            out[:, :, c] = unit_to_byte(as_float(vals[c]))
        return out, (w, h)
    if kind == packages.NOISE:
        seed = np.uint64(by_name["$randomseed"][0])
        m = np.uint64(0xFFFFFFFF)
        v = ((x * np.uint64(0x8DA6B343)) & m) ^ ((y * np.uint64(0xD8163841)) & m) ^ ((seed * np.uint64(0xCB1AB31F)) & m)
        v ^= v >> np.uint64(13)
        v = (v * np.uint64(0x85EBCA6B)) & m
        v ^= v >> np.uint64(16)
        for c in range(3):
            out[:, :, c] = (v >> np.uint64(8 * c)) & np.uint64(255)
        out[:, :, 3] = 255
        return out, (w, h)
    if kind == packages.IMAGE_NODE:
        iw, ih, pixels = image
        sx, sy = (x * np.uint64(iw)) // np.uint64(w), (y * np.uint64(ih)) // np.uint64(h)
        return pixels[sy.astype(np.int64), sx.astype(np.int64)], (w, h)
    if kind == packages.GRADIENT:
        grey = (x * 255) // max(w - 1, 1) if params[0] == 0 else (y * 255) // max(h - 1, 1)
    elif kind == packages.CHECKER:
        cell = 1 << min(params[0], 11)
        grey = np.where(((x // cell + y // cell) & np.uint64(1)) != 0, 255, 0)
    else:
        t = min(max(F(as_float(by_name["$time"][0])), F(0)), F(1e6))
        grey = np.full((h, w), (int(np.floor(t * F(64))) * (params[0] + 1)) & 255)
    out[:, :, 0] = out[:, :, 1] = out[:, :, 2] = grey
    out[:, :, 3] = 255
    return out, (w, h)


def encode(level, fmt):
    if fmt == 0:
        return level.tobytes()
    h, w, _ = level.shape
    out = b""
    for by in range(0, h, 4):
        for bx in range(0, w, 4):
            r, g, b, a = (int(v) for v in level[by, bx])
            c = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
            colour = struct.pack("<HHI", c, c, 0)
            out += colour if fmt == 1 else bytes([a, a, 0, 0, 0, 0, 0, 0]) + colour
    return out


def expected(graph, sources, levels_used, fmt, mipmaps, values, image):
    nodes = {}
    for uid, _, _, _ in sources:
        if uid not in nodes:
            nodes[uid] = node_rgba(graph, uid, values, image)
    w, h = nodes[sources[0][0]][1]
    level = np.zeros((h, w, 4), np.uint8)
    for c, (uid, channel, lo, hi) in enumerate(sources):
        v = nodes[uid][0][:, :, channel]
        if levels_used:
            level[:, :, c] = unit_to_byte(F(lo) + (F(hi) - F(lo)) * (v.astype(F) / F(255)))
        else:
            level[:, :, c] = v
    out = encode(level, fmt)
    while mipmaps and level.shape[:2] != (1, 1):
        h, w = level.shape[:2]
        nh, nw = max(h // 2, 1), max(w // 2, 1)
        ys0, ys1 = np.minimum(2 * np.arange(nh), h - 1), np.minimum(2 * np.arange(nh) + 1, h - 1)
        xs0, xs1 = np.minimum(2 * np.arange(nw), w - 1), np.minimum(2 * np.arange(nw) + 1, w - 1)
        q = level.astype(np.uint32)
        level = ((q[ys0][:, xs0] + q[ys0][:, xs1] + q[ys1][:, xs0] + q[ys1][:, xs1]) >> 2).astype(np.uint8)
        out += encode(level, fmt)
    return out


def main(path):
    data = open(path, "rb").read()
    at, problems, count = 0, [], 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, data, at)
        at += struct.calcsize(fmt)
        return values

    iw, ih = take("<II")
    image = np.frombuffer(data[at : at + iw * ih * 4], np.uint8).reshape(ih, iw, 4)
    at += iw * ih * 4
    (nvalues,) = take("<I")
    values = {}
    for _ in range(nvalues):
        uid, *vals = take("<I4I")
        values[uid] = tuple(vals)
    while at < len(data):
        name = data[at : at + 16].split(b"\0")[0].decode()
        at += 16
        fmt, mipmaps, levels_used = take("<III")
        sources = [take("<IIff") for _ in range(4)]
        (size,) = take("<I")
        got = data[at : at + size]
        at += size
        count += 1
        want = expected(GRAPHS[name], sources, levels_used, fmt, mipmaps, values, (iw, ih, image))
        if want != got:
            diff = next((i for i in range(min(len(want), len(got))) if want[i] != got[i]), min(len(want), len(got)))
            problems.append(f"{name} output from {sources[0][0]} format {fmt}: {len(got)} bytes, expected "
                            f"{len(want)}; first difference at {diff}")
    for p in problems:
        print(p)
    if count == 0:
        print("no outputs read")
    return 1 if problems or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
