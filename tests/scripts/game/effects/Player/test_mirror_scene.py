#!/usr/bin/env python3
"""The planar mirror in norva-player headless on both OpenGL ES devices. In
the screenshot the mirror's red pixels fill the polygon of the red cube's
corners reflected about the offset plane (y = 0.07) and projected with numpy,
within 2 pixels, and no pixel of the mirror shows the blue cube below the
floor or the green one on layer 4. Each of the two cameras that draw the
mirror gets its own hidden, disabled reflection camera, both render into the
mirror's one texture, the reflection leaves out layer 4 although the mirror
shows every layer; disabling the mirror destroys the texture and the camera
objects, and enabling it makes them anew. The level's mirror shader passes
glslangValidator.

Usage: test_mirror_scene.py PLAYER DATA SCRATCH GLSLANG_VALIDATOR LEVEL
"""
import math
import os
import re
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Runtime", "Player"))
from check_capture_png import read_png  # noqa: E402
from player_run import fail, run_headless  # noqa: E402

FRAMES = 10
WIDTH, HEIGHT = 256, 192
EVERY_LAYER_BUT_WATER = -1 & ~(1 << 4)
EYE = np.array([0.0, 2.0, -6.0])
TAN_HALF_FOV = math.tan(math.radians(30.0))
PLANE_Y = 0.07  # the mirror's plane pushed up by its clip offset
MARGIN = 2.0


def project(point):
    """Pixel column and row (from the top) of a world point seen by the main camera facing +z."""
    x, y, z = np.asarray(point, dtype=np.float64) - EYE
    return np.array([WIDTH * 0.5 * (1.0 + x / (z * TAN_HALF_FOV * WIDTH / HEIGHT)), HEIGHT * 0.5 * (1.0 - y / (z * TAN_HALF_FOV))])


def cube_corners(centre):
    return [np.array(centre) + np.array([dx, dy, dz]) for dx in (-0.5, 0.5) for dy in (-0.5, 0.5) for dz in (-0.5, 0.5)]


def hull(points):
    """Convex hull, counter-clockwise in pixel coordinates (monotone chain)."""
    pts = sorted(map(tuple, points))
    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return np.array(lower[:-1] + upper[:-1])


def edge_distance(polygon, xs, ys):
    """Largest signed distance of each point to the polygon's edge lines: < 0 inside."""
    worst = np.full(xs.shape, -np.inf)
    for a, b in zip(polygon, np.roll(polygon, -1, axis=0)):
        edge = b - a
        normal = np.array([edge[1], -edge[0]]) / np.hypot(*edge)
        worst = np.maximum(worst, (xs - a[0]) * normal[0] + (ys - a[1]) * normal[1])
    return worst


def check_picture(rows, what):
    pixels = np.array([list(row) for row in rows], dtype=np.int32).reshape(HEIGHT, WIDTH, 3)
    ys, xs = np.mgrid[0:HEIGHT, 0:WIDTH] + 0.5
    floor = hull([project((x, 0.0, z)) for x in (-5.0, 5.0) for z in (-1.0, 9.0)])
    mirror = edge_distance(floor, xs, ys) < -MARGIN
    for centre in ((0.0, 1.0, 4.0), (2.5, 1.0, 5.0)):
        mirror &= edge_distance(hull([project(c) for c in cube_corners(centre)]), xs, ys) > MARGIN
    mirror &= ~((xs > WIDTH * 0.75 - MARGIN) & (ys < HEIGHT * 0.25 + MARGIN))
    reflected = [(c[0], 2.0 * PLANE_Y - c[1], c[2]) for c in cube_corners((0.0, 1.0, 4.0))]
    distance = edge_distance(hull([project(c) for c in reflected]), xs, ys)
    red = (pixels[..., 0] > 200) & (pixels[..., 1] < 60) & (pixels[..., 2] < 60)
    if not (mirror & (distance < -MARGIN)).any():
        fail("%s: the reflected cube lies outside the checked part of the mirror" % what)
    stray = mirror & red & (distance > MARGIN)
    missing = mirror & ~red & (distance < -MARGIN)
    if stray.any() or missing.any():
        fail("%s: %d red pixels outside the reflected cube's polygon (first %r), %d inside it not red (first %r)" %
             (what, stray.sum(), list(zip(*np.nonzero(stray)))[:1], missing.sum(), list(zip(*np.nonzero(missing)))[:1]))
    for name, channel in (("blue cube below the floor", 2), ("layer-4 cube", 1)):
        others = [c for c in range(3) if c != channel]
        shown = mirror & (pixels[..., channel] > 150) & (pixels[..., others[0]] < 60) & (pixels[..., others[1]] < 60)
        if shown.any():
            fail("%s: %d mirror pixels show the %s" % (what, shown.sum(), name))
    return int((mirror & red).sum())


