"""Independent converter for the pixel blitter's test: reads the cases the test
wrote (layouts, sizes, source, destination before and after), recomputes every
destination byte with numpy from the blitter's rules, and checks Pillow's raw
decoders agree with the conversions to RGBA32 on each channel's top bits.
Prints each mismatch and exits 1 when there is one."""
import struct
import sys

import numpy as np
from PIL import Image

U = np.uint64
LUMINANCE, INTEGER = 0x08000000, 0x80000000

# The twelve layouts by name: flags, red, green, blue, alpha masks.
LAYOUTS = {
    "Alpha8": (0x88000008, 0, 0, 0, 0xFF),
    "ARGB4444": (0x90000010, 0x0F00, 0x00F0, 0x000F, 0xF000),
    "RGB24": (0x90000018, 0xFF, 0xFF00, 0xFF0000, 0),
    "RGBA32": (0x90000020, 0xFF, 0xFF00, 0xFF0000, 0xFF000000),
    "ARGB32": (0x90000020, 0xFF00, 0xFF0000, 0xFF000000, 0xFF),
    "RGB565": (0x90000010, 0xF800, 0x07E0, 0x001F, 0),
    "BGR24": (0x90000018, 0xFF0000, 0xFF00, 0xFF, 0),
    "RGBA4444": (0x90000010, 0xF000, 0x0F00, 0x00F0, 0x000F),
    "BGRA32": (0x90000020, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
    "L8": (0x88000008, 0, 0, 0xFF, 0),
    "RGB332": (0x90000008, 0xE0, 0x1C, 0x03, 0),
    "ARGB1555": (0x90000010, 0x7C00, 0x03E0, 0x001F, 0x8000),
}
STANDARD = [LAYOUTS[n] for n in ("L8", "RGB332", "RGB565")] + [
    (0x90000018, 0xFF0000, 0xFF00, 0xFF, 0), LAYOUTS["ARGB1555"], LAYOUTS["ARGB4444"], LAYOUTS["BGRA32"]]

WB, WG, WR = (np.frombuffer(struct.pack("<I", b), np.float32)[0] for b in (0x3DE978D5, 0x3F1645A2, 0x3E991687))
IDX = np.arange(256, dtype=np.float32)
LUMA_B, LUMA_G, LUMA_R = ((IDX * w).astype(np.uint64) for w in (WB, WG, WR))


def top(m):
    return m.bit_length() - 1


def shr(v, n):
    return v >> U(n) if n < 32 else np.zeros_like(v)


def shl(v, n):
    return (v << U(n)) & U(0xFFFFFFFF) if n < 32 else np.zeros_like(v)


def shifts(shift):
    return (shift, 0) if shift >= 1 else (0, -shift)


def move(p, left, right, mask):
    return shl(shr(p, right), left) & U(mask)


def channel(s, t):
    """Source mask s to destination mask t aligned on top bits: (left, right, mask)."""
    if s == 0 or t == 0:
        return (0, 0, 0)
    left, right = shifts(top(t) - top(s))
    return (left, right, t & (((s >> right) << left) & 0xFFFFFFFF))


def to_byte(s):
    if s == 0:
        return (0, 0, 0)
    left, right = shifts(7 - top(s))
    return (left, right, ((s >> right) << left) & 0xFF)


def std_index(layout):
    return STANDARD.index(layout) if layout in STANDARD else -1


def convert(dst, src, p):
    """Pixels p (uint64 array) of layout src in layout dst."""
    sflags, sr, sg, sb, sa = src
    dflags, dr, dg, db, da = dst
    s, d = std_index(src), std_index(dst)
    if sflags & LUMINANCE:
        sr = sg = sb
    fill = U(da if sa == 0 else 0)
    if dflags & LUMINANCE:
        r8, g8, b8 = (move(p, *to_byte(m)) for m in (sr, sg, sb))
        lum = LUMA_R[r8] + LUMA_G[g8] + LUMA_B[b8]
        out = move(p, *channel(sa, da)) | fill
        if db:
            left, right = shifts(top(db) + 1 - 8)
            out |= move(lum, left, right, db & ((0xFF >> right) << left))
        return out
    out = fill | move(p, *channel(sr, dr)) | move(p, *channel(sg, dg)) | move(p, *channel(sb, db))
    alpha = move(p, *channel(sa, da))
    if s > 0 and d > 0 and s != d:
        # The fast loops widen narrow alphas by replication.
        if (s, d) == (4, 5):
            alpha = np.where(p & U(0x8000), U(0xF000), U(0))
        elif (s, d) == (4, 6):
            alpha = np.where(p & U(0x8000), U(0xFF000000), U(0))
        elif (s, d) == (5, 6):
            alpha = ((p >> U(12)) & U(0xF)) * U(0x11) << U(24)
    return out | alpha


def steps(bilinear, src, dst):
    if bilinear and dst >= src:
        return ((src - 1) * 65536) // (1 if dst == 1 else dst - 1), 0
    step = (src * 65536) // dst
    return step, ((step >> 1) - (32768 if bilinear else 0)) & 0xFFFFFFFF


def positions(bilinear, src, dst):
    step, start = steps(bilinear, src, dst)
    x = (start + np.arange(dst, dtype=np.uint64) * U(step)) & U(0xFFFFFFFF)
    return x >> U(16), x & U(0xFFFF)


FAST_BILINEAR = {  # standard index: weight bits, (shift, width) per channel, alpha from the top-left sample
    2: (5, [(11, 5), (5, 6), (0, 5)], False),
    3: (8, [(16, 8), (8, 8), (0, 8)], False),
    4: (5, [(10, 5), (5, 5), (0, 5)], True),
    5: (4, [(12, 4), (8, 4), (4, 4), (0, 4)], False),
    6: (8, [(24, 8), (16, 8), (8, 8), (0, 8)], False),
}


def bilinear(layout, img, dw, dh):
    sh, sw = img.shape
    cols, fx = positions(True, sw, dw)
    rows, fy = positions(True, sh, dh)
    nxt_c = np.where(fx > 0, cols + U(1), cols).astype(np.int64)
    nxt_r = np.minimum(rows + U(1), U(sh - 1)).astype(np.int64)
    cols, rows = cols.astype(np.int64), rows.astype(np.int64)
    p00, p01 = img[rows][:, cols], img[rows][:, nxt_c]
    p10, p11 = img[nxt_r][:, cols], img[nxt_r][:, nxt_c]
    fx, fy = fx[None, :], fy[:, None]
    s = std_index(layout)
    out = np.zeros((dh, dw), np.uint64)
    if s in FAST_BILINEAR:
        bits, fields, alpha_top_left = FAST_BILINEAR[s]
        one = U(1 << bits)
        wx, wy = fx >> U(16 - bits), fy >> U(16 - bits)
        for shift, width in fields:
            m = U((1 << width) - 1)
            c = [(q >> U(shift)) & m for q in (p00, p01, p10, p11)]
            t = (c[0] * (one - wx) + c[1] * wx) >> U(bits)
            b = (c[2] * (one - wx) + c[3] * wx) >> U(bits)
            out |= ((t * (one - wy) + b * wy) >> U(bits)) << U(shift)
        if alpha_top_left:
            out |= p00 & U(0x8000)
        return out
    flags, r, g, b, a = layout
    masks = [b, a] if flags & LUMINANCE else [r, g, b, a]
    for m in masks:
        if m == 0:
            continue
        left, right = shifts(7 - top(m))
        cmask = m & ((0xFF >> left) << right)
        v8 = [shl(shr(q, right), left) & U(0xFF) for q in (p00, p01, p10, p11)]
        t = (v8[0] * (U(65536) - fx) + v8[1] * fx) >> U(16)
        bt = (v8[2] * (U(65536) - fx) + v8[3] * fx) >> U(16)
        v = (t * (U(65536) - fy) + bt * fy) >> U(16)
        out |= shl(shr(v, left), right) & U(cmask)
    return out


def read_image(data, width, height, row, bpp):
    rows = np.frombuffer(data, np.uint8).reshape(height, row)[:, : width * bpp].astype(np.uint64)
    px = rows.reshape(height, width, bpp)
    return sum(px[:, :, i] << U(8 * i) for i in range(bpp))


def write_image(buffer, img, row, bpp):
    h, w = img.shape
    out = np.frombuffer(buffer, np.uint8).reshape(-1, row).copy()
    for i in range(bpp):
        out[:h, i : w * bpp : bpp] = ((img >> U(8 * i)) & U(0xFF)).astype(np.uint8)
    return out.tobytes()


def expected(src_layout, dst_layout, mode, src_img, dw, dh):
    equal = src_layout == dst_layout
    sh, sw = src_img.shape
    if (dw, dh) == (sw, sh) or mode == 0:
        h, w = min(sh, dh), min(sw, dw)
        part = src_img[:h, :w]
        return part if equal else convert(dst_layout, src_layout, part)
    if mode == 2 and equal:
        return bilinear(src_layout, src_img, dw, dh)
    cols, _ = positions(False, sw, dw)
    rows, _ = positions(False, sh, dh)
    picked = src_img[rows.astype(np.int64)][:, cols.astype(np.int64)]
    return picked if equal else convert(dst_layout, src_layout, picked)


# Pillow raw modes that decode a layout into RGBA, the channel widths (red,
# green, blue, alpha) whose top bits both sides share, and for each of our
# channels the one Pillow puts it in ("RGBA;4B" holds red in the low nibble).
PILLOW = {
    "RGBA32": ("RGBA", "RGBA", (8, 8, 8, 8)),
    "ARGB32": ("RGBA", "ARGB", (8, 8, 8, 8)),
    "BGRA32": ("RGBA", "BGRA", (8, 8, 8, 8)),
    "RGB24": ("RGB", "RGB", (8, 8, 8, 0)),
    "BGR24": ("RGB", "BGR", (8, 8, 8, 0)),
    "L8": ("L", "L", (8, 8, 8, 0)),
    "RGB565": ("RGB", "BGR;16", (5, 6, 5, 0)),
    "ARGB1555": ("RGB", "BGR;15", (5, 5, 5, 0)),
    "ARGB4444": ("RGBA", "RGBA;4B", (4, 4, 4, 4), (2, 1, 0, 3)),
}


def pillow_check(name, src, width, height, row, ours, problems):
    mode, raw, widths, order = (PILLOW[name] + ((0, 1, 2, 3),))[:4]
    bpp = (LAYOUTS[name][0] & 0xFFF8) >> 3
    packed = b"".join(src[y * row : y * row + width * bpp] for y in range(height))
    theirs = np.asarray(Image.frombytes(mode, (width, height), packed, "raw", raw).convert("RGBA"), np.uint64)
    for c, w in enumerate(widths):
        if w == 0:
            continue
        ours_c = (ours >> U(8 * c)) & U(0xFF)
        if name == "L8":  # Pillow repeats the value; ours passes through the weights
            continue
        if not np.array_equal(ours_c >> U(8 - w), theirs[:, :, order[c]] >> U(8 - w)):
            problems.append(f"Pillow {raw} channel {c} differs on the top {w} bits")


def main(path):
    data = open(path, "rb").read()
    offset, problems, cases = 0, [], 0
    while offset < len(data):
        names = data[offset : offset + 32].split(b"\0")[0].decode()
        offset += 32
        header = struct.unpack_from("<17I", data, offset)
        offset += 17 * 4
        src_layout, dst_layout = tuple(header[0:5]), tuple(header[5:10])
        mode, sw, sh, srow, dw, dh, drow = header[10:]
        sname, dname = names.split()
        for name, layout in ((sname, src_layout), (dname, dst_layout)):
            if LAYOUTS[name] != layout:
                problems.append(f"{name}: layout {layout} is not {LAYOUTS[name]}")
        sbpp, dbpp = (src_layout[0] & 0xFFF8) >> 3, (dst_layout[0] & 0xFFF8) >> 3
        src = data[offset : offset + srow * sh]
        offset += srow * sh
        before = data[offset : offset + drow * dh]
        offset += drow * dh
        after = data[offset : offset + drow * dh]
        offset += drow * dh
        cases += 1
        src_img = read_image(src, sw, sh, srow, sbpp)
        want = write_image(before, expected(src_layout, dst_layout, mode, src_img, dw, dh), drow, dbpp)
        if want != after:
            diff = next(i for i in range(len(want)) if want[i] != after[i])
            problems.append(f"{sname} -> {dname} mode {mode} {dw}x{dh}: byte {diff} is {after[diff]}, "
                            f"expected {want[diff]}")
        if dname == "RGBA32" and mode == 0 and (dw, dh) == (sw, sh) and sname in PILLOW:
            pillow_check(sname, src, sw, sh, srow, read_image(after, dw, dh, drow, 4), problems)
    for p in problems:
        print(p)
    if cases != 12 * 12 * 5:
        print(f"{cases} cases read")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
