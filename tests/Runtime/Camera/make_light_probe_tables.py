#!/usr/bin/env python3
"""Writes LightProbeReference.h: a small baked light-probe set (a tetrahedron of
four probes around a fifth, its four inner cells and four outer hull cells with
their matrices, neighbours and hull rays) and query points with the cell that
holds them, their weights, the hull offset t and the blended coefficients, all
computed independently with numpy in double precision: barycentric weights by a
linear solve, the hull offset as the real root of det[q1-q0, q2-q0, P-q0] = 0
found with numpy.roots.

Run from anywhere:  /usr/bin/python3 tests/Runtime/Camera/make_light_probe_tables.py
The output is checked in next to this script; rerun only when the cases change."""

import os
import numpy as np

positions = np.array([[0, 0, 0], [4, 0, 0], [0, 4, 0], [0, 0, 4], [1, 1, 1]], dtype=np.float64)
centre = 4  # the inner probe
corners = [0, 1, 2, 3]

# Coefficients: 27 distinct values per probe.
coefficients = np.array([[0.01 * (27 * p + k) + 0.5 * p for k in range(27)] for p in range(5)], dtype=np.float64)

# Hull faces, each ordered so that (p1 - p0) x (p2 - p0) points into the hull.
faces = []
hull_centre = positions[corners].mean(axis=0)
for missing in corners:
    f = [c for c in corners if c != missing]
    p0, p1, p2 = positions[f]
    if np.dot(np.cross(p1 - p0, p2 - p0), hull_centre - p0) < 0:
        f = [f[0], f[2], f[1]]
    faces.append(f)

# Hull rays: from the middle of the probes out through each hull probe.
rays = np.zeros((5, 3))
for v in corners:
    rays[v] = positions[v] - hull_centre
    rays[v] /= np.linalg.norm(rays[v])

# Cells 0-3: face i with the inner probe (index 3 of the cell); cells 4-7: face i outside.
cells = []
for i, f in enumerate(faces):
    cells.append({"indices": f + [centre]})
for i, f in enumerate(faces):
    cells.append({"indices": f + [-1]})


def face_key(vs):
    return tuple(sorted(vs))


# Neighbour k lies across the face opposite vertex k: another cell holding the
# three other vertices (an outer cell holds its hull triangle and stands for
# everything outside it).
def vertex_set(cell):
    idx = cell["indices"]
    return set(idx) if idx[3] >= 0 else set(idx[:3]) | {"outside"}


for a, cell in enumerate(cells):
    idx = cell["indices"]
    mine = vertex_set(cell)
    own = [v for v in idx] if idx[3] >= 0 else idx[:3] + ["outside"]
    neighbours = []
    for k in range(4):
        face = set(v for j, v in enumerate(own) if j != k)
        found = [b for b, other in enumerate(cells) if b != a and face <= vertex_set(other)]
        if idx[3] < 0 and k == 3:
            # Across the hull triangle: the inner cell on it.
            found = [b for b, other in enumerate(cells) if other["indices"][3] >= 0 and set(idx[:3]) <= vertex_set(other)]
        assert len(found) == 1, (a, k, found)
        neighbours.append(found[0])
    cell["neighbors"] = neighbours

# Matrices: inner cells map P - p3 to the first three weights; outer cells give
# the cubic t^3 + a t^2 + b t + c of det[q1 - q0, q2 - q0, P - q0] = 0 with
# q_k = p_k + t r_k, a, b and c affine in P.
def poly_coefficients(f, point):
    p = positions[f]
    r = rays[f]
    # det is cubic in t; sample four t values and fit exactly.
    ts = np.array([0.0, 1.0, 2.0, 3.0])
    values = []
    for t in ts:
        q = p + t * r
        values.append(np.linalg.det(np.array([q[1] - q[0], q[2] - q[0], point - q[0]])))
    return np.polyfit(ts, values, 3)  # highest power first


for cell in cells:
    idx = cell["indices"]
    m = np.zeros((3, 4))
    if idx[3] >= 0:
        p3 = positions[idx[3]]
        basis = np.array([positions[idx[k]] - p3 for k in range(3)]).T  # columns
        inv = np.linalg.inv(basis)
        m[:, :3] = inv
    else:
        f = idx[:3]
        lead = poly_coefficients(f, np.zeros(3))[0]
        base = poly_coefficients(f, np.zeros(3)) / lead
        for axis in range(3):
            e = np.zeros(3)
            e[axis] = 1.0
            m[:, axis] = poly_coefficients(f, e)[1:] / lead - base[1:]
        m[:, 3] = base[1:]
    cell["matrix"] = m


