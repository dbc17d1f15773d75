#!/usr/bin/env python3
"""Writes CameraReferenceTables.cs: a camera's world-to-viewport conversions and
its oblique projections, computed independently with numpy in double precision
from the textbook perspective projection. The camera looks down its transform's
+z axis; camera space looks down -z. Inputs are single-precision values.

Run from anywhere:  python3 tests/NorvaEngine/Rendering/make_camera_tables.py
The output is checked in next to this script; rerun only when the cases change."""

import math
import os
import numpy as np

f32 = np.float32


def fl(x):
    return repr(float(f32(x))) + "f"


def db(x):
    return repr(float(x))


def arr(values, conv):
    return "new[] { " + ", ".join(conv(v) for v in values) + " }"


def colmajor(m):
    return [m[r, c] for c in range(4) for r in range(4)]


def projection(fov, aspect, near, far):
    f = 1.0 / math.tan(math.radians(fov) / 2.0)
    return np.array([
        [f / aspect, 0, 0, 0],
        [0, f, 0, 0],
        [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
        [0, 0, -1, 0]])


def quaternion_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
        [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
        [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


def world_to_camera(position, rotation):
    model = np.eye(4)
    model[:3, :3] = quaternion_matrix(rotation)
    model[:3, 3] = position
    flip = np.diag([1.0, 1.0, -1.0, 1.0])
    return flip @ np.linalg.inv(model)


def sgn(v):
    return 1.0 if v > 0 else (-1.0 if v < 0 else 0.0)


def oblique(p, plane):
    q = np.linalg.inv(p) @ np.array([sgn(plane[0]), sgn(plane[1]), 1.0, 1.0])
    c = np.array(plane) * (2.0 / np.dot(plane, q))
    result = p.copy()
    result[2, :] = c - p[3, :]
    return result


def unit_quaternion(axis, degrees):
    axis = np.asarray(axis, dtype=np.float64)
    axis = axis / np.linalg.norm(axis)
    half = math.radians(degrees) / 2.0
    return [*(axis * math.sin(half)), math.cos(half)]


# position, rotation (x, y, z, w), field of view, aspect, near, far, and three world points.
CAMERAS = [
    ([0, 0, 0], [0, 0, 0, 1], 60, 1.0, 0.3, 1000, [[2, 0, 10], [-3, 1.5, 7], [0.25, -0.5, 0.75]]),
    ([1, 2, -3], unit_quaternion([0, 1, 0], 90), 45, 1.5, 0.5, 200, [[11, 2, -3], [6, 0, -1], [4, 3.5, -6]]),
    ([-4, 0.5, 2], unit_quaternion([1, 1, 0], 30), 75, 0.75, 0.1, 50, [[-3, 3, 9], [0, 0, 12], [-8, -1, 20]]),
    ([0, 10, 0], unit_quaternion([1, 0, 0], 90), 30, 2.0, 1.0, 500, [[0, 0, 0], [2, -5, 1], [-1, 4, -0.5]]),
]

# field of view, aspect, near, far, and a camera-space clip plane (a, b, c, d).
OBLIQUES = [
    (60, 1.0, 0.3, 1000, [0, 0, -1, -2]),
    (60, 1.0, 0.3, 1000, [0, 0.5, -1, -3]),
    (45, 1.5, 0.5, 200, [0.3, -0.2, -0.9, -4]),
    (90, 0.5, 1.0, 100, [-0.4, 0.7, -0.6, -1.5]),
]


def main():
    lines = ["// Written by make_camera_tables.py with numpy; do not edit by hand.",
             "namespace NorvaEngine.Tests", "{", "    public static class CameraReferenceTables", "    {"]
    cameras, points, viewports = [], [], []
    for position, rotation, fov, aspect, near, far, world in CAMERAS:
        rotation = [float(f32(v)) for v in rotation]
        cameras.append(list(position) + rotation + [fov, aspect, near, far])
        view = world_to_camera(np.array(position, dtype=np.float64), rotation)
        clip = projection(fov, aspect, near, far) @ view
        for p in world:
            h = np.array([*p, 1.0])
            c = clip @ h
            ndc = c[:3] / c[3]
            depth = -(view @ h)[2]
            points.append(p)
            viewports.append([(ndc[0] + 1) / 2, (ndc[1] + 1) / 2, depth])
    lines.append("        // Per camera: position (3), rotation (4), field of view, aspect, near, far.")
    lines.append("        public static readonly float[][] Cameras = {")
    lines += ["            " + arr(c, fl) + "," for c in cameras]
    lines.append("        };")
    lines.append("        // Three world points per camera, in order, and their viewport points.")
    lines.append("        public static readonly float[][] WorldPoints = {")
    lines += ["            " + arr(p, fl) + "," for p in points]
    lines.append("        };")
    lines.append("        public static readonly double[][] ViewportPoints = {")
    lines += ["            " + arr(v, db) + "," for v in viewports]
    lines.append("        };")

    inputs, results = [], []
    for fov, aspect, near, far, plane in OBLIQUES:
        inputs.append([fov, aspect, near, far] + plane)
        results.append(colmajor(oblique(projection(fov, aspect, near, far), [float(f32(v)) for v in plane])))
    lines.append("        // Field of view, aspect, near, far, then the clip plane; the matrices column-major.")
    lines.append("        public static readonly float[][] ObliqueInputs = {")
    lines += ["            " + arr(i, fl) + "," for i in inputs]
    lines.append("        };")
    lines.append("        public static readonly double[][] ObliqueResults = {")
    lines += ["            " + arr(r, db) + "," for r in results]
    lines.append("        };")
    lines += ["    }", "}", ""]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "CameraReferenceTables.cs")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
