"""Where the detail patch builder must put its instances, worked out apart
from it: the xorshift128 generator with its seeding, the 8 x 8 Bayer dither
and the placement inside each cell, in 32-bit floats as the builder uses.

Writes one line per instance, "case u v", for the cases the detail mesh
test builds:
  full  - patch (1, 0) of 2 x 2 patches of 8 cells, one waving slot, count 2
          in every cell, density 1 (each instance also draws its turn);
  dither - the same patch with count 1 in every cell at density 0.5, as
          camera-facing billboards (no turn drawn).
"""
import sys
import numpy as np

BAYER = [
    [0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
    [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
    [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
    [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21],
]
MASK = 0xFFFFFFFF


class XorShift128:
    def __init__(self, seed):
        self.x = seed & MASK
        self.y = (self.x * 1812433253 + 1) & MASK
        self.z = (self.y * 1812433253 + 1) & MASK
        self.w = (self.z * 1812433253 + 1) & MASK

    def word(self):
        t = self.x ^ ((self.x << 11) & MASK)
        t ^= t >> 8
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = self.w ^ (self.w >> 19) ^ t
        return self.w

    def unit(self):
        return np.float32(self.word() & 0x7FFFFF) * np.float32(1.1920930376e-7)


def instances(count, density, draws_turn, patches=2, samples=8, px=1, py=0, slot=0):
    f = np.float32
    resolution = f(patches * samples)
    out = []
    for r in range(samples):
        for c in range(samples):
            threshold = (f(BAYER[r % 8][c % 8]) + f(0.5)) * f(0.015625)
            n = int(f(count) * f(density) + threshold)
            if n < 1:
                continue
            rng = XorShift128((patches * px + py) * 1013 + (slot * samples + r) * samples + c)
            u0 = f(px) / f(patches) + f(c) / resolution
            v0 = f(py) / f(patches) + f(r) / resolution
            for _ in range(n):
                f1 = rng.unit()
                f2 = rng.unit()
                out.append((u0 + f1 / resolution, v0 + f2 / resolution))
                if draws_turn:
                    rng.unit()
    return out


def main():
    with open(sys.argv[1], "w") as target:
        for name, count, density, turn in (("full", 2, 1.0, True), ("dither", 1, 0.5, False)):
            for u, v in instances(count, density, turn):
                target.write("%s %.9g %.9g\n" % (name, u, v))


if __name__ == "__main__":
    main()
