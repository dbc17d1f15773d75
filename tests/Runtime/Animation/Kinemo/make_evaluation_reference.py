"""Writes KinemoEvaluationReference.inc: the key curves of the Kinemo evaluation
tests and what numpy makes of them, independently of the engine: Hermite
values of the keys, dense parts as linear interpolation of 30 Hz frames, and
a two-layer controller (a 1D tree of three looping clips, then an additive
layer masked to two positions and a float) blended frame by frame.

usage: make_evaluation_reference.py > KinemoEvaluationReference.inc
(needs numpy; the output is checked in beside this script)
"""

import math

import numpy as np

STREAMED, DENSE, CONSTANT = 0, 1, 2
RATE = 30.0
# No frame lands near a loop point, where a looping clip jumps.
DT = np.float32(0.0237)
FRAMES = 90
THRESHOLDS = (0.0, 0.5, 1.0)
ADDITIVE_WEIGHT = 0.6
# Output values: positions P0 and P1, rotation Q0, float F0.
VALUES = ("P0", "P1", "Q0", "F0")
WIDTH = {"P0": 3, "P1": 3, "Q0": 4, "F0": 1}
DEFAULTS = {"P0": [0.1, 0.2, 0.3], "P1": [-1.0, 0.5, 2.0], "Q0": [0.0, 0.0, 0.0, 1.0], "F0": [0.25]}


def hermite(keys, t):
    """The value of (time, value, in slope, out slope) keys at t, held outside them."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0, _, m0), (t1, v1, m1, _) in zip(keys, keys[1:]):
        if t < t1:
            h = t1 - t0
            s = (t - t0) / h
            h00 = 2 * s ** 3 - 3 * s ** 2 + 1
            h10 = s ** 3 - 2 * s ** 2 + s
            h01 = -2 * s ** 3 + 3 * s ** 2
            h11 = s ** 3 - s ** 2
            return h00 * v0 + h10 * h * m0 + h01 * v1 + h11 * h * m1
    return keys[-1][1]


def dense(keys_of_part, t):
    """Dense curves of one clip: 30 Hz frames from the part's first key, linear between them."""
    begin = min(k[0][0] for k in keys_of_part)
    end = max(k[-1][0] for k in keys_of_part)
    frames = int(math.ceil((end - begin) * RATE - 1e-4)) + 1
    x = (t - begin) * RATE
    i = math.trunc(x)
    f = x - i
    i0 = min(max(i, 0), frames - 1)
    i1 = min(max(i + 1, 0), frames - 1)
    return [hermite(k, begin + i0 / RATE) + f * (hermite(k, begin + i1 / RATE) - hermite(k, begin + i0 / RATE))
            for k in keys_of_part]


def wave(rng, length, base):
    """Keys over [0, length] with random values and slopes around base."""
    times = np.linspace(0.0, length, rng.integers(3, 6))
    return [(float(t), float(base + rng.uniform(-0.6, 0.6)), float(rng.uniform(-1.0, 1.0)),
             float(rng.uniform(-1.0, 1.0))) for t in times]


def make_clip(rng, length, channels):
    """channels: (value, part) in buffer order (parts rising); a constant keeps one key."""
    curves, first = [], {}
    for value, part in channels:
        first[value] = len(curves)
        for c in range(WIDTH[value]):
            base = DEFAULTS[value][c] + (0.5 if value == "Q0" and c == 3 else 0.0)
            keys = wave(rng, length, base)
            if part == CONSTANT:
                keys = [(0.0, keys[0][1], 0.0, 0.0)]
            curves.append((part, keys))
    return {"length": length, "curves": curves, "first": first}


def sample(clip, t):
    curves = clip["curves"]
    dense_keys = [k for p, k in curves if p == DENSE]
    dense_values = iter(dense(dense_keys, t)) if dense_keys else iter(())
    out = []
    for part, keys in curves:
        out.append(keys[0][1] if part == CONSTANT else next(dense_values) if part == DENSE else hermite(keys, t))
    return out


def value_of(clip, samples, value):
    i = clip["first"].get(value)
    return None if i is None else np.array(samples[i:i + WIDTH[value]])


def blend1d(x):
    x = min(max(x, THRESHOLDS[0]), THRESHOLDS[-1])
    w = [0.0] * 3
    for i in range(2):
        a, b = THRESHOLDS[i], THRESHOLDS[i + 1]
        if a <= x <= b:
            s = (x - a) / (b - a)
            w[i], w[i + 1] = 1 - s, s
            break
    return w


def blend_rotations(qs, ws):
    acc = np.zeros(4)
    for q, w in zip(qs, ws):
        acc += (-w if np.dot(acc, q) < 0 else w) * q
    return acc / np.linalg.norm(acc)


