"""PVRTC version 1 reference decoder, written from the format's description
(not from the engine's decoder), for the engine's texture tests.

usage: pvrtc_reference.py BITS WIDTH HEIGHT BLOCKS_FILE OUT_FILE
BITS is 2 or 4; OUT_FILE receives WIDTH x HEIGHT RGBA bytes, rows in order.

Each 8-byte block: a little-endian 32-bit modulation word, then a little-endian
32-bit colour word (bit 0 the modulation mode, bits 1-15 colour A, 16-31 colour
B; bit 15 / bit 31 set means opaque 5:5:5 (A's blue 4 bits), clear means
translucent 3-bit alpha with 4:4:4 (A's blue 3 bits)). Blocks are in Morton
order over a grid of at least 2x2 blocks (y bits in the lower positions). The
colours of the four blocks around a texel are blended by the texel's distance
from their centres (the grid wraps); the texel's modulation weight, in eighths,
blends A into B.
"""
import sys


def expand(value, bits):
    """A channel of the given width widened to 8 bits by bit replication."""
    value <<= 8 - bits
    return value | (value >> bits)


def colour_a(word):
    if word & 0x8000:
        blue4 = (word >> 1) & 0xF
        return (expand((word >> 10) & 0x1F, 5), expand((word >> 5) & 0x1F, 5),
                expand((blue4 << 1) | (blue4 >> 3), 5), 255)
    blue3 = (word >> 1) & 0x7
    return (expand((word >> 8) & 0xF, 4), expand((word >> 4) & 0xF, 4),
            expand((blue3 << 1) | (blue3 >> 2), 4), expand(((word >> 12) & 0x7) << 1, 4))


def colour_b(word):
    if word & 0x80000000:
        return (expand((word >> 26) & 0x1F, 5), expand((word >> 21) & 0x1F, 5), expand((word >> 16) & 0x1F, 5), 255)
    return (expand((word >> 24) & 0xF, 4), expand((word >> 20) & 0xF, 4), expand((word >> 16) & 0xF, 4),
            expand(((word >> 28) & 0x7) << 1, 4))


def morton(x, y, columns, rows):
    index, position, bit = 0, 0, 1
    while bit < min(columns, rows):
        if y & bit:
            index |= 1 << position
        if x & bit:
            index |= 1 << (position + 1)
        position += 2
        bit <<= 1
    larger = x if columns > rows else y
    shift = (min(columns, rows)).bit_length() - 1
    return index | ((larger >> shift) << position)


def decode(bits, width, height, data):
    bw, bh = (8, 4) if bits == 2 else (4, 4)
    columns, rows = max(2, width // bw), max(2, height // bh)

    def words(bx, by):
        i = morton(bx % columns, by % rows, columns, rows)
        block = data[i * 8:i * 8 + 8]
        if len(block) < 8:
            return 0, 0
        return int.from_bytes(block[0:4], 'little'), int.from_bytes(block[4:8], 'little')

    def stored(x, y):
        """(weight in eighths, punch-through, stored) of texel (x, y) from its own block."""
        x %= columns * bw
        y %= rows * bh
        modulation, colours = words(x // bw, y // bh)
        i, j = x % bw, y % bh
        punch_mode = colours & 1
        if bits == 4:
            m = (modulation >> (2 * (j * 4 + i))) & 3
            if punch_mode:
                return (0, 4, 4, 8)[m], m == 2, True
            return (0, 3, 5, 8)[m], False, True
        if not punch_mode:
            return (8 if (modulation >> (j * 8 + i)) & 1 else 0), False, True
        if (i + j) % 2:
            return 0, False, False
        if i == 0 and j == 0 and modulation & 1:
            return (8 if modulation & 2 else 0), False, True
        return (0, 3, 5, 8)[(modulation >> (2 * ((j * 8 + i) // 2))) & 3], False, True

    def weight(x, y):
        w, punch, has = stored(x, y)
        if has:
            return w, punch
        modulation, _ = words((x % (columns * bw)) // bw, (y % (rows * bh)) // bh)
        left, right = stored(x - 1, y)[0], stored(x + 1, y)[0]
        down, up = stored(x, y - 1)[0], stored(x, y + 1)[0]
        if modulation & 1:
            if modulation & (1 << 20):
                return (down + up + 1) // 2, False
            return (left + right + 1) // 2, False
        return (left + right + down + up + 2) // 4, False

    out = bytearray()
    for y in range(height):
        for x in range(width):
            px, py = x - bw // 2, y - bh // 2
            bx, by = px // bw, py // bh          # floor division: -1 left of the first centre
            fx, fy = px - bx * bw, py - by * bh
            corners = [words(bx + dx, by + dy)[1] for dy in (0, 1) for dx in (0, 1)]
            w, punch = weight(x, y)
            texel = []
            for c in range(4):
                blended = []
                for unpack in (colour_a, colour_b):
                    p, q, r, s = (unpack(word)[c] for word in corners)
                    top = p * (bw - fx) + q * fx
                    bottom = r * (bw - fx) + s * fx
                    blended.append((top * (bh - fy) + bottom * fy) // (bw * bh))
                texel.append((blended[0] * (8 - w) + blended[1] * w) // 8)
            if punch:
                texel[3] = 0
            out += bytes(texel)
    return bytes(out)


if __name__ == '__main__':
    bits, width, height = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    with open(sys.argv[4], 'rb') as f:
        blocks = f.read()
    with open(sys.argv[5], 'wb') as f:
        f.write(decode(bits, width, height, blocks))
