"""Builds the UI kit's images-and-text level from its pictures, made here:
an atlas (a nine-slice frame whose corners are checkered, edges and centre
solid, and a bar of one colour per column) with its sprite records, a
picture for the texture widget, and a bitmap font of DejaVu Sans 16 glyphs
rendered by FreeType (unhinted, coverage in alpha) with FreeType's advances
and kerning. Writes the pictures, the level's description (the template
followed by these objects and the builder's settings) and layout.json, which
the pixel test reads.

Usage: make_image_text_level.py TEMPLATE OUTPUT_DIR
"""
import json
import os
import sys

import freetype
from PIL import Image

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_SIZE = 16
BASELINE = 15  # the bitmap font's line top to baseline
BORDER = 6
FRAME = (24, 24)
BAR = (64, 8)
PICTURE = (32, 32)
ATLAS = (128, 64)
FONT_TEXTURE = (256, 256)
# Where the builder puts each widget (UI units around the screen's centre;
# sprites from their bottom-left corner, labels from their top-left one).
LAYOUT = {
    "frame": {"at": [-300, 120], "size": [96, 64]},
    "bar": {"at": [-180, 160], "size": [64, 8], "fill": 0.5},
    "picture": {"at": [-100, 120], "size": [32, 32]},
    "dynamic": {"at": [-300, 60], "size": [400, 30], "text": "Hello, world", "colour": [255, 200, 100]},
    "bitmap": {"at": [-300, 0], "size": [400, 30], "text": "AVA Wo Te", "colour": [120, 220, 255]},
}
CORNERS = [((255, 0, 0), (0, 0, 255)), ((0, 255, 0), (255, 255, 0)), ((255, 0, 255), (0, 255, 255)), ((255, 128, 0), (0, 0, 0))]
EDGES = {"left": (200, 40, 40), "right": (40, 200, 40), "top": (40, 40, 200), "bottom": (200, 200, 40)}
CENTRE = (90, 90, 90)


