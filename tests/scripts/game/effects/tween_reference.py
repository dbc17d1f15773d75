"""The tween engine's easing curves recomputed in numpy float32, written from
their equations: each operation rounds to single precision, and the library
functions (sin, cos, pow, sqrt) are taken in double precision and rounded, as
the engine's Mathf does. Shared by the curve table check and the player
scene's check."""
import math
import struct

import numpy as np

f = np.float32
PI = f(math.pi)
HALF_PI = f(math.pi / 2.0)
TWO_PI = f(math.pi * 2.0)
ONE = f(1.0)
TWO = f(2.0)
HALF = f(0.5)


def sin(x):
    return f(math.sin(float(x)))


def cos(x):
    return f(math.cos(float(x)))


def power(base, exponent):
    return f(math.pow(float(base), float(exponent)))


def sqrt(x):
    return f(math.sqrt(float(x))) if x >= 0 else f("nan")


def clamp01(t):
    return f(0.0) if t < 0 else ONE if t > 1 else t


def quad_in(s, e, t):
    d = e - s
    return d * t * t + s


def quad_out(s, e, t):
    d = e - s
    return -d * t * (t - TWO) + s


def quad_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return d / TWO * u * u + s
    u = u - ONE
    return -d / TWO * (u * (u - TWO) - ONE) + s


def cubic_in(s, e, t):
    d = e - s
    return d * t * t * t + s


def cubic_out(s, e, t):
    d = e - s
    u = t - ONE
    return d * (u * u * u + ONE) + s


def cubic_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return d / TWO * u * u * u + s
    u = u - TWO
    return d / TWO * (u * u * u + TWO) + s


def quart_in(s, e, t):
    d = e - s
    return d * t * t * t * t + s


def quart_out(s, e, t):
    d = e - s
    u = t - ONE
    return -d * (u * u * u * u - ONE) + s


def quart_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return d / TWO * u * u * u * u + s
    u = u - TWO
    return -d / TWO * (u * u * u * u - TWO) + s


def quint_in(s, e, t):
    d = e - s
    return d * t * t * t * t * t + s


def quint_out(s, e, t):
    d = e - s
    u = t - ONE
    return d * (u * u * u * u * u + ONE) + s


def quint_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return d / TWO * u * u * u * u * u + s
    u = u - TWO
    return d / TWO * (u * u * u * u * u + TWO) + s


def sine_in(s, e, t):
    d = e - s
    return -d * cos(t * HALF_PI) + d + s


def sine_out(s, e, t):
    d = e - s
    return d * sin(t * HALF_PI) + s


def sine_in_out(s, e, t):
    d = e - s
    return -d / TWO * (cos(PI * t) - ONE) + s


def expo_in(s, e, t):
    d = e - s
    return d * power(TWO, f(10) * (t - ONE)) + s


def expo_out(s, e, t):
    d = e - s
    return d * (ONE - power(TWO, f(-10) * t)) + s


def expo_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return d / TWO * power(TWO, f(10) * (u - ONE)) + s
    u = u - ONE
    return d / TWO * (TWO - power(TWO, f(-10) * u)) + s


def circ_in(s, e, t):
    d = e - s
    return -d * (sqrt(ONE - t * t) - ONE) + s


def circ_out(s, e, t):
    d = e - s
    u = t - ONE
    return d * sqrt(ONE - u * u) + s


def circ_in_out(s, e, t):
    d = e - s
    u = t / HALF
    if u < 1:
        return -d / TWO * (sqrt(ONE - u * u) - ONE) + s
    u = u - TWO
    return d / TWO * (sqrt(ONE - u * u) + ONE) + s


def linear(s, e, t):
    return s + (e - s) * clamp01(t)


def spring(s, e, t):
    x = clamp01(t)
    y = (sin(x * PI * (f(0.2) + f(2.5) * x * x * x)) * power(ONE - x, f(2.2)) + x) * (ONE + f(1.2) * (ONE - x))
    return s + (e - s) * y


