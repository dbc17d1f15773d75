#!/usr/bin/env python3
"""A scene of seeded particle systems and an independent simulator of it.

The scene (SYSTEMS) is written out as norva-datawriter description lines; the
simulator steps the same systems in numpy single precision, written apart from
the engine's code: the xorshift128 generator and its seeds, the
initial, shape and emission modules, sub-steps and loops, gravity, velocity and
force over lifetime, and the render-time colour, size and texture-sheet
modules with their polynomial curves and 8-bit gradients.

    particle_scene.py --objects FILE   the systems alone (no material)
    particle_scene.py --player FILE SCRIPTS.dll   a whole level for norva-player
"""

import math
import sys

import numpy as np

F = np.float32

# Frames of 1/50 s (the capture frame rate of the runs).
CAPTURE_FRAMERATE = 50
GRAVITY = (0.0, -9.81, 0.0)
BACKGROUND = (0.2, 0.4, 0.6)
SCREEN = (320, 480)
FIELD_OF_VIEW = 60.0


def rgba(r, g, b, a):
    return r | (g << 8) | (b << 16) | (a << 24)


def curve_keys(*keys):
    """Keys (time, value, inSlope, outSlope)."""
    return [tuple(float(v) for v in k) for k in keys]


SYSTEMS = [
    {
        # Sparks from a cone, falling a little, fading and swelling over their life.
        "name": "Sparkles", "position": (-2.5, -1.0, 12.0), "seed": 11, "local": True,
        "lifetime": 1.6, "speed": 2.5, "size": 0.3, "gravity": 0.3, "maxParticles": 500,
        "startColor": {"state": 2, "min": rgba(255, 200, 80, 255), "max": rgba(255, 255, 255, 200)},
        "shape": {"type": 4, "radius": 0.4, "angle": 20.0},
        "rate": 40.0, "bursts": [(0.0, 10)],
        "colorOverLifetime": {"colours": [(0, 255, 255, 255), (65535, 255, 128, 64)],
                              "alphas": [(0, 255), (32768, 200), (65535, 0)]},
        "sizeOverLifetime": curve_keys((0, 0.5, 0, 0), (0.5, 1, 0, 0), (1, 0.2, 0, 0)),
    },
    {
        # Hearts from a box in world space, drifting up, pushed by a force, through a 2 x 2 sheet.
        "name": "Hearts", "position": (2.5, -1.0, 12.0), "seed": 22, "local": False,
        "lifetime": 2.0, "speed": 1.0, "size": 0.4, "gravity": 0.0, "maxParticles": 500,
        "startColor": {"state": 0, "max": rgba(255, 80, 120, 255)},
        "shape": {"type": 5, "box": (1.5, 0.5, 0.5)},
        "rate": 15.0, "bursts": [],
        "velocity": (0.3, 0.8, 0.0), "force": (0.0, -0.6, 0.2),
        "sheet": {"tiles": (2, 2), "frameOverTime": curve_keys((0, 0, 1, 1), (1, 1, 1, 1))},
    },
    {
        # A few large bubbles from one burst in a sphere: slow, long-lived, apart.
        "name": "Bubbles", "position": (0.0, 2.0, 14.0), "seed": 33, "local": True,
        "lifetime": 6.0, "speed": 0.4, "size": 0.9, "gravity": 0.0, "maxParticles": 100,
        "startColor": {"state": 0, "max": rgba(80, 200, 255, 230)},
        "shape": {"type": 0, "radius": 3.0},
        "rate": 0.0, "bursts": [(0.0, 8)],
    },
]


# ---- The description ----

def _curve_lines(prefix, keys, scalar=None, state=None):
    lines = []
    if scalar is not None:
        lines.append("%s.scalar = %r" % (prefix, float(scalar)))
    if state is not None:
        lines.append("%s.minMaxState = %d" % (prefix, state))
    if keys is not None:
        lines.append("%s.maxCurve.m_Curve = [%s]" % (prefix, ", ".join("[%r, %r, %r, %r]" % k for k in keys)))
    return lines


