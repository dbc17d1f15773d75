"""Builds the UI kit's panel level from a readable layout: an atlas made here
(the nine-slice frame of the images-and-text level and two icons) with its
sprite records, and the builder's settings for a frame, two icons, a DejaVu
Sans 16 label, a button and a scroll view of 50 rows. Writes the atlas, the
level's description (the template followed by these objects) and
layout.json, which the pixel test and the Godot benchmark read.

Usage: make_panel_level.py TEMPLATE OUTPUT_DIR
"""
import json
import os
import sys

from PIL import Image

from make_image_text_level import BORDER, FRAME, frame_image, record

ICON = (32, 32)
ATLAS = (128, 64)
ROWS = 50
# UI units around the screen's centre; sprites and the button from their
# bottom-left corner, the label from its top-left one, the view's clip
# region around its centre, rows from the view's top downwards.
LAYOUT = {
    "frame": {"at": [-300, 300], "size": [200, 120], "atlas": [0, 0]},
    "icon1": {"at": [-60, 300], "size": list(ICON), "atlas": [32, 0]},
    "icon2": {"at": [0, 300], "size": list(ICON), "atlas": [64, 0]},
    "label": {"at": [-300, 260], "size": [400, 30], "text": "Ready", "clicked": "Clicked", "colour": [255, 200, 100]},
    "button": {"at": [60, 150], "size": [160, 60], "colour": [200, 60, 60], "pressed": [183, 163, 123]},
    "view": {"centre": [0, -150], "size": [300, 400], "rows": ROWS, "rowSize": [280, 10]},
}


def row_colour(i):
    return [40 + 4 * i, 250 - 4 * i, 60 + (i % 2) * 150]


def icon_image(kind):
    image = Image.new("RGBA", ICON)
    for y in range(ICON[1]):
        for x in range(ICON[0]):
            if kind == 1:
                colour = (x * 8, 255 - y * 8, 64)
            else:
                colour = (230, 230, 30) if (x // 4 + y // 4) % 2 else (30, 30, 160)
            image.putpixel((x, y), colour + (255,))
    return image


def main(template, out):
    os.makedirs(out, exist_ok=True)
    atlas = Image.new("RGBA", ATLAS, (0, 0, 0, 0))
    atlas.paste(frame_image(), tuple(LAYOUT["frame"]["atlas"]))
    atlas.paste(icon_image(1), tuple(LAYOUT["icon1"]["atlas"]))
    atlas.paste(icon_image(2), tuple(LAYOUT["icon2"]["atlas"]))
    atlas.save(os.path.join(out, "atlas.png"))
    folder = os.path.basename(out)
    lines = [open(template).read(), "", "# Made by make_panel_level.py.",
             "texture AtlasPicture file %s/atlas.png" % folder, "  m_IsReadable = 1",
             "  m_TextureSettings = {m_FilterMode = 0, m_WrapMode = 1}",
             "object Material AtlasMaterial", '  m_Shader = "builtin:UIKit/Plain"',
             "  m_SavedProperties = {m_TexEnvs = [{first = {name = _MainTex}, second = {m_Texture = AtlasPicture, m_Scale = [1, 1], "
             "m_Offset = [0, 0]}}]}"]
    sprites = [record("frame", 0, 0, FRAME[0], FRAME[1], BORDER)]
    for name in ("icon1", "icon2"):
        x, y = LAYOUT[name]["atlas"]
        sprites.append(record(name, x, y, ICON[0], ICON[1], 0))
    lines += ["gameobject Atlas", "  m_IsActive = 1", "component Transform", "component MonoBehaviour Atlas/UISpriteAtlas",
              "  m_Script = UISpriteAtlas.cs", "  material = AtlasMaterial", "  sprites = [%s]" % ", ".join(sprites)]
    rgba = lambda c: c[0] | c[1] << 8 | c[2] << 16 | 255 << 24  # noqa: E731
    view, label, button = LAYOUT["view"], LAYOUT["label"], LAYOUT["button"]
    lines += ["gameobject Builder", "  m_IsActive = 1", "component Transform", "component MonoBehaviour Builder/UIKitPanelScene",
              "  m_Script = UIKitPanelScene.cs", "  atlas = Atlas/UISpriteAtlas", '  dynamicFont = "DejaVu Sans"']
    for name in ("frame", "icon1", "icon2", "label", "button"):
        place = LAYOUT[name]
        lines += ["  %sAt = [%d, %d, 0]" % (name, place["at"][0], place["at"][1]), "  %sSize = [%d, %d]" % (name, place["size"][0], place["size"][1])]
    lines += ['  labelText = "%s"' % label["text"], '  clickedText = "%s"' % label["clicked"],
              "  labelColour = {rgba = %d}" % rgba(label["colour"]), "  buttonColour = {rgba = %d}" % rgba(button["colour"]),
              "  viewCentre = [%d, %d, 0]" % tuple(view["centre"]), "  viewSize = [%d, %d]" % tuple(view["size"]),
              "  rowSize = [%d, %d]" % tuple(view["rowSize"]), "  rows = %d" % view["rows"]]
    with open(os.path.join(out, "UIKitPanel.txt"), "w") as description:
        description.write("\n".join(lines) + "\n")
    with open(os.path.join(out, "layout.json"), "w") as f:
        json.dump({"layout": LAYOUT, "rowColours": [row_colour(i) for i in range(ROWS)], "border": BORDER, "frame": FRAME,
                   "fontSize": 16}, f, indent=1)


if __name__ == "__main__":
    main(*sys.argv[1:3])
