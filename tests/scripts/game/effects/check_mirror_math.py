"""The planar mirror's matrices against numpy (float64).

Usage: check_mirror_math.py TABLE

R lines: plane (a, b, c, d), then the reflection matrix: it must equal the
Householder reflection I - 2 n n^T with translation -2 d n, and fix points of
the plane. C lines: view matrix, position, normal, side sign, offset, then the
clip plane: the offset plane carried into view space. O lines: projection,
clip plane, then the oblique projection: rows 0, 1 and 3 kept, and points of
the clip plane land on the near plane (clip z / w = -1)."""
import sys
import numpy as np


def matrix(values):
    return np.array(values, dtype=np.float64).reshape(4, 4).T  # column-major


def main():
    failed = 0
    for number, line in enumerate(open(sys.argv[1], encoding="utf-8")):
        kind, *rest = line.split()
        v = [float(x) for x in rest]
        if kind == "R":
            a, b, c, d = v[:4]
            n = np.array([a, b, c])
            want = np.eye(4)
            want[:3, :3] -= 2.0 * np.outer(n, n)
            want[:3, 3] = -2.0 * d * n
            got = matrix(v[4:20])
            point = -d * n / n.dot(n)
            fixed = got @ np.append(point, 1.0)
            ok = np.allclose(got, want, atol=1e-5) and np.allclose(fixed[:3], point, atol=1e-4)
        elif kind == "C":
            view = matrix(v[:16])
            position, normal = np.array(v[16:19]), np.array(v[19:22])
            sign, offset = v[22], v[23]
            q = view @ np.append(position + normal * offset, 1.0)
            nv = view[:3, :3] @ normal
            nv = nv / np.linalg.norm(nv) * sign
            want = np.append(nv, -q[:3].dot(nv))
            ok = np.allclose(v[24:28], want, atol=1e-4)
        elif kind == "O":
            p = matrix(v[:16])
            plane = np.array(v[16:20])
            got = matrix(v[20:36])
            q = np.linalg.inv(p) @ np.array([np.sign(plane[0]), np.sign(plane[1]), 1.0, 1.0])
            f = plane * (2.0 / plane.dot(q))
            want = p.copy()
            want[2, :] = f - p[3, :]
            ok = np.allclose(got, want, rtol=1e-4, atol=1e-4)
            ok = ok and np.allclose(got[[0, 1, 3], :], p[[0, 1, 3], :])
            # Three points of the plane in view space: each lands on the near plane.
            n, w = plane[:3], plane[3]
            base = -w * n / n.dot(n)
            u = np.cross(n, [1.0, 0.0, 0.0] if abs(n[0]) < 0.9 else [0.0, 1.0, 0.0])
            for point in (base, base + u, base - 2.0 * np.cross(n, u)):
                clip = got @ np.append(point, 1.0)
                if abs(clip[3]) > 1e-6 and abs(clip[2] / clip[3] + 1.0) > 1e-3:
                    ok = False
        else:
            ok = False
        if not ok:
            failed += 1
            print("line %d (%s) differs from numpy" % (number + 1, kind))
    if number < 2:
        print("too few lines")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
