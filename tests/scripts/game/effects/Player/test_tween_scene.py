#!/usr/bin/env python3
"""The tween scene in norva-player headless on both OpenGL ES devices. Every
value the scene's script logs (the x of three travelling cubes, the fourth's
colour, the fifth's angle) is recomputed from the tween equations in numpy
float32 at the logged frame times, within 1e-4; the script's screenshot shows
each cube where numpy projects it (within 1 pixel) and the tinted cube in its
final colour; once the cubes are destroyed the tween registry is empty.

Usage: test_tween_scene.py PLAYER DATA SCRATCH
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Runtime", "Player"))
from check_capture_png import read_png  # noqa: E402
from player_run import fail, run_headless  # noqa: E402
from tween_reference import NAMES, f, from_bits  # noqa: E402

WIDTH, HEIGHT = 256, 192
FRAMES = 150
TOLERANCE = 1e-4
TAN_HALF_FOV = math.tan(math.radians(30.0))
Z = 12.0

# name: easing, start x, end x, duration, loop, start delay; y of the cube.
TRAVELS = {
    "Quad": ("QuadInOut", -3.0, 3.0, 2.0, False, 0.0, 2.0),
    "Bounce": ("BounceOut", -3.0, 3.0, 2.0, True, 0.5, 0.0),
    "Elastic": ("ElasticOut", -3.0, 3.0, 2.0, False, 0.0, -2.0),
}
TINT_START, TINT_END = (1.0, 1.0, 1.0, 1.0), (1.0, 0.5, 0.0, 1.0)
COLOURS = {"Quad": (255, 0, 0), "Bounce": (0, 255, 0), "Elastic": (0, 0, 255), "Tint": (255, 128, 0), "Spin": (255, 255, 0)}
PLACES = {"Tint": (-6.0, 4.5), "Spin": (6.0, 4.5)}


def parse(lines):
    frames, begins, shot, registry = [], {}, None, None
    for line in lines:
        if not line.startswith("TweenScene: "):
            continue
        words = line.split()[1:]
        if words[0] == "begin":
            begins.setdefault(words[1], []).append(int(words[3]))
        elif words[0] == "frame":
            values = dict(zip(words[6::2], words[7::2]))
            tint = words[words.index("Tint") + 1:words.index("Tint") + 5]
            frames.append({"frame": int(words[1]), "time": from_bits(words[3]), "dt": from_bits(words[5]),
                           "Quad": from_bits(values["Quad"]), "Bounce": from_bits(values["Bounce"]),
                           "Elastic": from_bits(values["Elastic"]), "Tint": [from_bits(c) for c in tint],
                           "Spin": from_bits(words[words.index("Spin") + 1])})
        elif words[0] == "screenshot":
            shot = int(words[2])
        elif words[0] == "registry":
            registry = int(words[1])
    return frames, begins, shot, registry


def simulate(frames, begins, curve, start, end, duration, loop, delayed):
    """The value a tween applies in each logged frame. A first pass begun from
    the component's start message (no delay) steps in the frame it began; a pass
    begun when a wait ends (a start delay, every loop pass) begins after that
    frame's updates and steps from the next one."""
    start, end, duration = f(start), f(end), f(duration)
    first_steps = {b if (i == 0 and not delayed) else b + 1 for i, b in enumerate(begins)}
    running, reversed_, elapsed, progress = False, False, f(0), f(0)
    value, values = start, []
    for frame in frames:
        if frame["frame"] in first_steps:
            running = True
        if running:
            if (not reversed_ and progress < 1) or (reversed_ and progress > 0):
                value = end if progress == 1 else curve(start, end, progress)
                elapsed = elapsed + frame["dt"]
                progress = (f(1) - elapsed / duration) if reversed_ else elapsed / duration
            else:
                running = False
                progress = f(1) if progress > 0.5 else f(0)
                value = end if progress == 1 else curve(start, end, progress)
                if loop:
                    reversed_, elapsed = not reversed_, f(0)
        values.append(value)
    return values


