#!/usr/bin/env python3
"""Writes MathReferenceTables.inc: reference results for the math tests, computed
independently with numpy (double precision, textbook formulas).

Run from anywhere:  python3 tests/Runtime/Core/Math/make_reference_tables.py
The output is checked in next to this script; rerun only when the cases change."""

import math
import os
import numpy as np

rng = np.random.default_rng(20240611)
f32 = np.float32
out = []


def fl(x):
    """An exact C++ float literal for a value that is already a float32."""
    x = float(f32(x))
    if math.isinf(x):
        return "kInf" if x > 0 else "-kInf"
    return x.hex() + "f"


def arr(values):
    return "{ " + ", ".join(fl(v) for v in values) + " }"


def colmajor(m):
    return [m[r, c] for c in range(m.shape[1]) for r in range(m.shape[0])]


def rand_unit(n=3):
    v = rng.normal(size=n)
    return v / np.linalg.norm(v)


def as32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def rodrigues(axis, angle):
    axis = np.asarray(axis, dtype=np.float64)
    axis = axis / np.linalg.norm(axis)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + math.sin(angle) * k + (1 - math.cos(angle)) * (k @ k)


def rot_x(a):
    return rodrigues([1, 0, 0], a)


def rot_y(a):
    return rodrigues([0, 1, 0], a)


def rot_z(a):
    return rodrigues([0, 0, 1], a)


# --- general 4x4 inverse -------------------------------------------------------
out.append("struct InverseCase { float m[16]; float inverse[16]; };")
out.append("static const InverseCase kInverseCases[] = {")
for i in range(24):
    m = as32(rng.uniform(-3, 3, size=(4, 4)) + np.eye(4) * rng.uniform(-4, 4))
    if abs(np.linalg.det(m)) < 0.5:
        m = as32(m + np.eye(4) * 3)
    inv = np.linalg.inv(m)
    out.append("    { %s, %s }," % (arr(colmajor(m)), arr(colmajor(inv))))
out.append("};")

# --- affine inverse ---------------------------------------------------------------
out.append("struct AffineInverseCase { float m[16]; float inverse[16]; };")
out.append("static const AffineInverseCase kAffineInverseCases[] = {")
for i in range(16):
    r = rodrigues(rand_unit(), rng.uniform(-math.pi, math.pi)) @ np.diag(rng.uniform(0.2, 3, size=3))
    m = np.eye(4)
    m[:3, :3] = r
    m[:3, 3] = rng.uniform(-10, 10, size=3)
    m = as32(m)
    out.append("    { %s, %s }," % (arr(colmajor(m)), arr(colmajor(np.linalg.inv(m)))))
out.append("};")

# --- TRS: rotation from axis and angle, quaternion (sin(a/2) axis, cos(a/2)) ------
out.append("struct TRSCase { float position[3]; float rotation[4]; float scale[3]; float trs[16]; float trInverse[16]; };")
out.append("static const TRSCase kTRSCases[] = {")
for i in range(16):
    axis = rand_unit()
    angle = rng.uniform(-math.pi, math.pi)
    q = as32(np.concatenate([axis * math.sin(angle / 2), [math.cos(angle / 2)]]))
    axis_q = q[:3] / np.linalg.norm(q[:3])
    angle_q = 2 * math.atan2(np.linalg.norm(q[:3]), q[3])
    pos = as32(rng.uniform(-20, 20, size=3))
    scale = as32(rng.uniform(-3, 3, size=3))
    r = rodrigues(axis_q, angle_q)
    t = np.eye(4)
    t[:3, 3] = pos
    r4 = np.eye(4)
    r4[:3, :3] = r
    trs = t @ r4 @ np.diag([scale[0], scale[1], scale[2], 1.0])
    tr_inv = np.linalg.inv(t @ r4)
    out.append("    { %s, %s, %s, %s, %s }," % (arr(pos), arr(q), arr(scale), arr(colmajor(trs)), arr(colmajor(tr_inv))))
out.append("};")

# --- projections (OpenGL conventions, depth -1..1) ----------------------------------
def ortho(l, r, b, t, n, f):
    m = np.zeros((4, 4))
    m[0, 0] = 2 / (r - l)
    m[1, 1] = 2 / (t - b)
    m[2, 2] = -2 / (f - n)
    m[0, 3] = -(r + l) / (r - l)
    m[1, 3] = -(t + b) / (t - b)
    m[2, 3] = -(f + n) / (f - n)
    m[3, 3] = 1
    return m


