#!/usr/bin/env python3
"""Writes binary object records of ParticleSystem (class 198) and
ParticleSystemRenderer (class 199) with Python's struct module, from the
classes' serialized form alone (little-endian, 4-byte alignment only where the
form asks for it). The engine's tests read these records into real objects and
write them back.

    particle_fixtures.py OUTPUT_FOLDER

writes system-default.bin (the construction defaults), system-varied.bin
(every module with values of its own), system-bad.bin (fields out of range) and
renderer-varied.bin, renderer-bad.bin."""

import os
import struct
import sys


class Record:
    def __init__(self):
        self.data = bytearray()

    def raw(self, fmt, *values):
        self.data += struct.pack("<" + fmt, *values)

    def f32(self, v):
        self.raw("f", v)

    def i32(self, v):
        self.raw("i", v)

    def u32(self, v):
        self.raw("I", v)

    def i16(self, v):
        self.raw("h", v)

    def u16(self, v):
        self.raw("H", v)

    def u8(self, v):
        self.raw("B", v)

    def boolean(self, v):
        self.raw("B", 1 if v else 0)

    def align(self):
        while len(self.data) % 4:
            self.data.append(0)

    def pptr(self, instance_id=0):
        # Outside a serialized file a reference is the instance ID and 0.
        self.i32(instance_id)
        self.i32(0)

    def enabled(self, on):
        self.boolean(on)
        self.align()


def curve(rec, keys, pre=2, post=2):
    """An AnimationCurve: keys of (time, value, inSlope, outSlope)."""
    rec.i32(len(keys))
    for key in keys:
        for v in key:
            rec.f32(v)
    rec.i32(pre)
    rec.i32(post)


def flat(value):
    return [(0.0, value, 0.0, 0.0), (1.0, value, 0.0, 0.0)]


def min_max_curve(rec, scalar=1.0, state=0, max_keys=None, min_keys=None):
    rec.f32(scalar)
    curve(rec, flat(1.0) if max_keys is None else max_keys)
    curve(rec, flat(0.0) if min_keys is None else min_keys)
    rec.i16(state)
    rec.align()


def rgba(r, g, b, a):
    return r | (g << 8) | (b << 16) | (a << 24)


WHITE = rgba(255, 255, 255, 255)


def gradient(rec, colour_keys=None, alpha_keys=None):
    """A GradientNEW: colour keys (time16, r, g, b), alpha keys (time16, a)."""
    colour_keys = colour_keys or [(0, 255, 255, 255), (65535, 255, 255, 255)]
    alpha_keys = alpha_keys or [(0, 255), (65535, 255)]
    entries = [[0, 0, 0, 0] for _ in range(8)]
    for k, (_, r, g, b) in enumerate(colour_keys):
        entries[k][0:3] = [r, g, b]
    for k, (_, a) in enumerate(alpha_keys):
        entries[k][3] = a
    for e in entries:
        rec.u32(rgba(*e))
    for k in range(8):
        rec.u16(colour_keys[k][0] if k < len(colour_keys) else 0)
    for k in range(8):
        rec.u16(alpha_keys[k][0] if k < len(alpha_keys) else 0)
    rec.u8(len(colour_keys))
    rec.u8(len(alpha_keys))
    rec.align()


def min_max_gradient(rec, state=0, max_grad=None, min_grad=None, min_colour=WHITE, max_colour=WHITE):
    gradient(rec, *(max_grad or (None, None)))
    gradient(rec, *(min_grad or (None, None)))
    rec.u32(min_colour)
    rec.u32(max_colour)
    rec.i16(state)
    rec.align()


