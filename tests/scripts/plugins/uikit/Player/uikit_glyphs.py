"""Where the UI kit's text layout puts a DejaVu Sans label's glyphs, worked
out from FreeType alone, and the colour each covered pixel must have over a
plain background. Shared by the player's pixel tests."""
import freetype

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def over(colour, coverage, background):
    a = coverage / 255.0
    return tuple(c * a + background * (1.0 - a) for c in colour)


def dynamic_label(want, centre, at, text, colour, font_size, background):
    """Adds to want {(column, row from the bottom): (r, g, b)} the pixels of a
    label in the engine's dynamic DejaVu Sans whose top-left corner is at UI
    point at, the UI's origin at screen pixel centre. The engine's glyph
    rectangle is FreeType's bitmap offset by the face's ascent; the layout
    lowers it by the baseline shift of the closing parenthesis and rounds it;
    pens advance by whole pixels."""
    face = freetype.Face(DEJAVU_SANS)
    face.set_char_size(font_size * 64, 0, 72, 72)
    ascent = face.ascender * font_size / float(face.units_per_EM)

    def rendered(c):
        face.load_char(c, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        g = face.glyph
        b = g.bitmap
        pixels = list(b.buffer)
        return (g.bitmap_left, g.bitmap_top - ascent, b.width, -b.rows, int(g.advance.x / 64.0 + 0.5),
                lambda k, r, p=pixels, pitch=b.pitch: p[r * pitch + k])

    px, py, _, ph, _, _ = rendered(")")
    shift = round(py + ph + (font_size - (py + ph) + py) * 0.5)
    pen = 0
    for c in text:
        x, y, w, h, advance, coverage = rendered(c)
        low = y + h - shift
        left, top = at[0] + pen + round(x), at[1] + round(low - h)
        for r in range(-h):
            for k in range(w):
                v = coverage(k, r)
                if v:
                    want[(centre[0] + left + k, centre[1] + top - 1 - r)] = over(colour, v, background)
        pen += advance