def frustum(l, r, b, t, n, f):
    m = np.zeros((4, 4))
    m[0, 0] = 2 * n / (r - l)
    m[1, 1] = 2 * n / (t - b)
    m[0, 2] = (r + l) / (r - l)
    m[1, 2] = (t + b) / (t - b)
    m[2, 2] = -(f + n) / (f - n)
    m[2, 3] = -2 * f * n / (f - n)
    m[3, 2] = -1
    return m


def perspective(fov, aspect, n, f):
    top = n * math.tan(math.radians(fov) / 2)
    return frustum(-top * aspect, top * aspect, -top, top, n, f)


out.append("struct OrthoCase { float left, right, bottom, top, zNear, zFar; float m[16]; };")
out.append("static const OrthoCase kOrthoCases[] = {")
for i in range(8):
    l, b, n = as32(rng.uniform(-50, 0, size=3))
    r, t, f = as32([l + rng.uniform(1, 60), b + rng.uniform(1, 60), n + rng.uniform(1, 500)])
    out.append("    { %s, %s, %s, %s, %s, %s, %s }," % (fl(l), fl(r), fl(b), fl(t), fl(n), fl(f), arr(colmajor(ortho(l, r, b, t, n, f)))))
out.append("};")

out.append("struct PerspectiveCase { float fovY, aspect, zNear, zFar; float m[16]; };")
out.append("static const PerspectiveCase kPerspectiveCases[] = {")
for fov, aspect, n, f in [(60, 16 / 9, 0.3, 1000), (90, 1, 0.1, 100), (30, 0.75, 1, 50), (120, 2, 0.01, 10), (45, 1.5, 2, 3000)]:
    fov, aspect, n, f = as32([fov, aspect, n, f])
    out.append("    { %s, %s, %s, %s, %s }," % (fl(fov), fl(aspect), fl(n), fl(f), arr(colmajor(perspective(fov, aspect, n, f)))))
out.append("};")

out.append("struct FrustumCase { float left, right, top, bottom, zNear, zFar; float m[16]; };")
out.append("static const FrustumCase kFrustumCases[] = {")
for i in range(8):
    l, b = as32(rng.uniform(-2, 0, size=2))
    r, t = as32([l + rng.uniform(0.5, 3), b + rng.uniform(0.5, 3)])
    n = as32(rng.uniform(0.05, 2))
    f = as32(n + rng.uniform(5, 500))
    out.append("    { %s, %s, %s, %s, %s, %s, %s }," % (fl(l), fl(r), fl(t), fl(b), fl(n), fl(f), arr(colmajor(frustum(l, r, b, t, n, f)))))
out.append("};")

# --- look rotation: columns x = up x z, y = z x x, z = view ---------------------------
out.append("struct LookCase { float view[3]; float up[3]; float m[9]; };")
out.append("static const LookCase kLookCases[] = {")
for i in range(16):
    view = as32(rng.uniform(-5, 5, size=3))
    up = as32(rand_unit() if i % 2 else [0, 1, 0])
    z = view / np.linalg.norm(view)
    x = np.cross(up, z)
    x /= np.linalg.norm(x)
    y = np.cross(z, x)
    m = np.column_stack([x, y, z])
    out.append("    { %s, %s, %s }," % (arr(view), arr(up), arr(colmajor(m))))
out.append("};")

# --- from-to rotation: the smallest rotation taking from onto to ------------------
out.append("struct FromToCase { float from[3]; float to[3]; float m[9]; };")
out.append("static const FromToCase kFromToCases[] = {")
for i in range(16):
    a = as32(rng.uniform(-4, 4, size=3))
    b = as32(rng.uniform(-4, 4, size=3))
    au, bu = a / np.linalg.norm(a), b / np.linalg.norm(b)
    axis = np.cross(au, bu)
    angle = math.atan2(np.linalg.norm(axis), float(np.dot(au, bu)))
    m = rodrigues(axis, angle)
    out.append("    { %s, %s, %s }," % (arr(a), arr(b), arr(colmajor(m))))
out.append("};")

# --- Euler angles: R = Ry(y) Rx(x) Rz(z), angles back in 0..2pi ---------------------
out.append("struct EulerCase { float euler[3]; float m[9]; float wrapped[3]; };")
out.append("static const EulerCase kEulerCases[] = {")
for i in range(24):
    e = as32([rng.uniform(-1.5, 1.5), rng.uniform(-7, 7), rng.uniform(-7, 7)])
    m = rot_y(e[1]) @ rot_x(e[0]) @ rot_z(e[2])
    wrapped = [v % (2 * math.pi) for v in e]
    # Values this close to 0 or 2pi may come back on either side of the seam.
    if any(min(w, 2 * math.pi - w) < 1e-3 for w in wrapped):
        continue
    out.append("    { %s, %s, %s }," % (arr(e), arr(colmajor(m)), arr(wrapped)))