def check_shader(validator, level, scratch):
    """Every program of the level's mirror shader compiles with glslangValidator."""
    text = open(level, encoding="utf-8").read()
    source = re.search(r'object Shader Mirror\n  m_Script = "((?:[^"\\]|\\.)*)"', text).group(1)
    source = re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), source)
    programs = re.findall(r'"(!!GLES3?)(.*?)"', source, re.S)
    checked = 0
    for kind, body in programs:
        if not body.strip():
            continue
        for stage, suffix in (("VERTEX", "vert"), ("FRAGMENT", "frag")):
            path = os.path.join(scratch, "mirror%d.%s" % (checked, suffix))
            version = "" if kind == "!!GLES3" else "#version 100\n"
            head, _, rest = body.partition("\n") if kind == "!!GLES3" else ("", "", body)
            with open(path, "w", encoding="utf-8") as out:
                out.write((head + "\n" if head else version) + "#define %s 1\n" % stage + rest)
            r = subprocess.run([validator, path], capture_output=True, text=True)
            if r.returncode != 0:
                fail("the mirror shader's %s %s program fails glslangValidator:\n%s" % (kind, stage, r.stdout))
        checked += 1
    if checked != 2:
        fail("the mirror shader has %d programs, not the GLES and GLES3 pair" % checked)


def check(lines, what):
    log = [line[len("MirrorScene: "):] for line in lines if line.startswith("MirrorScene: ")]
    reports = [i for i, line in enumerate(log) if line.startswith(("drawn ", "again "))]
    if len(reports) != 2:
        fail("%s: expected two reports:\n%s" % (what, "\n".join(lines)))
    for at in reports:
        head = log[at].split()
        if head[3:5] != ["cameras", "2"] or not head[6].startswith("__MirrorReflection") or head[7] != "1024x1024" or head[9] != "4":
            fail("%s: the mirror's state: %r" % (what, log[at]))
        cameras = log[at + 1:at + 3]
        if [c.split()[1] for c in cameras] != ["Main", "Second"]:
            fail("%s: reflection cameras: %r" % (what, cameras))
        for line in cameras:
            m = re.match(r'camera \w+ source (-?\d+) mirror (-?\d+) name "(.*)" mask (-?\d+) target (\w+) hide (\d+) enabled (\w+)$', line)
            if not m:
                fail("%s: unreadable line %r" % (what, line))
            source, mirror, name, mask, target, hide, enabled = m.groups()
            if name != "Mirror Refl Camera id%s for %s" % (mirror, source):
                fail("%s: reflection camera named %r" % (what, name))
            if int(mask) != EVERY_LAYER_BUT_WATER or target != "same" or hide != "13" or enabled != "False":
                fail("%s: reflection camera %r" % (what, line))
    disabled = [line for line in log if line.startswith("disabled ")]
    if disabled != ["disabled cameras 0 objects 0 texture none"]:
        fail("%s: after disabling: %r" % (what, disabled))


def main(player, data, scratch, validator, level):
    os.makedirs(scratch, exist_ok=True)
    check_shader(validator, level, scratch)
    for api in (2, 3):
        what = "OpenGL ES %d" % api
        folder = os.path.join(scratch, "es%d" % api)
        lines = run_headless(player, data, folder, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["-targetIOSGraphics", str(api)])
        if not any(line.startswith("norva-player: OpenGL ES %d," % api) for line in lines):
            fail("%s: not drawn on that device:\n%s" % (what, "\n".join(lines)))
        if not any(line.endswith("0 error and 0 warning lines logged") for line in lines):
            fail("%s: the run logged errors:\n%s" % (what, "\n".join(lines)))
        check(lines, what)
        width, height, rows = read_png(os.path.join(folder, "mirror.png"))
        if (width, height) != (WIDTH, HEIGHT):
            fail("%s: the screenshot is %dx%d" % (what, width, height))
        red = check_picture(rows, what)
        print("%s: %d red mirror pixels where numpy puts the reflection; two reflection cameras on one texture,"
              " layer 4 left out, all removed on disable" % (what, red))
    print("mirror scene: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