def particle_system(v):
    """v: a dict of the values that differ from the construction defaults."""
    rec = Record()
    rec.pptr(0)  # m_GameObject
    rec.f32(v.get("lengthInSec", 5.0))
    rec.f32(v.get("startDelay", 0.0))
    rec.f32(v.get("speed", 1.0))
    rec.u32(v.get("randomSeed", 0))
    for name, default in (("looping", True), ("prewarm", False), ("playOnAwake", True), ("moveWithTransform", True)):
        rec.boolean(v.get(name, default))

    # InitialModule
    rec.enabled(v.get("initialEnabled", True))
    min_max_curve(rec, **v.get("startLifetime", {}))
    min_max_curve(rec, **v.get("startSpeed", {}))
    min_max_gradient(rec, **v.get("startColor", {}))
    min_max_curve(rec, **v.get("startSize", {}))
    min_max_curve(rec, **v.get("startRotation", {}))
    rec.f32(v.get("gravityModifier", 0.0))
    rec.f32(v.get("inheritVelocity", 0.0))
    rec.i32(v.get("maxNumParticles", 1000))

    # ShapeModule
    shape = v.get("shape", {})
    rec.enabled(shape.get("enabled", True))
    rec.i32(shape.get("type", 4))
    for name, default in (("radius", 1.0), ("angle", 25.0), ("length", 5.0), ("boxX", 1.0), ("boxY", 1.0), ("boxZ", 1.0)):
        rec.f32(shape.get(name, default))
    rec.i32(shape.get("placementMode", 0))
    rec.pptr(0)
    rec.boolean(shape.get("randomDirection", False))
    rec.align()

    # EmissionModule
    emission = v.get("emission", {})
    rec.enabled(emission.get("enabled", True))
    rec.i32(emission.get("type", 0))
    min_max_curve(rec, **emission.get("rate", {}))
    counts = emission.get("counts", [30, 30, 30, 30])
    times = emission.get("times", [0.0, 0.0, 0.0, 0.0])
    for c in counts:
        rec.u16(c)
    for t in times:
        rec.f32(t)
    rec.u8(emission.get("burstCount", 0))
    rec.align()

    def curve_module(name):
        m = v.get(name, {})
        rec.enabled(m.get("enabled", False))
        min_max_curve(rec, **m.get("curve", {}))

    def gradient_module(name):
        m = v.get(name, {})
        rec.enabled(m.get("enabled", False))
        min_max_gradient(rec, **m.get("gradient", {}))

    def speed_range(name):
        x, y = v.get(name, {}).get("range", (0.0, 1.0))
        rec.f32(x)
        rec.f32(y)

    curve_module("SizeModule")
    curve_module("RotationModule")
    gradient_module("ColorModule")

    uv = v.get("UVModule", {})
    rec.enabled(uv.get("enabled", False))
    min_max_curve(rec, **uv.get("frameOverTime", {}))
    for name, default in (("tilesX", 1), ("tilesY", 1), ("animationType", 0), ("rowIndex", 0)):
        rec.i32(uv.get(name, default))
    rec.f32(uv.get("cycles", 1.0))
    rec.boolean(uv.get("randomRow", True))
    rec.align()

    velocity = v.get("VelocityModule", {})
    rec.enabled(velocity.get("enabled", False))
    for axis in "xyz":
        min_max_curve(rec, **velocity.get(axis, {}))
    rec.boolean(velocity.get("inWorldSpace", False))
    rec.align()

    force = v.get("ForceModule", {})
    rec.enabled(force.get("enabled", False))
    for axis in "xyz":
        min_max_curve(rec, **force.get(axis, {}))
    rec.boolean(force.get("inWorldSpace", False))
    rec.boolean(force.get("randomizePerFrame", False))
    rec.align()

    external = v.get("ExternalForcesModule", {})
    rec.enabled(external.get("enabled", False))
    rec.f32(external.get("multiplier", 1.0))

    clamp = v.get("ClampVelocityModule", {})
    rec.enabled(clamp.get("enabled", False))
    for axis in ("x", "y", "z", "magnitude"):
        min_max_curve(rec, **clamp.get(axis, {}))
    rec.boolean(clamp.get("separateAxis", False))
    rec.boolean(clamp.get("inWorldSpace", False))
    rec.align()
    rec.f32(clamp.get("dampen", 1.0))

    curve_module("SizeBySpeedModule")
    speed_range("SizeBySpeedModule")
    curve_module("RotationBySpeedModule")
    speed_range("RotationBySpeedModule")
    gradient_module("ColorBySpeedModule")
    speed_range("ColorBySpeedModule")

    collision = v.get("CollisionModule", {})
    rec.enabled(collision.get("enabled", False))
    rec.i32(collision.get("type", 0))
    for _ in range(6):
        rec.pptr(0)
    for name, default in (("dampen", 0.0), ("bounce", 1.0), ("energyLossOnCollision", 0.0), ("minKillSpeed", 0.0),
                          ("particleRadius", 0.01)):
        rec.f32(collision.get(name, default))
    rec.align()
    rec.u32(collision.get("collidesWith", 0xFFFFFFFF))
    rec.i32(collision.get("quality", 0))
    rec.align()
    rec.f32(collision.get("voxelSize", 0.5))
    rec.boolean(collision.get("collisionMessages", False))

    rec.enabled(v.get("SubModule", {}).get("enabled", False))
    for _ in range(6):
        rec.pptr(0)
    return bytes(rec.data)


