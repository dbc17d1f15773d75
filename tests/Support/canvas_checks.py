"""Checks of canvas screenshots shared by the scene tests: pixel rectangles
counted from the bottom left, uniform colours, and a line of text compared
with FreeType's coverage of its glyphs times the text colour."""
import freetype
import numpy

from player_run import fail


def pixels(frame, rect, inset=1):
    """The frame's pixels strictly inside a bottom-up pixel rectangle."""
    height = frame.shape[0]
    x0, y0, x1, y1 = (int(round(v)) for v in rect)
    return frame[height - y1 + inset:height - y0 - inset, x0 + inset:x1 - inset]


def expect_uniform(frame, rect, colour, what, tolerance=2):
    block = pixels(frame, rect).astype(int)
    if block.size == 0:
        fail("%s: empty rectangle %s" % (what, rect))
    worst = numpy.abs(block - numpy.array(colour)).max()
    if worst > tolerance:
        fail("%s: pixels differ from %s by up to %d in %s" % (what, colour, worst, rect))


def expect_freetype_line(frame, font, pixel_size, text, x0, top, colour, what, min_covered, rows):
    """One line of text whose first baseline lies the font's ascender below top
    and whose glyphs start one rounded advance after the last, from x0; compared
    over rows rows from 4 above top and 200 columns from 4 left of x0."""
    height, width = frame.shape[0], frame.shape[1]
    face = freetype.Face(font)
    face.set_char_size(pixel_size * 64, 0, 72, 72)
    baseline = top - face.size.ascender / 64.0
    expected = numpy.zeros((height, width, 3))
    pen = x0
    for c in text:
        face.load_char(c, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        glyph = face.glyph
        bitmap = glyph.bitmap
        coverage = numpy.array(bitmap.buffer, dtype=float).reshape(bitmap.rows, bitmap.pitch)[:, :bitmap.width]
        row0, column0 = height - int(round(baseline + glyph.bitmap_top)), int(round(pen + glyph.bitmap_left))
        expected[row0:row0 + bitmap.rows, column0:column0 + bitmap.width] = coverage[:, :, None] / 255.0 * numpy.array(colour)
        pen += int(glyph.advance.x / 64.0 + 0.5)
    region = (slice(height - int(top) - 4, height - int(top) - 4 + rows), slice(int(x0) - 4, int(x0) + 196))
    difference = numpy.abs(frame[region].astype(float) - numpy.round(expected[region]))
    covered = int((expected[region].sum(axis=2) > 0).sum())
    if covered < min_covered:
        fail("%s: only %d text pixels expected" % (what, covered))
    if difference.max() > 2:
        y, x, _ = numpy.unravel_index(difference.argmax(), difference.shape)
        fail("%s: text pixel (%d, %d) is %s, FreeType gives %s" %
             (what, x + region[1].start, y + region[0].start, frame[region][y, x], numpy.round(expected[region][y, x])))