def frame_image():
    w, h = FRAME
    image = Image.new("RGBA", FRAME)
    for y in range(h):
        for x in range(w):
            left, right, top, bottom = x < BORDER, x >= w - BORDER, y < BORDER, y >= h - BORDER
            if (left or right) and (top or bottom):
                pair = CORNERS[(1 if right else 0) + (2 if bottom else 0)]
                colour = pair[(x // 2 + y // 2) % 2]
            elif left:
                colour = EDGES["left"]
            elif right:
                colour = EDGES["right"]
            elif top:
                colour = EDGES["top"]
            elif bottom:
                colour = EDGES["bottom"]
            else:
                colour = CENTRE
            image.putpixel((x, y), colour + (255,))
    return image


def bar_image():
    image = Image.new("RGBA", BAR)
    for y in range(BAR[1]):
        for x in range(BAR[0]):
            image.putpixel((x, y), (x * 4, 255 - x * 4, 128, 255))
    return image


def picture_image():
    image = Image.new("RGB", PICTURE)
    for y in range(PICTURE[1]):
        for x in range(PICTURE[0]):
            image.putpixel((x, y), (x * 8, y * 8, 255 - x * 4))
    return image


def bitmap_font(text):
    """font.png's image and the glyph records of the text's characters."""
    face = freetype.Face(DEJAVU_SANS)
    face.set_char_size(FONT_SIZE * 64, 0, 72, 72)
    image = Image.new("RGBA", FONT_TEXTURE, (255, 255, 255, 0))
    glyphs, x, y, row = [], 1, 1, 0
    characters = sorted(set(text))
    for c in characters:
        face.load_char(c, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        g = face.glyph
        bitmap = g.bitmap
        if x + bitmap.width + 1 > FONT_TEXTURE[0]:
            x, y, row = 1, y + row + 1, 0
        for r in range(bitmap.rows):
            for k in range(bitmap.width):
                image.putpixel((x + k, y + r), (255, 255, 255, bitmap.buffer[r * bitmap.pitch + k]))
        kerning = []
        for before in characters:
            step = face.get_kerning(before, c).x
            if step:
                kerning += [ord(before), int(round(step / 64.0))]
        glyphs.append({"index": ord(c), "x": x, "y": y, "width": bitmap.width, "height": bitmap.rows, "offsetX": g.bitmap_left,
                       "offsetY": BASELINE - g.bitmap_top, "advance": int(g.advance.x / 64.0 + 0.5), "kerning": kerning})
        x += bitmap.width + 1
        row = max(row, bitmap.rows)
    return image, glyphs


def record(name, x, y, w, h, border):
    return ("{name = %s, x = %d, y = %d, width = %d, height = %d, borderLeft = %d, borderRight = %d, borderTop = %d, borderBottom = %d}"
            % (name, x, y, w, h, border, border, border, border))


def main(template, out):
    os.makedirs(out, exist_ok=True)
    atlas = Image.new("RGBA", ATLAS, (0, 0, 0, 0))
    atlas.paste(frame_image(), (0, 0))
    atlas.paste(bar_image(), (32, 0))
    atlas.save(os.path.join(out, "atlas.png"))
    picture_image().save(os.path.join(out, "picture.png"))
    font, glyphs = bitmap_font(LAYOUT["bitmap"]["text"])
    font.save(os.path.join(out, "font.png"))
    folder = os.path.basename(out)
    lines = [open(template).read(), "", "# Made by make_image_text_level.py."]
    for name, picture in (("AtlasPicture", "atlas"), ("Picture", "picture"), ("FontPicture", "font")):
        lines += ["texture %s file %s/%s.png" % (name, folder, picture), "  m_IsReadable = 1",
                  "  m_TextureSettings = {m_FilterMode = 0, m_WrapMode = 1}"]
    for name, picture in (("AtlasMaterial", "AtlasPicture"), ("FontMaterial", "FontPicture")):
        lines += ["object Material %s" % name, '  m_Shader = "builtin:UIKit/Plain"',
                  "  m_SavedProperties = {m_TexEnvs = [{first = {name = _MainTex}, second = {m_Texture = %s, m_Scale = [1, 1], "
                  "m_Offset = [0, 0]}}]}" % picture]
    lines += ["gameobject Atlas", "  m_IsActive = 1", "component Transform", "component MonoBehaviour Atlas/UISpriteAtlas",
              "  m_Script = UISpriteAtlas.cs", "  material = AtlasMaterial",
              "  sprites = [%s, %s]" % (record("frame", 0, 0, FRAME[0], FRAME[1], BORDER), record("bar", 32, 0, BAR[0], BAR[1], 0))]
    glyph_lines = ", ".join("{index = %(index)d, x = %(x)d, y = %(y)d, width = %(width)d, height = %(height)d, offsetX = %(offsetX)d, "
                            "offsetY = %(offsetY)d, advance = %(advance)d, kerning = [%(pairs)s]}"
                            % dict(g, pairs=", ".join(str(v) for v in g["kerning"])) for g in glyphs)
    lines += ["gameobject BitmapFont", "  m_IsActive = 1", "component Transform", "component MonoBehaviour BitmapFont/UIFontAsset",
              "  m_Script = UIFontAsset.cs", "  material = FontMaterial",
              "  bitmapData = {size = %d, baseOffset = %d, textureWidth = %d, textureHeight = %d, glyphs = [%s]}"
              % (FONT_SIZE, BASELINE, FONT_TEXTURE[0], FONT_TEXTURE[1], glyph_lines)]
    lines += ["gameobject Builder", "  m_IsActive = 1", "component Transform", "component MonoBehaviour Builder/UIKitImageTextScene",
              "  m_Script = UIKitImageTextScene.cs", "  atlas = Atlas/UISpriteAtlas", "  bitmapFont = BitmapFont/UIFontAsset", '  dynamicFont = "DejaVu Sans"',
              "  picture = Picture"]
    for name, place in LAYOUT.items():
        lines += ["  %sAt = [%d, %d, 0]" % (name, place["at"][0], place["at"][1]), "  %sSize = [%d, %d]" % (name, place["size"][0], place["size"][1])]
        if "text" in place:
            r, g, b = place["colour"]
            lines += ['  %sText = "%s"' % (name, place["text"]), "  %sColour = {rgba = %d}" % (name, r | g << 8 | b << 16 | 255 << 24)]
    lines += ["  barFill = %g" % LAYOUT["bar"]["fill"]]
    with open(os.path.join(out, "UIKitImageText.txt"), "w") as description:
        description.write("\n".join(lines) + "\n")
    with open(os.path.join(out, "layout.json"), "w") as layout:
        json.dump({"layout": LAYOUT, "glyphs": glyphs, "border": BORDER, "frame": FRAME, "bar": BAR, "baseline": BASELINE,
                   "fontSize": FONT_SIZE}, layout, indent=1)


if __name__ == "__main__":
    main(*sys.argv[1:3])