def _gradient_lines(prefix, colours, alphas):
    lines = []
    entries = [[0, 0, 0, 0] for _ in range(8)]
    for k, (_, r, g, b) in enumerate(colours):
        entries[k][0:3] = [r, g, b]
    for k, (_, a) in enumerate(alphas):
        entries[k][3] = a
    for k in range(8):
        lines.append("%s.key%d.rgba = %d" % (prefix, k, rgba(*entries[k])))
        lines.append("%s.ctime%d = %d" % (prefix, k, colours[k][0] if k < len(colours) else 0))
        lines.append("%s.atime%d = %d" % (prefix, k, alphas[k][0] if k < len(alphas) else 0))
    lines.append("%s.m_NumColorKeys = %d" % (prefix, len(colours)))
    lines.append("%s.m_NumAlphaKeys = %d" % (prefix, len(alphas)))
    return lines


def describe_objects(material=True):
    """The systems, each on a game object with a transform and a renderer; with
    material, drawing with the builtin sprite material (texture times vertex
    colour, blended)."""
    out = ["# Seeded particle systems (written by particle_scene.py)."]
    if material:
        out += ["object Material Particles", '  m_Shader = "builtin:Sprites/Default"', ""]
    for s in SYSTEMS:
        out += ["gameobject %s" % s["name"], "  m_IsActive = 1", "component Transform",
                "  m_LocalPosition = [%r, %r, %r]" % s["position"], "component ParticleSystem"]
        p = ["randomSeed = %d" % s["seed"], "moveWithTransform = %d" % (1 if s["local"] else 0)]
        p += _curve_lines("InitialModule.startLifetime", None, s["lifetime"])
        p += _curve_lines("InitialModule.startSpeed", None, s["speed"])
        p += _curve_lines("InitialModule.startSize", None, s["size"])
        p += _curve_lines("InitialModule.startRotation", None, 0.0)
        p.append("InitialModule.gravityModifier = %r" % s["gravity"])
        p.append("InitialModule.maxNumParticles = %d" % s["maxParticles"])
        c = s["startColor"]
        p.append("InitialModule.startColor.minMaxState = %d" % c["state"])
        p.append("InitialModule.startColor.maxColor.rgba = %d" % c["max"])
        if "min" in c:
            p.append("InitialModule.startColor.minColor.rgba = %d" % c["min"])
        shape = s["shape"]
        p.append("ShapeModule.type = %d" % shape["type"])
        for key, field in (("radius", "radius"), ("angle", "angle")):
            if key in shape:
                p.append("ShapeModule.%s = %r" % (field, shape[key]))
        if "box" in shape:
            p += ["ShapeModule.boxX = %r" % shape["box"][0], "ShapeModule.boxY = %r" % shape["box"][1],
                  "ShapeModule.boxZ = %r" % shape["box"][2]]
        p += _curve_lines("EmissionModule.rate", None, s["rate"])
        p.append("EmissionModule.m_BurstCount = %d" % len(s["bursts"]))
        for k, (time, count) in enumerate(s["bursts"]):
            p += ["EmissionModule.time%d = %r" % (k, time), "EmissionModule.cnt%d = %d" % (k, count)]
        if "colorOverLifetime" in s:
            g = s["colorOverLifetime"]
            p += ["ColorModule.enabled = 1", "ColorModule.gradient.minMaxState = 1"]
            p += _gradient_lines("ColorModule.gradient.maxGradient", g["colours"], g["alphas"])
        if "sizeOverLifetime" in s:
            p += ["SizeModule.enabled = 1"] + _curve_lines("SizeModule.curve", s["sizeOverLifetime"], 1.0, 1)
        if "velocity" in s:
            p.append("VelocityModule.enabled = 1")
            p += ["VelocityModule.%s.scalar = %r" % (axis, v) for axis, v in zip("xyz", s["velocity"])]
        if "force" in s:
            p.append("ForceModule.enabled = 1")
            p += ["ForceModule.%s.scalar = %r" % (axis, v) for axis, v in zip("xyz", s["force"])]
        if "sheet" in s:
            sheet = s["sheet"]
            p += ["UVModule.enabled = 1", "UVModule.tilesX = %d" % sheet["tiles"][0], "UVModule.tilesY = %d" % sheet["tiles"][1]]
            p += _curve_lines("UVModule.frameOverTime", sheet["frameOverTime"], 1.0, 1)
        out += ["  " + line for line in p]
        out += ["component ParticleSystemRenderer"] + (["  m_Materials = [Particles]"] if material else []) + [""]
    return "\n".join(out) + "\n"