out.append("};")

# --- slerp: true geodesic below dot 0.95, normalised lerp above (shorter arc) --------
def slerp_ref(q1, q2, t):
    d = float(np.dot(q1, q2))
    if d < 0:
        q2, d = -q2, -d
    if d < 0.95:
        theta = math.acos(d)
        return (q1 * math.sin((1 - t) * theta) + q2 * math.sin(t * theta)) / math.sin(theta)
    r = q1 + (q2 - q1) * t
    return r / np.linalg.norm(r)


out.append("struct SlerpCase { float q1[4]; float q2[4]; float t; float expected[4]; };")
out.append("static const SlerpCase kSlerpCases[] = {")
count = 0
while count < 24:
    q1 = as32(rand_unit(4))
    if count % 3 == 0:
        q2 = q1 + rng.normal(size=4) * 0.15  # nearly parallel: the normalised-lerp branch
        q2 = as32(q2 / np.linalg.norm(q2) * (1 if count % 2 else -1))
    else:
        q2 = as32(rand_unit(4))
    d = abs(float(np.dot(q1.astype(np.float32), q2.astype(np.float32))))
    if abs(d - 0.95) < 0.01 or d > 0.9999:
        continue
    t = as32(rng.uniform(-0.25, 1.25))
    out.append("    { %s, %s, %s, %s }," % (arr(q1), arr(q2), fl(t), arr(slerp_ref(q1, q2, t))))
    count += 1
out.append("};")

# --- curves: cubic Hermite segments with wrap rules ------------------------------------
PINGPONG, REPEAT, CLAMP = 0, 1, 2


def curve_eval(keys, pre, post, t):
    begin, end = keys[0][0], keys[-1][0]
    length = end - begin
    if t < begin or t > end:
        mode = pre if t < begin else post
        x = t - begin
        if mode == CLAMP:
            t = begin if t < begin else end
        elif mode == REPEAT:
            t = begin + (x - length * math.floor(x / length))
        else:
            t = begin + (length - abs(x - 2 * length * math.floor(x / (2 * length)) - length))
    for i in range(len(keys) - 1):
        t0, v0, _, out0 = keys[i]
        t1, v1, in1, _ = keys[i + 1]
        if t0 <= t <= t1:
            if math.isinf(out0) or math.isinf(in1):
                return v0 if t < t1 else v1
            dx = t1 - t0
            s = (t - t0) / dx
            return (v0 * (2 * s**3 - 3 * s**2 + 1) + out0 * dx * (s**3 - 2 * s**2 + s)
                    + v1 * (3 * s**2 - 2 * s**3) + in1 * dx * (s**3 - s**2))
    raise AssertionError("time outside the keys")


out.append("struct CurveCase { int keyCount; float keys[5][4]; int preInfinity; int postInfinity; float samples[40][2]; };")
out.append("static const CurveCase kCurveCases[] = {")
modes = [(CLAMP, CLAMP), (REPEAT, REPEAT), (PINGPONG, PINGPONG), (CLAMP, REPEAT), (REPEAT, PINGPONG), (PINGPONG, CLAMP)]
for ci in range(12):
    n = 2 + ci % 4
    times = np.sort(as32(rng.uniform(-1, 3, size=n)))
    if np.min(np.diff(times)) < 0.1:
        times = as32(np.arange(n) * 0.7 - 0.5)
    keys = []
    for k in range(n):
        keys.append([float(times[k]), float(f32(rng.uniform(-2, 2))), float(f32(rng.uniform(-3, 3))), float(f32(rng.uniform(-3, 3)))])
    if ci % 5 == 4:
        keys[0][3] = math.inf  # a stepped first segment
    pre, post = modes[ci % len(modes)]
    begin, end = keys[0][0], keys[-1][0]
    samples = []
    while len(samples) < 40:
        t = float(f32(rng.uniform(begin - 2.5 * (end - begin), end + 2.5 * (end - begin))))
        # Keep away from key times and wrap seams, where float and double may pick different sides.
        phase = (t - begin) / (end - begin)
        if abs(phase - round(phase)) < 1e-3 or any(abs(t - k[0]) < 1e-4 for k in keys):
            continue
        samples.append((t, curve_eval(keys, pre, post, t)))
    samples.sort(key=lambda s: s[0])
    keytext = ", ".join(arr(k) for k in keys + [[0, 0, 0, 0]] * (5 - n))
    sampletext = ", ".join("{ %s, %s }" % (fl(t), fl(v)) for t, v in samples)
    out.append("    { %d, { %s }, %d, %d, { %s } }," % (n, keytext, pre, post, sampletext))
