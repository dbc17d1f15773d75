"""The seeded particle scene against the independent numpy simulator of
particle_scene.py.

    test_particle_scene.py harness DUMPER SCRATCH
        runs the player-harness test DUMPER, which writes the particles of
        frames 1, 25 and 100; positions and sizes must match the simulator
        within 1e-4, colours within 1 per channel.
    test_particle_scene.py player PLAYER DATA SCRATCH
        norva-player draws 100 frames of the scene (and its start-up frame) on
        OpenGL ES 2 and 3; every particle that no other overlaps shows the
        simulator's colour over the background at its centre (within 2) and its
        edges within a pixel.
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "Support"))
import particle_scene as scene  # noqa: E402
from player_run import fail, screenshot_run  # noqa: E402

FRAMES = (1, 25, 100)


def channels(packed):
    return [(packed >> s) & 0xFF for s in (0, 8, 16, 24)]


def read_dump(path):
    got = {}
    with open(path) as f:
        for line in f:
            frame, name, index, x, y, z, size, colour, sheet = line.split()
            got.setdefault(int(frame), {}).setdefault(name, []).append(
                ((float(x), float(y), float(z)), float(size), int(colour), float(sheet)))
    return got


def check_harness(dumper, scratch):
    os.makedirs(scratch, exist_ok=True)
    path = os.path.join(scratch, "particles.txt")
    env = dict(os.environ, NORVA_PARTICLE_DUMP=path)
    r = subprocess.run([dumper], env=env, capture_output=True, text=True, timeout=240)
    if r.returncode != 0:
        fail("the harness run failed:\n" + r.stdout[-4000:] + r.stderr[-2000:])
    got = read_dump(path)
    expected = scene.simulate(set(FRAMES))
    checked = 0
    for frame in FRAMES:
        for spec in scene.SYSTEMS:
            name = spec["name"]
            mine = expected[frame][name]
            theirs = got.get(frame, {}).get(name, [])
            if len(mine) != len(theirs):
                fail("frame %d, %s: %d particles, the simulator has %d" % (frame, name, len(theirs), len(mine)))
            for i, ((p, size, colour, sheet), (q, qsize, qcolour, qsheet)) in enumerate(zip(mine, theirs)):
                where = "frame %d, %s particle %d" % (frame, name, i)
                if any(abs(float(a) - b) > 1e-4 for a, b in zip(p, q)):
                    fail("%s at %s, the simulator has %s" % (where, q, tuple(float(a) for a in p)))
                if abs(float(size) - qsize) > 1e-4:
                    fail("%s: size %r, the simulator has %r" % (where, qsize, float(size)))
                if any(abs(a - b) > 1 for a, b in zip(channels(colour), channels(qcolour))):
                    fail("%s: colour %s, the simulator has %s" % (where, channels(qcolour), channels(colour)))
                if abs(float(sheet) - qsheet) > 1e-4:
                    fail("%s: sheet position %r, the simulator has %r" % (where, qsheet, float(sheet)))
                checked += 1
    print("particle scene: %d particles of frames %s match the numpy simulator" % (checked, FRAMES))


def screen_rects(particles):
    """Pixel-space squares (cx, cy from the bottom, half side) of every particle:
    a camera at the origin looking along +z, billboards facing it."""
    width, height = scene.SCREEN
    tan_half = math.tan(math.radians(scene.FIELD_OF_VIEW * 0.5))
    aspect = width / height
    rects = []
    for name, (position, size, colour) in particles:
        x, y, z = (float(v) for v in scene.world_position(name, position))
        cx = width * 0.5 * (1.0 + (x / z) / (tan_half * aspect))
        cy = height * 0.5 * (1.0 + (y / z) / tan_half)
        half = 0.5 * float(size) / z * (height * 0.5) / tan_half
        rects.append((name, cx, cy, half, colour))
    return rects


def blended(colour):
    """Sprites/Default: texture (white) times the vertex colour, premultiplied,
    over the background."""
    r, g, b, a = channels(colour)
    alpha = a / 255.0
    return tuple(int(min(max(c / 255.0 * alpha + bg * (1.0 - alpha), 0.0), 1.0) * 255.0 + 0.5)
                 for c, bg in zip((r, g, b), scene.BACKGROUND))


def presented_frames(lines):
    """The frames the player ran (its start-up frame and the --frames asked)."""
    for line in lines:
        if line.startswith("norva-player: presented "):
            return int(line.split()[2])
    fail("the player did not say how many frames it presented")


def isolated_particles(frame):
    """The particles of the frame whose squares are clear of every other's by 3
    pixels, inside the screen and at least 4 pixels across half."""
    state = scene.simulate({frame})[frame]
    particles = [(name, (p, size, colour)) for name, values in state.items() for p, size, colour, _ in values]
    rects = screen_rects(particles)
    width, height = scene.SCREEN
    isolated = []
    for i, (name, cx, cy, half, colour) in enumerate(rects):
        if half < 4.0 or not (half + 3 < cx < width - half - 3 and half + 3 < cy < height - half - 3):
            continue
        if all(abs(cx - ox) > half + oh + 3 or abs(cy - oy) > half + oh + 3
               for j, (_, ox, oy, oh, _) in enumerate(rects) if j != i):
            isolated.append((name, cx, cy, half, colour))
    if len(isolated) < 3:
        fail("only %d particles of frame %d stand apart" % (len(isolated), frame))
    return isolated


def check_player(player, data, scratch):
    width, height = scene.SCREEN
    background = tuple(int(c * 255.0 + 0.5) for c in scene.BACKGROUND)
    checked = 0
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, width, height, 100)
        isolated = isolated_particles(presented_frames(lines))

        def expect(x, y_up, colour, what):
            row = rows[height - 1 - int(y_up)]
            got = tuple(row[int(x) * 3:int(x) * 3 + 3])
            if any(abs(a - b) > 2 for a, b in zip(got, colour)):
                fail("OpenGL ES %d, %s: pixel (%d, %d) is %s, expected %s" % (api, what, x, y_up, got, colour))

        for name, cx, cy, half, colour in isolated:
            what = "%s particle at (%.1f, %.1f), half side %.1f" % (name, cx, cy, half)
            expect(cx, cy, blended(colour), what + ", centre")
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                expect(cx + dx * (half - 1.0), cy + dy * (half - 1.0), blended(colour), what + ", inside its edge")
                expect(cx + dx * (half + 1.0), cy + dy * (half + 1.0), background, what + ", outside its edge")
        checked = len(isolated)
    print("particle scene: %d particles standing apart drawn where and as computed on OpenGL ES 2 and 3" % checked)


def main(argv):
    if len(argv) == 4 and argv[1] == "harness":
        check_harness(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "player":
        check_player(argv[2], argv[3], argv[4])
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv)