def controller(clips, speeds):
    """Per frame the animated values: layer 0 a 1D tree of clips 0-2 by speed, layer 1 clip 3 additive."""
    base_time = np.float32(0.0)
    add_time = np.float32(0.0)
    add_clip = clips[3]
    start = sample(add_clip, 0.0)
    frames = []
    for f in range(FRAMES):
        base_time = np.float32(base_time + np.float32(DT / np.float32(1.0)))
        add_time = np.float32(add_time + np.float32(DT / np.float32(add_clip["length"])))
        weights = blend1d(float(speeds[f]))
        leaves = [(c, w) for c, w in enumerate(weights) if w > 0.0]
        values = {}
        samples = [sample(clips[c], (float(base_time) % 1.0) * clips[c]["length"]) for c, _ in leaves]
        for value in VALUES:
            parts = [(value_of(clips[c], s, value), w) for (c, w), s in zip(leaves, samples)]
            parts = [(v, w) for v, w in parts if v is not None]
            if not parts:
                values[value] = np.array(DEFAULTS[value])
            elif value == "Q0":
                values[value] = blend_rotations([v for v, _ in parts], [w for _, w in parts])
            else:
                total = sum(w for _, w in parts)
                values[value] = sum(w * v for v, w in parts) + (1 - total) * np.array(DEFAULTS[value])
        now = sample(add_clip, (float(add_time) % 1.0) * add_clip["length"])
        for value in ("P0", "P1", "F0"):
            layer = value_of(add_clip, now, value) - value_of(add_clip, start, value)
            values[value] = values[value] + layer * ADDITIVE_WEIGHT
        frames.append(values)
    return frames


def fmt(x):
    return repr(float(x))


def curve_text(part, keys):
    return "{%d, %d, {%s}}" % (part, len(keys), ", ".join("{%s}" % ", ".join(fmt(v) for v in k) for k in keys))


def clip_text(clip):
    first = ", ".join(str(clip["first"].get(v, -1)) for v in VALUES)
    return "{%s, %d, {%s}, {%s}}" % (fmt(clip["length"]), len(clip["curves"]),
                                     ", ".join(curve_text(p, k) for p, k in clip["curves"]), first)


def main():
    rng = np.random.default_rng(97)
    clips = [
        make_clip(rng, 1.0, [("P0", STREAMED), ("Q0", STREAMED), ("F0", DENSE)]),
        make_clip(rng, 1.0, [("P0", STREAMED), ("Q0", STREAMED), ("F0", CONSTANT)]),
        make_clip(rng, 1.0, [("Q0", STREAMED), ("F0", STREAMED), ("P0", DENSE)]),
        make_clip(rng, 2.0, [("P0", STREAMED), ("P1", STREAMED), ("Q0", STREAMED), ("F0", DENSE)]),
    ]
    speeds = [np.float32(0.5 + 0.45 * math.sin(0.13 * f + 0.3)) for f in range(FRAMES)]
    frames = controller(clips, speeds)
    sampling = make_clip(rng, 2.0, [("P0", STREAMED), ("P1", STREAMED), ("Q0", DENSE), ("F0", CONSTANT)])
    times = [0.0, 0.05, 0.3, 0.3, 0.71, 1.2, 1.2001, 1.999, 0.4, 2.0]

    print("// Written by make_evaluation_reference.py (numpy, double precision).")
    print("struct ReferenceKey { float time, value, in, out; };")
    print("struct ReferenceCurve { int part; int keyCount; ReferenceKey keys[6]; };")
    print("// Curves in buffer order; first: the first curve of P0, P1, Q0 and F0, or -1.")
    print("struct ReferenceClip { float length; int curveCount; ReferenceCurve curves[12]; int first[4]; };")
    print("const float kReferenceDeltaTime = %s;" % fmt(DT))
    print("const float kReferenceAdditiveWeight = %s;" % fmt(ADDITIVE_WEIGHT))
    print("const float kReferenceDefaults[11] = {%s};" % ", ".join(fmt(v) for n in VALUES for v in DEFAULTS[n]))
    print("// Clips 0-2 of the 1D tree (thresholds 0, 0.5, 1), clip 3 of the additive layer.")
    print("const ReferenceClip kReferenceClips[4] = {%s};" % ",\n    ".join(clip_text(c) for c in clips))
    print("const float kReferenceSpeeds[%d] = {%s};" % (FRAMES, ", ".join(fmt(s) for s in speeds)))
    print("// Per frame: P0, P1, Q0, F0.")
    print("const float kReferenceFrames[%d][11] = {" % FRAMES)
    for values in frames:
        print("    {%s}," % ", ".join(fmt(v) for n in VALUES for v in values[n]))
    print("};")
    print("// One clip sampled at a run of times (forward, a repeat, back), every curve.")
    print("const ReferenceClip kReferenceSamplingClip = %s;" % clip_text(sampling))
    print("const float kReferenceSampleTimes[%d] = {%s};" % (len(times), ", ".join(fmt(t) for t in times)))
    print("const float kReferenceSamples[%d][%d] = {" % (len(times), len(sampling["curves"])))
    for t in times:
        print("    {%s}," % ", ".join(fmt(v) for v in sample(sampling, t)))
    print("};")


if __name__ == "__main__":
    main()
