"""Writes KinemoReference.inc: reference numbers of the Kinemo controller tests,
computed here in double precision and independently of the engine: the pin
names' IDs with zlib.crc32, 2D freeform blend weights and xform compositions
with numpy.

usage: make_kinemo_reference.py > KinemoReference.inc
(needs numpy; the output is checked in beside this script)
"""

import math
import zlib

import numpy as np

PIN_NAMES = (
    "T Q S A B C D E X Y Z W Result Min Max Value MinMin MinMax MaxMin MaxMax In Out RangeA RangeB RangeC "
    "RangeD RangeE WeightA WeightB WeightC WeightD WeightE OutA OutB OutC OutD OutE Num Den Rem DampTime "
    "DeltaTime PreviousValue GravityWeight SrcRefX DstRefX SrcPivotX DstPivotX RefWeight PivotWeight XI XO "
    "Condition StateTime StateSpeed StateExitTime DoTransition NextStateStartTime TransitionDuration "
    "TransitionOffset TransitionStartTime StateMachineWeight TransitionTime BlendWeight StateWeight "
    "StabilizeFeet RootX LeftFoot.WeightT LeftFoot.WeightR RightFoot.WeightT RightFoot.WeightR ComputeSource "
    "LookAt LeftFootX RightFootX LeftFootSpeedT LeftFootSpeedQ RightFootSpeedT RightFootSpeedQ LeftFootStableT "
    "LeftFootStableQ RightFootStableT RightFootStableQ RootSpeedT RootSpeedQ RootStableT RootStableQ "
    "LeftFootProjX RightFootProjX PlantFeet LeftFootSafeX RightFootSafeX PositionX PositionY PositionZ "
    "QuaternionX QuaternionY QuaternionZ QuaternionW ScaleX ScaleY ScaleZ DynamicCurve"
).split()
assert len(PIN_NAMES) == 103

# Eight clips around the origin at two speeds, as a locomotion tree places them.
POSITIONS = [(0.0, 1.0), (0.7, 0.7), (1.0, 0.0), (0.7, -0.7), (0.0, -1.0), (-0.7, -0.7), (-1.0, 0.0), (-0.35, 2.0)]
INPUTS = [(0.2, 0.9), (0.8, 0.3), (0.5, -0.6), (-0.9, -0.2), (-0.3, 1.5), (0.05, 0.4), (1.2, 1.1), (0.0, 0.0)]


def signed_angle(a, b):
    return math.atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1])


def directional_weights(positions, x, y):
    n = len(positions)
    p = np.array(positions, dtype=np.float64)
    mags = np.linalg.norm(p, axis=1)
    P = np.array([x, y])
    length = np.linalg.norm(P)
    at_origin = x == 0.0 and y == 0.0
    theta = np.zeros(n)
    radius = length - mags
    for i in range(n):
        if not at_origin and mags[i] > 0.0:
            c = np.clip(np.dot(p[i], P) / (mags[i] * length), -1.0, 1.0)
            theta[i] = math.acos(c)
            if p[i][0] * y - p[i][1] * x < 0.0:
                theta[i] = -theta[i]
            # Keep clear of the whole radians the weight's start value steps at.
            assert min(abs(abs(theta[i]) - k) for k in (1.0, 2.0, 3.0)) > 1e-3, (x, y, i)
    weights = np.zeros(n)
    for i in range(n):
        w = 1.0 - abs(math.trunc(theta[i])) / math.pi
        for j in range(n):
            if j == i:
                continue
            k = 2.0 / (mags[i] + mags[j])
            a = signed_angle(positions[i], positions[j])
            b = (mags[j] - mags[i]) * k
            q = theta[i]
            d = radius[i] * k
            if mags[i] == 0.0:
                a = theta[j]
            elif mags[j] == 0.0:
                a = theta[i]
            elif a == 0.0 or at_origin:
                q = a
            h = 1.0 - (a * q + b * d) / (a * a + b * b)
            if h <= 0.0:
                w = 0.0
                break
            w = min(w, h)
        weights[i] = w
    s = weights.sum()
    return weights / s if s > 0.0 else np.full(n, 1.0 / n)


def cartesian_weights(positions, x, y):
    n = len(positions)
    p = np.array(positions, dtype=np.float64)
    v = np.array([x, y]) - p
    weights = np.ones(n)
    for i in range(n):
        for j in range(n):
            if j == i:
                continue
            e = p[j] - p[i]
            h = 1.0 - np.dot(v[i], e) / np.dot(e, e)
            if h < 0.0:
                weights[i] = 0.0
                break
            weights[i] = min(weights[i], h)
    s = weights.sum()
    return weights / s if s > 0.0 else np.full(n, 1.0 / n)


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz])


def rotate(q, v):
    conj = np.array([-q[0], -q[1], -q[2], q[3]])
    return quat_mul(quat_mul(q, np.array([v[0], v[1], v[2], 0.0])), conj)[:3]


def axis_angle(axis, degrees):
    axis = np.array(axis, dtype=np.float64) / np.linalg.norm(axis)
    half = math.radians(degrees) / 2.0
    return np.array([*(axis * math.sin(half)), math.cos(half)])


def compose(a, b):
    t = a[0] + rotate(a[1], a[2] * b[0])
    q = quat_mul(a[1], b[1])
    return (t, q / np.linalg.norm(q), a[2] * b[2])


XFORMS = [
    ((np.array([1.0, 2.0, 3.0]), axis_angle((0, 1, 0), 90), np.array([2.0, 2.0, 2.0])),
     (np.array([0.5, 0.0, -1.0]), axis_angle((1, 0, 0), 30), np.array([1.0, 0.5, 1.0]))),
    ((np.array([-0.3, 0.1, 0.7]), axis_angle((1, 1, 0), 45), np.array([1.0, 3.0, 0.5])),
     (np.array([2.0, -1.0, 0.25]), axis_angle((0, 0, 1), -120), np.array([0.2, 1.0, 4.0]))),
]


def row(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def main():
    print("// Written by make_kinemo_reference.py (numpy and zlib, double precision).")
    print("// The IDs of the 103 pin names: zlib.crc32 of each name.")
    print("const uint32_t kReferencePinIDs[] = {" + ", ".join(str(zlib.crc32(n.encode())) for n in PIN_NAMES) + "};")
    print("const float kReferencePositions[][2] = {" + ", ".join(row(p) for p in POSITIONS) + "};")
    print("// Per input (x, y): the 2D freeform directional, then the cartesian weights of the eight clips.")
    print("const struct { float x, y; float directional[8]; float cartesian[8]; } kReferenceFreeform[] = {")
    for x, y in INPUTS:
        print("    {%r, %r, %s, %s}," % (x, y, row(directional_weights(POSITIONS, x, y)), row(cartesian_weights(POSITIONS, x, y))))
    print("};")
    print("// Parent and child xforms (t, q, s), their composition, and from which the child comes back.")
    print("const struct { float parent[10]; float child[10]; float composed[10]; } kReferenceXforms[] = {")
    for a, b in XFORMS:
        c = compose(a, b)
        print("    {%s, %s, %s}," % tuple(row(np.concatenate(x)) for x in (a, b, c)))
    print("};")


if __name__ == "__main__":
    main()
