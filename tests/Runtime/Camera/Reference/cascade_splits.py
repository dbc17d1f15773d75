"""Reference values of the stable-fit cascades of ShadowMapTests.cpp, in double
precision: a camera at the origin looking down +z (field of view 60, aspect 1,
near 0.3, far 1000) with a shadow distance of 50. For 2 and 4 cascades it
prints the split distances and, per cascade, the world-space bounding sphere of
its slice of the view (centre and squared radius).

Usage: python3 cascade_splits.py
"""
import numpy as np

FOV, ASPECT, NEAR, FAR, RANGE = 60.0, 1.0, 0.3, 1000.0, 50.0
FRACTIONS = {2: [0.0, 1.0 / 3.0, 1.0], 4: [0.0, 1.0 / 15.0, 3.0 / 15.0, 7.0 / 15.0, 1.0]}


def corners():
    """Camera-space frustum corners (the camera looks down -z): the clip-space
    corners (x, y, z) in the order (-1,-1), (1,-1), (1,1), (-1,1), near then far."""
    t = np.tan(np.radians(FOV) / 2.0)
    out = []
    for depth in (NEAR, FAR):
        for x, y in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            out.append(np.array([x * depth * t * ASPECT, y * depth * t, -depth]))
    return out


def sphere_through(points):
    # |p - c|^2 = r^2  <=>  2 p.c + (r^2 - |c|^2) = |p|^2, linear in (c, r^2 - |c|^2).
    a = np.array([[2 * p[0], 2 * p[1], 2 * p[2], 1.0] for p in points])
    b = np.array([p.dot(p) for p in points])
    cx, cy, cz, k = np.linalg.solve(a, b)
    c = np.array([cx, cy, cz])
    return c, k + c.dot(c)


def bounding_sphere(slice_corners):
    p0, p1, p2, p3 = slice_corners[0], slice_corners[3], slice_corners[5], slice_corners[7]
    for a, b, c, d in ((p2, p3, p0, p1), (p0, p1, p2, p3)):
        mid = (a + b) / 2.0
        r2 = (a - mid).dot(a - mid)
        if (c - mid).dot(c - mid) <= r2 and (d - mid).dot(d - mid) <= r2:
            return mid, r2
    return sphere_through([p0, p1, p2, p3])


def main():
    frustum = corners()
    k = np.linalg.norm(frustum[6]) / FAR
    x = 1.0 - FOV / 180.0
    e = 0.0 if x < 0 else 0.4 if x > 1 else 0.4 * x
    f = (e + np.sqrt(e * e + k * k * (1.0 - 2.0 * e))) / (k * k)
    s = (RANGE * f - NEAR) / (FAR - NEAR)
    for count, fractions in FRACTIONS.items():
        distances = [NEAR + (RANGE - NEAR) * fr for fr in fractions]
        print("%d cascades: distances %s" % (count, ", ".join("%.7g" % d for d in distances)))
        for i in range(count):
            lo, hi = s * fractions[i], s * fractions[i + 1]
            sl = [frustum[j] + (frustum[j + 4] - frustum[j]) * t for t in (lo, hi) for j in range(4)]
            centre, r2 = bounding_sphere(sl)
            world = centre * np.array([1.0, 1.0, -1.0])
            print("  sphere %d: {%.7g, %.7g, %.7g, %.7g}" % (i, world[0], world[1], world[2], r2))


if __name__ == "__main__":
    main()