def check_values(frames, begins, what):
    expected = {}
    for name, (easing, sx, ex, duration, loop, delay, _) in TRAVELS.items():
        passes = begins.get(name, [])
        if not passes or (loop and len(passes) < 2) or (not loop and len(passes) != 1):
            fail("%s: %s began in frames %s" % (what, name, passes))
        expected[name] = simulate(frames, passes, NAMES[easing], sx, ex, duration, loop, delay > 0)
    channels = [simulate(frames, begins["Tint"], NAMES["Linear"], TINT_START[c], TINT_END[c], 1.0, False, False) for c in range(4)]
    expected["Tint"] = list(zip(*channels))
    expected["Spin"] = simulate(frames, begins["Spin"], NAMES["ExpoOut"], 0.0, 90.0, 2.0, False, False)
    checked = 0
    for i, frame in enumerate(frames):
        for name in ("Quad", "Bounce", "Elastic", "Spin"):
            if abs(float(frame[name]) - float(expected[name][i])) > TOLERANCE:
                fail("%s: frame %d, %s is %r, the equations give %r" % (what, frame["frame"], name, frame[name], expected[name][i]))
            checked += 1
        for c in range(4):
            if abs(float(frame["Tint"][c]) - float(expected["Tint"][i][c])) > TOLERANCE:
                fail("%s: frame %d, tint channel %d is %r, the equations give %r" % (what, frame["frame"], c, frame["Tint"][c], expected["Tint"][i][c]))
            checked += 1
    # The frames saw every pass: the travels and the spin ended, the alternating one came back a way.
    last = frames[-1]
    if last["Quad"] != f(3) or last["Elastic"] != f(3) or abs(float(last["Spin"]) - 90.0) > TOLERANCE or tuple(last["Tint"]) != tuple(f(c) for c in TINT_END):
        fail("%s: the last logged frame is not past the passes' ends: %r" % (what, last))
    if not -3.0 < float(last["Bounce"]) < 3.0:
        fail("%s: the alternating cube is not on its way back: %r" % (what, last["Bounce"]))
    return checked


def project(point):
    """Pixel column and row (from the top) of a world point seen by the camera at the origin facing +z."""
    x, y, z = point
    aspect = WIDTH / HEIGHT
    column = WIDTH * 0.5 * (1.0 + x / (z * TAN_HALF_FOV * aspect))
    row = HEIGHT * 0.5 * (1.0 - y / (z * TAN_HALF_FOV))
    return np.array([column, row])


def silhouette_centre(centre, yaw_degrees):
    """The middle of the box around the projected corners of a unit cube."""
    yaw = math.radians(yaw_degrees)
    corners = []
    for dx in (-0.5, 0.5):
        for dy in (-0.5, 0.5):
            for dz in (-0.5, 0.5):
                x = dx * math.cos(yaw) + dz * math.sin(yaw)
                z = -dx * math.sin(yaw) + dz * math.cos(yaw)
                corners.append(project((centre[0] + x, centre[1] + dy, centre[2] + z)))
    corners = np.array(corners)
    return (corners.min(axis=0) + corners.max(axis=0)) * 0.5


def check_picture(rows, state, what):
    pixels = np.array([list(row) for row in rows], dtype=np.int32).reshape(HEIGHT, WIDTH, 3)
    for name, colour in COLOURS.items():
        mask = np.all(np.abs(pixels - np.array(colour)) <= 3, axis=2)
        if not mask.any():
            fail("%s: no pixel shows %s's colour %r" % (what, name, colour))
        found_rows, found_columns = np.nonzero(mask)
        # Pixel i covers [i, i + 1): the box of covered pixels in continuous coordinates.
        found = np.array([(found_columns.min() + found_columns.max() + 1) * 0.5, (found_rows.min() + found_rows.max() + 1) * 0.5])
        if name in TRAVELS:
            centre, yaw = (float(state[name]), TRAVELS[name][6], Z), 0.0
        else:
            centre, yaw = (PLACES[name][0], PLACES[name][1], Z), float(state["Spin"]) if name == "Spin" else 0.0
        expected = silhouette_centre(centre, yaw)
        if np.abs(found - expected).max() > 1.0:
            fail("%s: %s is drawn around %r, numpy projects it to %r" % (what, name, found, expected))
        column, row = (int(v) for v in project(centre))
        if not mask[row, column]:
            fail("%s: %s's projected centre (%d, %d) shows %r" % (what, name, column, row, tuple(pixels[row, column])))


def main(player, data, scratch):
    for api in (2, 3):
        what = "OpenGL ES %d" % api
        folder = os.path.join(scratch, "es%d" % api)
        lines = run_headless(player, data, folder, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["-targetIOSGraphics", str(api)])
        if not any(line.startswith("norva-player: OpenGL ES %d," % api) for line in lines):
            fail("%s: not drawn on that device:\n%s" % (what, "\n".join(lines)))
        if not any(line.endswith("0 error and 0 warning lines logged") for line in lines):
            fail("%s: the run logged errors:\n%s" % (what, "\n".join(lines)))
        frames, begins, shot, registry = parse(lines)
        if shot is None:
            fail("%s: the scene never reached its screenshot:\n%s" % (what, "\n".join(lines[-40:])))
        checked = check_values(frames, begins, what)
        width, height, rows = read_png(os.path.join(folder, "tweens.png"))
        if (width, height) != (WIDTH, HEIGHT):
            fail("%s: the screenshot is %dx%d" % (what, width, height))
        check_picture(rows, frames[-1], what)
        if frames[-1]["frame"] != shot:
            fail("%s: the last logged frame %d is not the screenshot's %d" % (what, frames[-1]["frame"], shot))
        if registry != 0:
            fail("%s: the registry holds %r tweens after the cubes were destroyed" % (what, registry))
        print("%s: %d frames, %d values as the equations give them; the picture as numpy projects it" % (what, len(frames), checked))
    print("tween scene: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