def bounce_out(s, e, t):
    d = e - s
    if t < ONE / f(2.75):
        return d * (f(7.5625) * t * t) + s
    if t < TWO / f(2.75):
        u = t - f(1.5) / f(2.75)
        return d * (f(7.5625) * u * u + f(0.75)) + s
    # This bound alone is compared in double precision.
    if float(t) < 2.5 / 2.75:
        u = t - f(2.25) / f(2.75)
        return d * (f(7.5625) * u * u + f(0.9375)) + s
    u = t - f(2.625) / f(2.75)
    return d * (f(7.5625) * u * u + f(0.984375)) + s


def bounce_in(s, e, t):
    d = e - s
    return d - bounce_out(f(0), d, ONE - t) + s


def bounce_in_out(s, e, t):
    d = e - s
    if t < HALF:
        return bounce_in(f(0), d, t * TWO) * HALF + s
    return bounce_out(f(0), d, t * TWO - ONE) * HALF + d * HALF + s


BACK = f(1.70158)


def back_in(s, e, t):
    d = e - s
    return d * t * t * ((BACK + ONE) * t - BACK) + s


def back_out(s, e, t):
    d = e - s
    u = t - ONE
    return d * (u * u * ((BACK + ONE) * u + BACK) + ONE) + s


def back_in_out(s, e, t):
    d = e - s
    k = BACK * f(1.525)
    u = t / HALF
    if u < 1:
        return d / TWO * (u * u * ((k + ONE) * u - k)) + s
    u = u - TWO
    return d / TWO * (u * u * ((k + ONE) * u + k) + TWO) + s


PERIOD = f(0.3)
SHIFT = PERIOD / f(4)


def elastic_in(s, e, t):
    d = e - s
    if t == 0:
        return s
    if t == 1:
        return s + d
    u = t - ONE
    return -(d * power(TWO, f(10) * u) * sin((u - SHIFT) * TWO_PI / PERIOD)) + s


def elastic_out(s, e, t):
    d = e - s
    if t == 0:
        return s
    if t == 1:
        return s + d
    return d * power(TWO, f(-10) * t) * sin((t - SHIFT) * TWO_PI / PERIOD) + d + s


def elastic_in_out(s, e, t):
    d = e - s
    if t == 0:
        return s
    u = t / HALF
    if u == 2:
        return s + d
    v = u - ONE
    if u < 1:
        return f(-0.5) * (d * power(TWO, f(10) * v) * sin((v - SHIFT) * TWO_PI / PERIOD)) + s
    return d * power(TWO, f(-10) * v) * sin((v - SHIFT) * TWO_PI / PERIOD) * HALF + d + s


# In the order of the easing enumeration (QuadIn 0 ... ElasticInOut 31).
CURVES = [quad_in, quad_out, quad_in_out, cubic_in, cubic_out, cubic_in_out, quart_in, quart_out, quart_in_out,
          quint_in, quint_out, quint_in_out, sine_in, sine_out, sine_in_out, expo_in, expo_out, expo_in_out,
          circ_in, circ_out, circ_in_out, linear, spring, bounce_in, bounce_out, bounce_in_out,
          back_in, back_out, back_in_out, elastic_in, elastic_out, elastic_in_out]
NAMES = {"QuadInOut": quad_in_out, "BounceOut": bounce_out, "ElasticOut": elastic_out, "Linear": linear,
         "ExpoOut": expo_out}


def from_bits(text):
    return np.frombuffer(struct.pack("<I", int(text, 16)), dtype=np.float32)[0]


def ordered(value):
    """The float's place on the number line of floats (both zeros at 0)."""
    bits = struct.unpack("<i", struct.pack("<f", float(value)))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFF)


def ulps_apart(a, b):
    if math.isnan(a) and math.isnan(b):
        return 0
    if math.isnan(a) or math.isnan(b):
        return 1 << 32
    return abs(ordered(a) - ordered(b))