def weights_in(cell, point):
    idx = cell["indices"]
    if idx[3] >= 0:
        p = positions[idx]
        a = np.array([p[0] - p[3], p[1] - p[3], p[2] - p[3]]).T
        w = np.linalg.solve(a, point - p[3])
        return np.array([w[0], w[1], w[2], 1 - w.sum()]), 0.0
    f = idx[:3]
    p = positions[f]
    if np.dot(point - p[0], np.cross(p[1] - p[0], p[2] - p[0])) > 0:
        return None, 0.0
    roots = np.roots(poly_coefficients(f, point))
    real = [r.real for r in roots if abs(r.imag) < 1e-9]
    t = max(real)
    q = p + t * rays[f]
    # Barycentric coordinates of the point in the moved triangle.
    a = np.array([q[0] - q[2], q[1] - q[2]]).T
    w, *_ = np.linalg.lstsq(a, point - q[2], rcond=None)
    return np.array([w[0], w[1], 1 - w.sum(), 0.0]), t


# Off the faces the cells share, so that one cell holds each point.
queries = [
    np.array([0.5, 0.7, 0.3]),   # inside, near the corner probe
    np.array([2.1, 0.4, 0.6]),   # inside, towards the probe on x
    np.array([0.6, 1.2, 1.8]),
    np.array([3.0, 3.0, 3.0]),   # outside the slanted face
    np.array([1.0, -2.0, 1.0]),  # outside the y = 0 face
    np.array([-1.0, 1.5, 0.5]),  # outside the x = 0 face
]

cases = []
for point in queries:
    found = None
    for c, cell in enumerate(cells):
        w, t = weights_in(cell, point)
        if w is not None and (w >= -1e-12).all():
            found = (c, w, t)
            break
    assert found is not None, point
    c, w, t = found
    idx = cells[c]["indices"]
    count = 4 if idx[3] >= 0 else 3
    blend = sum(w[k] * coefficients[idx[k]] for k in range(count))
    cases.append((point, c, w, t, blend))


def fl(x):
    return repr(float(np.float32(x))) + "f"


def floats(values):
    return "{" + ", ".join(fl(v) for v in values) + "}"


out = []
out.append("// Generated by make_light_probe_tables.py with numpy: a light-probe set and")
out.append("// query points with their cells, weights, hull offsets and blended coefficients.")
out.append("#pragma once")
out.append("")
out.append("// clang-format off")
out.append("namespace LightProbeReference")
out.append("{")
out.append("const float kPositions[5][3] = {" + ", ".join(floats(p) for p in positions) + "};")
out.append("const float kHullRays[5][3] = {" + ", ".join(floats(r) for r in rays) + "};")
out.append("const float kCoefficients[5][27] = {")
for row in coefficients:
    out.append("    " + floats(row) + ",")
out.append("};")
out.append("struct Cell")
out.append("{")
out.append("    int indices[4];")
out.append("    int neighbors[4];")
out.append("    float matrix[12]; // row by row, as stored")
out.append("};")
out.append("const Cell kCells[8] = {")
for cell in cells:
    out.append("    {{%s}, {%s}, %s}," % (", ".join(str(i) for i in cell["indices"]), ", ".join(str(n) for n in cell["neighbors"]),
                                      floats(cell["matrix"].reshape(-1))))
out.append("};")
out.append("struct Query")
out.append("{")
out.append("    float point[3];")
out.append("    int cell;")
out.append("    float weights[4];")
out.append("    float t;")
out.append("    float coefficients[27];")
out.append("};")
out.append("const Query kQueries[%d] = {" % len(cases))
for point, c, w, t, blend in cases:
    out.append("    {%s, %d, %s, %s, %s}," % (floats(point), c, floats(w), fl(t), floats(blend)))
out.append("};")
out.append("} // namespace LightProbeReference")
out.append("// clang-format on")
out.append("")

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "LightProbeReference.h")
with open(path, "w") as f:
    f.write("\n".join(out))
print("wrote", path)
