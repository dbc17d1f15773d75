"""The sliced image's 36 vertices (x y u v per line, bottom-left, top-left,
top-right, bottom-right per cell, cells column by column from the bottom) for a
64 x 64 sprite with borders left 8, bottom 12, right 16, top 4 on a 200 x 100
rect centred on its pivot, one sprite pixel per canvas unit."""
import sys

size = 64.0
left, bottom, right, top = 8.0, 12.0, 16.0, 4.0
width, height = 200.0, 100.0
x0, y0 = -width / 2, -height / 2
xs = [x0, x0 + left, x0 + width - right, x0 + width]
ys = [y0, y0 + bottom, y0 + height - top, y0 + height]
us = [0.0, left / size, (size - right) / size, 1.0]
vs = [0.0, bottom / size, (size - top) / size, 1.0]
lines = []
for cx in range(3):
    for cy in range(3):
        for (ix, iy) in ((cx, cy), (cx, cy + 1), (cx + 1, cy + 1), (cx + 1, cy)):
            lines.append("%r %r %r %r" % (xs[ix], ys[iy], us[ix], vs[iy]))
with open(sys.argv[1], "w") as out:
    out.write("\n".join(lines) + "\n")
