"""The gesture kit in norva-player headless on Mesa, on both OpenGL ES
devices: scripted touches (--input) spread two fingers over a cube that a
pinch scales. The rig's target must log the pinch messages in order, Started
first and Ended last, every one naming the cube; the screenshot must show the
cube's face at the scale the logged deltas give through the logged density
(1 + the deltas in centimetres, within 0.5 to 2), over the camera's blue.

Usage: test_gesture_pinch_scene.py PLAYER DATA SCRATCH
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 640, 480
# The orthographic camera shows 10 units over the height: 48 px a unit.
PIXELS_PER_UNIT = HEIGHT / 10.0
BLUE = (0, 0, 255)
TOLERANCE = 2
# Two fingers 80 px apart round the centre move apart 3 px each a frame.
INPUT = """# spread two fingers over the cube
2 touch 0 began 280 240
2 touch 1 began 360 240
3 touch 0 moved 277 240
3 touch 1 moved 363 240
4 touch 0 moved 274 240
4 touch 1 moved 366 240
5 touch 0 moved 271 240
5 touch 1 moved 369 240
6 touch 0 moved 268 240
6 touch 1 moved 372 240
7 touch 0 ended 268 240
7 touch 1 ended 372 240
"""
PREFIX = "GesturePinchScene: pinch "


def parse(lines):
    pinches = []
    for line in lines:
        if not line.startswith(PREFIX):
            continue
        words = line[len(PREFIX):].split()
        # phase delta "on" name "at" density "dpi"
        pinches.append((words[0], float(words[1]), words[3], float(words[5])))
    return pinches


def is_blue(pixel):
    return all(abs(h - w) <= TOLERANCE for h, w in zip(pixel, BLUE))


def main(player, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    script = os.path.join(os.path.dirname(scratch.rstrip("/")), "gesture-pinch-input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(INPUT)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, scratch, api, WIDTH, HEIGHT, frames=45, switches=["--input", script])
        pinches = parse(lines)
        phases = [p[0] for p in pinches]
        if len(phases) < 3 or phases[0] != "Started" or phases[-1] != "Ended" or set(phases[1:-1]) != {"Updated"}:
            fail("OpenGL ES %d: pinch phases %s\n%s" % (api, phases, "\n".join(lines)))
        if any(p[2] != "Pet" for p in pinches):
            fail("OpenGL ES %d: pinches not over the cube: %s" % (api, pinches))
        density = pinches[0][3]
        centimetres = sum(p[1] for p in pinches) / density * 2.54
        scale = min(2.0, max(0.5, 1.0 + centimetres))
        half = scale * PIXELS_PER_UNIT / 2.0
        # Inside the face 2 px from its edges: not blue; 2 px outside: blue.
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            for inset, want_blue in ((-2.0, False), (2.0, True)):
                column = int(round(WIDTH / 2.0 + dx * (half + inset)))
                row_up = int(round(HEIGHT / 2.0 + dy * (half + inset)))
                row = rows[HEIGHT - 1 - row_up]
                pixel = tuple(row[3 * column + i] for i in range(3))
                if is_blue(pixel) != want_blue:
                    fail("OpenGL ES %d: scale %.4f (%d pinches, %.1f dpi): pixel (%d, %d up) is %s" %
                         (api, scale, len(pinches), density, column, row_up, pixel))
        print("OpenGL ES %d: %d pinch messages, the cube at scale %.4f" % (api, len(pinches), scale))


if __name__ == "__main__":
    main(*sys.argv[1:4])
