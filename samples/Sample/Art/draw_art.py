"""Draws the sample's textures as small PNG files: grass, brick, roof and fur,
the six faces of the sky and a butterfly with a transparent background. The
pictures are the same on every run (a seeded generator).

Usage: draw_art.py FOLDER
"""
import os
import random
import sys

from PIL import Image, ImageDraw

SIZE = 64
# The sky's colour by the height y of a point on the sky box's face (-1 at the
# bottom edge, 1 at the top); the top face is all zenith, the bottom all ground haze.
ZENITH = (60, 120, 215)
HORIZON = (185, 212, 240)
HAZE = (150, 165, 150)
SKY_SIDES = ("front", "back", "left", "right")


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def sky_colour(y):
    return mix(HORIZON, ZENITH, y) if y >= 0.0 else mix(HORIZON, HAZE, -y)


def grass(rng):
    image = Image.new("RGB", (SIZE, SIZE), (70, 135, 50))
    draw = ImageDraw.Draw(image)
    for _ in range(220):
        x, y = rng.randrange(SIZE), rng.randrange(SIZE)
        shade = rng.choice(((55, 115, 40), (90, 160, 60), (80, 150, 45)))
        draw.line([(x, y), (x + rng.randrange(-1, 2), y - rng.randrange(2, 5))], fill=shade)
    return image


def brick(rng):
    image = Image.new("RGB", (SIZE, SIZE), (200, 192, 178))  # mortar
    draw = ImageDraw.Draw(image)
    for row in range(8):
        shift = 0 if row % 2 == 0 else 8
        for column in range(-1, 4):
            x = column * 16 + shift
            red = 160 + rng.randrange(-12, 13)
            draw.rectangle([x + 1, row * 8 + 1, x + 15, row * 8 + 7], fill=(red, 68 + rng.randrange(-6, 7), 48))
    return image


def roof(rng):
    image = Image.new("RGB", (SIZE, SIZE), (120, 48, 40))
    draw = ImageDraw.Draw(image)
    for row in range(8):
        draw.line([(0, row * 8 + 7), (SIZE - 1, row * 8 + 7)], fill=(80, 30, 28))
        shift = 0 if row % 2 == 0 else 4
        for x in range(shift, SIZE, 8):
            draw.line([(x, row * 8), (x, row * 8 + 6)], fill=(95, 38, 32))
    return image


def fur(rng):
    image = Image.new("RGB", (SIZE, SIZE), (205, 135, 65))
    draw = ImageDraw.Draw(image)
    for stripe in range(0, SIZE, 8):
        draw.rectangle([stripe, 0, stripe + 2, SIZE - 1], fill=(160, 95, 45))
    for _ in range(120):
        x, y = rng.randrange(SIZE), rng.randrange(SIZE)
        draw.point((x, y), fill=(225, 160, 90))
    return image


def sky_side():
    """A side face: row 0 (the image's top) is the face's top edge, y = 1."""
    image = Image.new("RGB", (SIZE, SIZE))
    for row in range(SIZE):
        y = 1.0 - 2.0 * (row + 0.5) / SIZE
        ImageDraw.Draw(image).line([(0, row), (SIZE - 1, row)], fill=sky_colour(y))
    return image


def butterfly():
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    wing, spot = (215, 55, 195, 255), (250, 215, 60, 255)
    draw.ellipse([4, 6, 31, 36], fill=wing)      # upper left
    draw.ellipse([32, 6, 59, 36], fill=wing)     # upper right
    draw.ellipse([10, 32, 31, 56], fill=wing)    # lower left
    draw.ellipse([32, 32, 53, 56], fill=wing)    # lower right
    draw.ellipse([12, 14, 20, 22], fill=spot)
    draw.ellipse([43, 14, 51, 22], fill=spot)
    draw.ellipse([29, 10, 34, 54], fill=(45, 30, 35, 255))  # body
    return image


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(58)
    pictures = {"grass": grass(rng), "brick": brick(rng), "roof": roof(rng), "fur": fur(rng), "butterfly": butterfly()}
    for side in SKY_SIDES:
        pictures["sky_" + side] = sky_side()
    pictures["sky_up"] = Image.new("RGB", (SIZE, SIZE), ZENITH)
    pictures["sky_down"] = Image.new("RGB", (SIZE, SIZE), HAZE)
    for name, image in pictures.items():
        image.save(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main(sys.argv[1])
