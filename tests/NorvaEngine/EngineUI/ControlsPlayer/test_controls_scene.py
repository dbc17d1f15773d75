"""The engine UI controls scene drawn by norva-player headless on Mesa on both
OpenGL ES devices at 640 x 960, the canvas scaled by 2 from its 320 x 480
design, with --input tapping the button, dragging the slider's handle to
three quarters, tapping the second toggle, dragging the list up and typing
"ab" with return into the field on the on-screen keyboard. The log must hold
each callback and the field's end of editing with "ab"; in the screenshot the slider's fill ends under the
handle at the column computed here from 0.75 and the rects, only the second
toggle's check mark shows, and the rows sit where the logged content offset
puts them, clipped at the view, and the field's label is FreeType's coverage of
DejaVu Sans at 16 x 2 pixels times its colour within 2.

Usage: test_controls_scene.py PLAYER DATA SCRATCH INPUT
"""
import os
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, screenshot_run  # noqa: E402
from canvas_checks import expect_freetype_line, expect_uniform  # noqa: E402

WIDTH, HEIGHT = 640, 960
SCALE = WIDTH / 320.0
SLIDER, SLIDER_SIZE, HANDLE_WIDTH = (20, 360), (200, 20), 20
VIEW, VIEW_SIZE, ROW_HEIGHT, ROWS = (20, 20), (200, 240), 30, 30
FIELD, FIELD_SIZE = (120, 420), (180, 40)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXT_SIZE, TEXT_COLOUR = 16, numpy.array([255, 200, 101])


def rect_of(position, size):
    """Pixels (x0, y0, x1, y1) from the bottom left of an element anchored and
    pivoted at the lower left of the canvas."""
    return tuple(v * SCALE for v in (position[0], position[1], position[0] + size[0], position[1] + size[1]))


def check_log(lines):
    events = [line.split("Controls: ", 1)[1] for line in lines if line.startswith("Controls: ")]
    if events.count("button clicked") != 1:
        fail("the button's clicks: %s" % events)
    slider = [float(e.split()[1]) for e in events if e.startswith("slider ")]
    if not slider or abs(slider[-1] - 0.75) > 1e-3:
        fail("the slider ended at %s" % slider)
    toggles = [e for e in events if e.startswith("First ") or e.startswith("Second ")]
    if toggles != ["First False", "Second True"]:
        fail("the toggles reported %s" % toggles)
    offsets = [float(e.split()[1]) for e in events if e.startswith("content ")]
    if not offsets or offsets[-1] <= 0.0:
        fail("the list did not move up: %s" % offsets)
    if "field end ab" not in events or [e for e in events if e.startswith("field ")][-1] != "field end ab":
        fail("the field reported %s" % [e for e in events if e.startswith("field")])
    return slider[-1], offsets[-1]


def check_slider(frame, value, api):
    x0, y0, x1, y1 = rect_of(SLIDER, SLIDER_SIZE)
    handle_centre = x0 + value * (x1 - x0)
    half = HANDLE_WIDTH * SCALE / 2
    expect_uniform(frame, (x0, y0, handle_centre - half, y1), (0, 255, 0), "OpenGL ES %d slider fill" % api)
    expect_uniform(frame, (handle_centre + half, y0, x1, y1), (64, 64, 64), "OpenGL ES %d slider past the handle" % api)
    # Along the middle row: green fill, then the light handle centred on the
    # value's column, then the track.
    left, right = int(round(handle_centre - half)), int(round(handle_centre + half))
    red = frame[HEIGHT - 1 - int((y0 + y1) // 2), left - 2:right + 2, 0].astype(int)
    if red[:2].max() > 2 or red[2:-2].min() < 200 or abs(red[-2:] - 64).max() > 2:
        fail("OpenGL ES %d: the handle is not centred on column %.1f: %s" % (api, handle_centre, red.tolist()))


def check_toggles(frame, api):
    first = rect_of((30, 310), (20, 20))
    second = rect_of((90, 310), (20, 20))
    block = frame[HEIGHT - int(first[3]) + 2:HEIGHT - int(first[1]) - 2, int(first[0]) + 2:int(first[2]) - 2].astype(int)
    if block.max() > 80:
        fail("OpenGL ES %d: the first toggle's check mark still shows" % api)
    expect_uniform(frame, second, (255, 255, 255), "OpenGL ES %d second check mark" % api)


def check_rows(frame, offset, api):
    x0, y0, x1, y1 = rect_of(VIEW, VIEW_SIZE)
    top = VIEW[1] + VIEW_SIZE[1] + offset
    checked = 0
    for i in range(ROWS):
        row_top, row_bottom = top - i * ROW_HEIGHT, top - (i + 1) * ROW_HEIGHT
        low, high = max(row_bottom, VIEW[1]) * SCALE + 3, min(row_top, VIEW[1] + VIEW_SIZE[1]) * SCALE - 3
        if high - low < 4:
            continue
        colour = (255, 0, 0) if i % 2 == 0 else (0, 0, 255)
        expect_uniform(frame, (x0, low, x1, high), colour, "OpenGL ES %d row %d" % (api, i))
        checked += 1
    if checked < 7:
        fail("OpenGL ES %d: only %d rows inside the view" % (api, checked))
    # Between the view's top and the toggles nothing of the moved content shows.
    expect_uniform(frame, (x0, y1, x1, 300 * SCALE), (0, 0, 0), "OpenGL ES %d above the view" % api, 0)


def check_field(frame, api):
    x0, _, _, top = rect_of(FIELD, FIELD_SIZE)
    expect_freetype_line(frame, FONT, int(TEXT_SIZE * SCALE), "ab", x0, top, TEXT_COLOUR, "OpenGL ES %d field text" % api, 200, 64)


def main(player, data, scratch, script):
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "es%d" % api), api, WIDTH, HEIGHT, 44,
                                     switches=["--input", script])
        frame = numpy.frombuffer(b"".join(bytes(row) for row in rows), dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        value, offset = check_log(lines)
        check_slider(frame, value, api)
        check_toggles(frame, api)
        check_rows(frame, offset, api)
        check_field(frame, api)
    print("engine UI controls: callbacks logged, slider fill, check marks, rows and the field's text drawn where computed on OpenGL ES 2 and 3")


if __name__ == "__main__":
    main(*sys.argv[1:5])