out.append("};")

# --- gradients: per-channel c0 + floor((c1 - c0) w / 256) ------------------------------
def quant_time(t):
    t = min(max(f32(t), f32(0)), f32(1))
    return int(f32(t) * f32(65535) + f32(0.5))


def eval_channel(times, values, count, T):
    t = min(times[count - 1], max(times[0], T))
    for i in range(1, count):
        if t <= times[i]:
            d = times[i] - times[i - 1] or 1
            w = (((t - times[i - 1]) << 16) // d) >> 8
            return values[i - 1] + (((values[i] - values[i - 1]) * w) // 256)
    raise AssertionError


out.append("struct GradientCase { int colorCount; unsigned char color[8][3]; unsigned short colorTime[8];")
out.append("    int alphaCount; unsigned char alpha[8]; unsigned short alphaTime[8];")
out.append("    float sampleTimes[16]; unsigned char expected[16][4];")
out.append("    unsigned bakedCount; unsigned bakedTimes[16]; unsigned bakedColors[16]; unsigned bakedReciprocals[16]; };")
out.append("static const GradientCase kGradientCases[] = {")
for gi in range(10):
    nc = 2 + gi % 7
    na = 2 + (gi * 3) % 7
    ctimes = sorted(int(x) for x in rng.integers(0, 65536, size=nc))
    atimes = sorted(int(x) for x in rng.integers(0, 65536, size=na))
    if gi % 2 == 0:
        ctimes[0], ctimes[-1] = 0, 65535
        atimes[1 if na > 2 else 0] = ctimes[min(1, nc - 1)]  # a shared time merges in baking
        atimes.sort()
    colors = [[int(x) for x in rng.integers(0, 256, size=3)] for _ in range(nc)]
    alphas = [int(x) for x in rng.integers(0, 256, size=na)]
    sample_times = [float(f32(x)) for x in rng.uniform(-0.2, 1.2, size=16)]
    expected = []
    for t in sample_times:
        T = quant_time(t)
        rgb = [eval_channel(ctimes, [c[ch] for c in colors], nc, T) for ch in range(3)]
        expected.append(rgb + [eval_channel(atimes, alphas, na, T)])
    merged = sorted(set(ctimes) | set(atimes))
    baked_colors = []
    for T in merged:
        rgb = [eval_channel(ctimes, [c[ch] for c in colors], nc, T) for ch in range(3)]
        a = eval_channel(atimes, alphas, na, T)
        baked_colors.append(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) | (a << 24))
    recips = [0] + [0x1000000 // ((merged[i] - merged[i - 1]) or 1) + 1 for i in range(1, len(merged))]

    def pad(values, n, fill=0):
        return list(values) + [fill] * (n - len(values))

    out.append("    { %d, { %s }, { %s }," % (nc, ", ".join("{ %d, %d, %d }" % tuple(c) for c in pad(colors, 8, [0, 0, 0])),
                                             ", ".join(str(x) for x in pad(ctimes, 8))))
    out.append("      %d, { %s }, { %s }," % (na, ", ".join(str(x) for x in pad(alphas, 8)), ", ".join(str(x) for x in pad(atimes, 8))))
    out.append("      %s, { %s }," % (arr(sample_times), ", ".join("{ %d, %d, %d, %d }" % tuple(e) for e in expected)))
    out.append("      %du, { %s }, { %s }, { %s } }," % (len(merged), ", ".join("%du" % x for x in pad(merged, 16)),
                                                       ", ".join("0x%08Xu" % x for x in pad(baked_colors, 16)),
                                                       ", ".join("%du" % x for x in pad(recips, 16))))
out.append("};")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "MathReferenceTables.inc"), "w") as f:
    f.write("// Generated by make_reference_tables.py (numpy reference results); do not edit.\n")
    f.write("#pragma once\n\nstatic const float kInf = __builtin_huge_valf();\n\n")
    f.write("\n".join(out))
    f.write("\n")
