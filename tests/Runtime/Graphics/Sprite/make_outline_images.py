#!/usr/bin/env python3
"""Draws the outline tests' images with PIL: shapes without holes, anti-aliased
edges where PIL gives them, each written as a little-endian width and height
(two uint32) followed by the RGBA rows, bottom row first as textures store them.

Usage: make_outline_images.py OUTPUT_FOLDER"""

import os
import struct
import sys
from PIL import Image, ImageDraw


def save(folder, name, image):
    image = image.transpose(Image.FLIP_TOP_BOTTOM)
    with open(os.path.join(folder, name + ".rgba"), "wb") as f:
        f.write(struct.pack("<II", image.width, image.height))
        f.write(image.tobytes())


def canvas(w, h):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def main(folder):
    os.makedirs(folder, exist_ok=True)

    image, draw = canvas(64, 48)
    draw.ellipse((6, 4, 58, 43), fill=(255, 0, 0, 255))
    save(folder, "ellipse", image)

    image, draw = canvas(96, 96)
    star = [(48, 4), (58, 36), (92, 36), (64, 56), (76, 90), (48, 70), (20, 90), (32, 56), (4, 36), (38, 36)]
    draw.polygon(star, fill=(200, 200, 0, 255))
    save(folder, "star", image)

    image, draw = canvas(80, 40)
    draw.rounded_rectangle((3, 3, 76, 36), radius=12, fill=(0, 0, 255, 200))
    save(folder, "rounded", image)

    image, draw = canvas(72, 72)
    draw.ellipse((2, 2, 30, 30), fill=(0, 255, 0, 255))
    draw.ellipse((40, 36, 70, 70), fill=(0, 255, 0, 128))
    save(folder, "two_blobs", image)

    image, draw = canvas(64, 64)
    draw.line((4, 6, 60, 58), fill=(255, 255, 255, 255), width=3)
    save(folder, "diagonal", image)

    image, draw = canvas(100, 60)
    draw.polygon([(2, 58), (50, 2), (98, 58), (75, 58), (50, 30), (25, 58)], fill=(9, 9, 9, 255))
    save(folder, "chevron", image)

    # Soft edges: alpha falls off over a few pixels.
    image = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    pixels = image.load()
    for y in range(48):
        for x in range(48):
            d = ((x - 23.5) ** 2 + (y - 23.5) ** 2) ** 0.5
            pixels[x, y] = (255, 255, 255, max(0, min(255, int((20 - d) * 64))))
    save(folder, "soft", image)


if __name__ == "__main__":
    main(sys.argv[1])