def particle_system_renderer(v):
    rec = Record()
    rec.pptr(0)  # m_GameObject
    # The Renderer part.
    rec.boolean(True)  # m_Enabled
    rec.boolean(v.get("castShadows", True))
    rec.boolean(v.get("receiveShadows", False))
    rec.u8(255)  # m_LightmapIndex
    for c in (1.0, 1.0, 0.0, 0.0):
        rec.f32(c)  # m_LightmapTilingOffset
    rec.i32(1)  # m_Materials: one empty slot
    rec.pptr(0)
    rec.i32(0)  # m_SubsetIndices
    rec.pptr(0)  # m_StaticBatchRoot
    rec.boolean(False)  # m_UseLightProbes
    rec.align()
    rec.pptr(0)  # m_LightProbeAnchor
    rec.align()
    rec.u32(0)  # m_SortingLayerID
    rec.i16(v.get("sortingOrder", 0))
    rec.align()
    # The particle renderer's own fields: the sort mode last of the eight.
    rec.i32(v.get("renderMode", 0))
    for name, default in (("maxParticleSize", 0.5), ("cameraVelocityScale", 0.0), ("velocityScale", 0.0),
                          ("lengthScale", 2.0), ("sortingFudge", 0.0), ("normalDirection", 1.0)):
        rec.f32(v.get(name, default))
    rec.i32(v.get("sortMode", 0))
    for _ in range(4):
        rec.pptr(0)
    return bytes(rec.data)


PEAK = [(0.0, 0.0, 0.0, 0.0), (0.5, 1.0, 0.0, 0.0), (1.0, 0.0, 0.0, 0.0)]
FOUR_KEYS = [(0.0, 0.0, 0.0, 0.0), (0.3, 1.0, 0.0, 0.0), (0.6, 0.0, 0.0, 0.0), (1.0, 1.0, 0.0, 0.0)]
FIVE_KEYS = [(i / 4.0, float(i % 2), 0.0, 0.0) for i in range(5)]

