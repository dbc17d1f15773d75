#!/usr/bin/env python3
"""Decodes a capture PNG with zlib and struct alone and checks its pixels.

Usage: check_capture_png.py FILE WIDTH HEIGHT SUPERSIZE

The test renderer clears each jittered render of tile (tx, ty) to red
40 + 50 * (ty * S + tx), green 255 left of the frame's middle column, blue 0
below the frame's middle row (device rows count from the bottom). The result
image interleaves the tiles: result column tx + j * S, device row ty + i * S.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG signature")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace != 0:
        raise ValueError("expected 8-bit RGB, not interlaced: %r" % (header,))
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def main():
    path, width, height, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    w, h, rows = read_png(path)
    if (w, h) != (width * size, height * size):
        print("size %dx%d, expected %dx%d" % (w, h, width * size, height * size))
        return 1
    bad = 0
    for file_row in range(h):
        device_row = h - 1 - file_row
        ty, i = device_row % size, device_row // size
        for column in range(w):
            tx, j = column % size, column // size
            expected = (40 + 50 * (ty * size + tx), 255 if j < width // 2 else 0, 0 if i < height // 2 else 200)
            got = tuple(rows[file_row][column * 3:column * 3 + 3])
            if any(abs(g - e) > 1 for g, e in zip(got, expected)):
                if bad < 5:
                    print("pixel (%d, %d): %r, expected %r" % (column, file_row, got, expected))
                bad += 1
    if bad:
        print("%d pixels differ" % bad)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