def describe_player(script_assembly):
    """A whole level: the managers, a camera at the origin looking along +z that
    clears to the background, a script that fixes the frame rate, the systems."""
    head = """# A level of seeded particle systems for norva-player (written by particle_scene.py).
file mainData
object PlayerSettings
  companyName = Norva
  productName = "Norva Particle Scene"
  enableHWStatistics = 0

object InputManager
  m_Axes = []

object BuildSettings
  levels = [Assets/ParticleScene.scene]
  m_Version = 4.6.3f1

object GraphicsSettings

object QualitySettings
  m_CurrentQuality = 0
  m_QualitySettings = [{name = Simple}]

object MonoManager
  m_AssemblyNames = [NorvaEngine.dll, NorvaEditor.dll, %s]

object RenderSettings

gameobject Camera
  m_IsActive = 1
component Transform
component Camera
  m_ClearFlags = 2
  m_BackGroundColor = [%r, %r, %r, 1]
  "field of view" = %r
  m_RenderingPath = 1

gameobject Clock
  m_IsActive = 1
component Transform
component MonoBehaviour Clock/FrameClock
  m_Script = FrameClock.cs

object MonoScript FrameClock.cs
  m_Name = FrameClock
  m_ClassName = FrameClock
  m_AssemblyName = %s

""" % ((script_assembly,) + BACKGROUND + (FIELD_OF_VIEW, script_assembly))
    return head + describe_objects()


# ---- Arithmetic of the particle code ----

class Rand:
    """xorshift128 over four 32-bit words."""

    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF
        self.y = (self.x * 1812433253 + 1) & 0xFFFFFFFF
        self.z = (self.y * 1812433253 + 1) & 0xFFFFFFFF
        self.w = (self.z * 1812433253 + 1) & 0xFFFFFFFF

    def get(self):
        t = (self.x ^ (self.x << 11)) & 0xFFFFFFFF
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & 0xFFFFFFFF
        return self.w

    def get_float(self):
        return to_float(self.get())


ONE_OVER_2_23 = F(1.1920930376163597e-07)


def to_float(value):
    return F(value & 0x7FFFFF) * ONE_OVER_2_23


def seeded_float(seed, constant):
    return Rand((seed + constant) & 0xFFFFFFFF).get_float()


def seeded_byte(seed, constant):
    return (Rand((seed + constant) & 0xFFFFFFFF).get() & 0x7FFFFF) >> 15


class Cubic:
    def __init__(self, a=0.0, b=0.0, c=0.0, d=0.0):
        self.a, self.b, self.c, self.d = F(a), F(b), F(c), F(d)

    def value(self, x):
        return self.d + x * (self.c + x * (self.b + x * self.a))


def segment_cubic(k0, k1):
    t0, v0, _, out0 = (F(v) for v in k0)
    t1, v1, in1, _ = (F(v) for v in k1)
    if out0 == F(math.inf) or in1 == F(math.inf):
        return Cubic(0, 0, 0, v0)
    dx = max(t1 - t0, F(0.0001))
    m0 = out0 * dx
    m1 = in1 * dx
    dv = v1 - v0
    a = (m0 + m1 - F(2) * dv) / (dx * dx * dx)
    b = (F(3) * dv - F(2) * m0 - m1) / (dx * dx)
    return Cubic(a, b, out0, v0)


class SplitCubic:
    """A curve of at most three keys from time 0 to 1 as two scaled cubics."""

    def __init__(self, keys, scale):
        scale = F(scale)
        self.split = F(1.0)
        if len(keys) == 1:
            self.s0 = self.s1 = Cubic(0, 0, 0, scale * F(keys[0][1]))
            return
        assert 2 <= len(keys) <= 3
        s0 = segment_cubic(keys[0], keys[1])
        s1 = segment_cubic(keys[1], keys[2]) if len(keys) == 3 else s0
        if len(keys) == 3:
            self.split = F(keys[1][0])
        self.s0 = Cubic(s0.a * scale, s0.b * scale, s0.c * scale, s0.d * scale)
        self.s1 = Cubic(s1.a * scale, s1.b * scale, s1.c * scale, s1.d * scale)

    def value(self, t):
        return self.s0.value(t) if t <= self.split else self.s1.value(t - self.split)