VARIED = {
    "lengthInSec": 3.5, "startDelay": 0.25, "speed": 1.5, "randomSeed": 4242, "looping": False, "prewarm": True,
    "playOnAwake": False, "moveWithTransform": False,
    "startLifetime": {"scalar": 2.0, "state": 3, "max_keys": flat(1.5), "min_keys": flat(0.5)},
    "startSpeed": {"scalar": 3.0, "state": 1, "max_keys": PEAK},
    "startColor": {"state": 2, "min_colour": rgba(255, 0, 0, 255), "max_colour": rgba(0, 0, 255, 128)},
    "startSize": {"scalar": 0.5, "state": 2, "max_keys": PEAK, "min_keys": FOUR_KEYS},
    "startRotation": {"scalar": 1.25},
    "gravityModifier": 0.75, "inheritVelocity": 0.5, "maxNumParticles": 250,
    "shape": {"type": 8, "radius": 2.0, "angle": 40.0, "length": 3.0, "boxX": 2.0, "boxY": 4.0, "boxZ": 6.0,
              "placementMode": 2, "randomDirection": True},
    "emission": {"type": 0, "rate": {"scalar": 30.0}, "counts": [5, 6, 7, 8], "times": [0.0, 0.5, 1.0, 1.5],
                 "burstCount": 3},
    "SizeModule": {"enabled": True, "curve": {"state": 1, "max_keys": PEAK}},
    "RotationModule": {"enabled": True, "curve": {"scalar": -0.5}},
    "ColorModule": {"enabled": True, "gradient": {"state": 1, "max_grad": (
        [(0, 255, 0, 0), (40000, 0, 255, 0), (65535, 0, 0, 255)], [(0, 255), (32768, 128), (65535, 0)])}},
    "UVModule": {"enabled": True, "frameOverTime": {"scalar": 0.9, "state": 1, "max_keys": flat(1.0)}, "tilesX": 4,
                 "tilesY": 2, "animationType": 1, "rowIndex": 1, "cycles": 2.0, "randomRow": False},
    "VelocityModule": {"enabled": True, "x": {"scalar": 1.0}, "y": {"scalar": 2.0}, "z": {"scalar": -3.0},
                       "inWorldSpace": True},
    "ForceModule": {"enabled": True, "y": {"scalar": -4.0}, "randomizePerFrame": True},
    "ExternalForcesModule": {"enabled": True, "multiplier": 2.5},
    "ClampVelocityModule": {"enabled": True, "magnitude": {"scalar": 6.0}, "separateAxis": True, "dampen": 0.25},
    "SizeBySpeedModule": {"enabled": True, "curve": {"scalar": 1.5}, "range": (1.0, 4.0)},
    "RotationBySpeedModule": {"enabled": True, "range": (0.0, 2.0)},
    "ColorBySpeedModule": {"enabled": True, "range": (0.5, 8.0), "gradient": {"state": 0, "max_colour": rgba(9, 8, 7, 6)}},
    "CollisionModule": {"enabled": True, "type": 1, "dampen": 0.5, "bounce": 1.5, "quality": 2, "voxelSize": 0.25,
                        "collisionMessages": True, "collidesWith": 0x00FF00FF},
    "SubModule": {"enabled": True},
}

BAD = {
    "lengthInSec": 0.0, "startDelay": -1.0, "speed": -2.0, "initialEnabled": False,
    "startLifetime": {"scalar": 0.01}, "startSize": {"scalar": -3.0}, "maxNumParticles": -5,
    "shape": {"type": 12, "placementMode": -1, "radius": 0.0, "angle": 120.0, "length": -1.0},
    "emission": {"rate": {"scalar": -10.0, "state": 2, "max_keys": flat(1.0), "min_keys": FIVE_KEYS},
                 "times": [-1.0, 2.0, 0.0, 0.0], "burstCount": 9},
    "UVModule": {"cycles": 2.7, "tilesX": 0, "tilesY": 4, "rowIndex": 9, "animationType": 5, "frameOverTime": {"scalar": 3.0}},
    "ClampVelocityModule": {"dampen": 1.5, "x": {"scalar": -1.0}},
    "SizeBySpeedModule": {"range": (2.0, 2.0)},
    "RotationBySpeedModule": {"range": (2.0, 2.0)},
    "CollisionModule": {"dampen": -1.0, "bounce": 3.0, "energyLossOnCollision": 2.0, "particleRadius": 0.0},
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    fixtures = {
        "system-default.bin": particle_system({}),
        "system-varied.bin": particle_system(VARIED),
        "system-bad.bin": particle_system(BAD),
        "renderer-varied.bin": particle_system_renderer({"renderMode": 1, "maxParticleSize": 0.25, "cameraVelocityScale": 0.5,
                                                         "velocityScale": 0.125, "lengthScale": 3.0, "sortingFudge": 2.0,
                                                         "normalDirection": 0.5, "sortMode": 3, "sortingOrder": 4}),
        "renderer-bad.bin": particle_system_renderer({"maxParticleSize": -1.0, "normalDirection": 2.5}),
    }
    for name, data in fixtures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