def curve_evaluate(keys, scalar, t, r):
    """A min-max curve in the curve state, read from a file (so in its polynomial
    form): (1 - r) times the lower polynomial plus r times the upper, both of the
    one curve."""
    poly = SplitCubic(keys, scalar)
    v = poly.value(t)
    return (F(1) - r) * v + r * v


def lerp8(c0, c1, f):
    lo0 = c0 & 0x00FF00FF
    hi0 = c0 & 0xFF00FF00
    lo = (lo0 + ((((c1 & 0x00FF00FF) - lo0) * f) >> 8)) & 0x00FF00FF
    hi = (((((c1 >> 8) & 0x00FF00FF) - (hi0 >> 8)) * f) + hi0) & 0xFF00FF00
    return (lo | hi) & 0xFFFFFFFF


def modulate(c, g):
    out = 0
    for shift in (0, 8, 16, 24):
        x = (c >> shift) & 0xFF
        y = (g >> shift) & 0xFF
        out |= (((y + 1) * x) >> 8) << shift
    return out


def time16(t):
    if t > F(1):
        return 65535
    return int(F(max(t, F(0))) * F(65535) + F(0.5))


def gradient_direct(colours, alphas, t16):
    """A gradient at a 16-bit time: colour and alpha keys apart, each blended."""
    def channel_list(times, values, t):
        if len(times) < 2:
            return 255
        t = min(times[-1], max(times[0], t))
        j = next((j for j in range(1, len(times)) if t <= times[j]), len(times) - 1)
        d = max(times[j] - times[j - 1], 1)
        f = (((t - times[j - 1]) * 65536) // d) >> 8
        return lerp8(values[j - 1], values[j], f) & 0xFF

    rgb = [channel_list([c[0] for c in colours], [c[1 + k] for c in colours], t16) for k in range(3)]
    a = channel_list([a[0] for a in alphas], [a[1] for a in alphas], t16)
    return rgba(rgb[0], rgb[1], rgb[2], a)


def key_table(colours, alphas):
    times = [c[0] for c in colours] + [a[0] for a in alphas]
    unique = sorted(set(times))
    table_colours = [gradient_direct(colours, alphas, t) for t in unique]
    recips = [0] + [0x1000000 // max(unique[i] - unique[i - 1], 1) + 1 for i in range(1, len(unique))]
    return unique, table_colours, recips


def key_table_evaluate(table, t16):
    times, colours, recips = table
    if len(times) < 2:
        return 0xFFFFFFFF
    t = min(times[-1], max(times[0], t16))
    for j in range(1, len(times)):
        if t <= times[j]:
            f = (((t - times[j - 1]) * recips[j]) & 0xFFFFFFFF) >> 16
            return lerp8(colours[j - 1], colours[j], f)
    return 0xFFFFFFFF


def magnitude(v):
    return np.sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2])


def vadd(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def vsub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def vscale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


ZERO = (F(0), F(0), F(0))
TWO_PI = F(6.28318548)
PI = F(3.14159274)


class Particle:
    __slots__ = ("position", "velocity", "animated", "rotation", "size", "color", "seed", "lifetime", "start_lifetime")


class System:
    def __init__(self, spec):
        self.spec = spec
        self.particles = []
        self.initial_random = Rand(spec["seed"])
        self.shape_random = Rand(spec["seed"])
        self.t = F(0)
        self.loop_count = 0
        self.accumulated = F(0)
        self.interval = F(0)
        self.accumulator = F(0)
        self.length = F(5.0)
        self.translation = tuple(F(v) for v in spec["position"])

    # Gravity in simulation space (the emitters are not rotated).
    def gravity(self):
        m = F(self.spec["gravity"])
        return tuple(F(g) * m for g in GRAVITY)

    def emit_counts(self, t_before, t_after, dt):
        rate = F(self.spec["rate"])
        duration = self.length
        a = max(t_before, F(0))
        b = max(t_after, F(0))
        if b >= a:
            amount = (b - a) * max(rate, F(0))
        else:
            amount = b * max(rate, F(0)) + (duration - a) * max(rate, F(0))
        self.interval = F(1) / amount if amount >= F(0.0001) else F(1)
        s = amount + self.accumulator
        n = int(s)
        self.accumulator = s - F(n)
        total = n
        upper = b
        bursts = self.spec["bursts"]
        if b < a:
            total += sum(count for time, count in bursts if F(0) <= F(time) < b)
            upper = duration + F(0.0001)
        total += sum(count for time, count in bursts if a <= F(time) < upper)
        return total, n

    def update_modules(self, p, dt):
        dv = vscale(self.gravity(), dt)
        if not ((dv[0] * dv[0] + dv[1] * dv[1]) + dv[2] * dv[2] < F(9.99999905104687e-09)):
            p.velocity = vadd(p.velocity, dv)
        p.animated = ZERO
        if "velocity" in self.spec:
            p.animated = vadd(p.animated, tuple(F(v) for v in self.spec["velocity"]))
        if "force" in self.spec:
            p.velocity = vadd(p.velocity, vscale(tuple(F(v) for v in self.spec["force"]), dt))

    def kill(self, i):
        self.particles[i] = self.particles[-1]
        self.particles.pop()

    def start_particle(self, t):
        nt = t / self.length
        r = self.initial_random.get()
        f = to_float(r)
        f8 = (r >> 15) & 0xFF
        colour = self.spec["startColor"]
        if colour["state"] == 0:
            c = colour["max"]
        else:
            c = lerp8(colour["min"], colour["max"], f8)
        p = Particle()
        p.position = ZERO if self.spec["local"] else self.translation
        p.velocity = (F(0), F(0), F(1))
        p.animated = ZERO
        p.lifetime = p.start_lifetime = max(F(self.spec["lifetime"]), F(0))
        p.size = max(F(self.spec["size"]), F(0))
        p.rotation = F(0)
        p.color = c
        p.seed = self.initial_random.get()
        return p, nt

    def place(self, p):
        """The shape's position and direction, as the shape module draws them."""
        shape = self.spec["shape"]
        g = self.shape_random
        kind = shape["type"]
        if kind == 0:  # sphere
            f1, f2, f3 = g.get_float(), g.get_float(), g.get_float()
            z = F(1) - F(2) * f1
            phi = (F(1) - f2) * TWO_PI
            s = np.power(f3, F(0.333333343))
            q = np.sqrt(F(1) - z * z)
            k = F(shape["radius"]) * s
            pos = (q * np.cos(phi) * k, q * np.sin(phi) * k, z * k)
            d = pos
        elif kind == 4:  # cone
            A = (F(shape["angle"]) / F(360) + F(shape["angle"]) / F(360)) * PI
            sA, cA = np.sin(A), np.cos(A)
            f1, f2 = g.get_float(), g.get_float()
            phi = (F(1) - f1) * TWO_PI
            rho = np.sqrt(F(1) - f2)
            u, v = rho * np.cos(phi), rho * np.sin(phi)
            radius = F(shape["radius"])
            pos = (radius * u, radius * v, F(0))
            d = (sA * u, sA * v, cA)
        elif kind == 5:  # box
            h = [F(b) * F(0.5) for b in shape["box"]]
            fs = [g.get_float(), g.get_float(), g.get_float()]
            pos = tuple(h[k] * (F(1) - fs[k]) - h[k] * fs[k] for k in range(3))
            d = (F(0), F(0), F(1))
        else:
            raise ValueError("shape %d" % kind)
        length = magnitude(d)
        d = tuple(c / length for c in d) if length > F(1e-5) else ZERO
        p.position = vadd(p.position, pos)
        speed = magnitude(p.velocity)
        p.velocity = vscale(d, speed)

    def emit(self, t, dt, continuous, total, remaining):
        if total == 0:
            return
        m = len(self.particles)
        n = min(m + total, self.spec["maxParticles"])
        first = min(n, m)
        del self.particles[n:]
        new = []
        for _ in range(first, n):
            new.append(self.start_particle(t))
        for p, _ in new:
            self.place(p)
        for p, nt in new:
            speed = F(self.spec["speed"])
            p.velocity = vadd(vscale(p.velocity, speed), ZERO)
            self.particles.append(p)
        i = first
        while i < len(self.particles):
            k = i - first
            f = F(0)
            if k < continuous:
                f = (F(k) + self.accumulator) * self.interval
                f = min(max(f, F(0)), F(1))
            fdt = f * dt
            p = self.particles[i]
            self.update_modules(p, fdt)
            p.position = vsub(p.position, vscale(vscale(ZERO, f + remaining), dt))
            p.lifetime = p.lifetime - fdt
            if p.lifetime < F(0):
                self.kill(i)
                continue
            p.position = vadd(p.position, vscale(vadd(p.velocity, p.animated), fdt))
            i += 1

    def frame(self, dt):
        h = F(dt)
        self.accumulated = self.accumulated + h
        if self.accumulated < h:
            return
        steps = int(self.accumulated / h)
        k = 0
        while self.accumulated >= h:
            t_before = self.t
            self.t = self.t + h
            if self.t > self.length:
                self.t = self.t - self.length
                self.loop_count += 1
            t_after = self.t
            remaining = F(steps - 1 - k)
            for p in self.particles:
                self.update_modules(p, h)
            i = 0
            while i < len(self.particles):
                p = self.particles[i]
                p.lifetime = p.lifetime - h
                if p.lifetime < F(0):
                    self.kill(i)
                else:
                    i += 1
            for p in self.particles:
                p.position = vadd(p.position, vscale(vadd(p.velocity, p.animated), h))
            total, continuous = self.emit_counts(t_before, t_after, h)
            self.emit(t_after, h, continuous, total, remaining)
            self.accumulated = self.accumulated - h
            k += 1

    def render_values(self):
        """Per particle: the render colour, size and sheet position."""
        out = []
        table = None
        if "colorOverLifetime" in self.spec:
            g = self.spec["colorOverLifetime"]
            table = key_table(g["colours"], g["alphas"])
        size_curve = SplitCubic(self.spec["sizeOverLifetime"], 1.0) if "sizeOverLifetime" in self.spec else None
        for p in self.particles:
            age = (p.start_lifetime - p.lifetime) / p.start_lifetime
            colour = p.color
            if table is not None:
                colour = modulate(colour, key_table_evaluate(table, time16(age)))
            size = p.size
            if size_curve is not None:
                v = size_curve.value(age)
                size = size * (v if v > F(0) else F(0))
            sheet = F(0)
            if "sheet" in self.spec:
                r = seeded_float(p.seed, 0x13740583)
                v = curve_evaluate(self.spec["sheet"]["frameOverTime"], 1.0, age, r)
                x = F(1) * v
                sheet = x - np.floor(x)
            out.append((colour, size, sheet))
        return out


def simulate(frames):
    """The systems after each frame: {frame: {name: [(position, size, colour, sheet)]}}.
    Integrating the loaded level runs the particles' frame steps once more,
    with the time manager's first delta (the same 0.02 s), before frame 1."""
    systems = [System(s) for s in SYSTEMS]
    dt = F(1.0) / F(CAPTURE_FRAMERATE)
    for system in systems:
        system.frame(dt)
    states = {}
    for frame in range(1, max(frames) + 1):
        for system in systems:
            system.frame(dt)
        if frame in frames:
            states[frame] = {}
            for system in systems:
                values = system.render_values()
                states[frame][system.spec["name"]] = [
                    (p.position, size, colour, sheet) for p, (colour, size, sheet) in zip(system.particles, values)]
    return states


def world_position(name, position):
    spec = next(s for s in SYSTEMS if s["name"] == name)
    if not spec["local"]:
        return position
    return tuple(F(p) + F(t) for p, t in zip(position, spec["position"]))


def main(argv):
    if len(argv) == 3 and argv[1] == "--objects":
        text = describe_objects(material=False)
    elif len(argv) == 4 and argv[1] == "--player":
        text = describe_player(argv[3])
    else:
        print(__doc__)
        return 2
    with open(argv[2], "w") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
