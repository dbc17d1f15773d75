"""What the sample's screenshot must show, computed with numpy from the scene
description (samples/Sample/Sample.txt) and the pictures the build drew: the
camera's place at the frame's game time (its orbit script's fields), the
projections of the house wall, the lawn, the butterfly and the pet, the lit
colours of the textures' means, the sky's colour along the top rows and the
text's corner.

The player steps 30 frames a game second; a run of --frames N shows the frame
drawn at game time (N + 1) / 30 (the first frame is drawn at time 0, and the
run presents one frame past N).
"""
import math
import re
import shlex

import numpy
from PIL import Image

FRAME_SECONDS = 1.0 / 30.0


def fail(message):
    print("FAIL: " + message)
    raise SystemExit(1)


def frame_time(frames):
    return (frames + 1) * FRAME_SECONDS


# --- The scene description -------------------------------------------------

def parse_value(text):
    """A number, [a, b, ...] of numbers or words, {name = number, ...}, or the
    text itself (also for deeper structures, which no check reads)."""
    text = text.strip()
    if text.startswith("[") and "{" not in text:
        return [parse_value(v) for v in re.split(r"[,\s]+", text.strip("[]").strip()) if v]
    if text.startswith("{") and text.count("{") == 1:
        fields = {}
        for part in text.strip("{}").split(","):
            if "=" in part:
                name, value = part.split("=", 1)
                fields[name.strip()] = parse_value(value)
        return fields
    try:
        return float(text)
    except ValueError:
        return text.strip('"')


class Scene:
    """The description's statements: each with its words and its field lines."""

    def __init__(self, path):
        self.statements = []
        pending = None
        with open(path) as f:
            for raw in f:
                line = raw.split(" #")[0].rstrip() if not raw.lstrip().startswith("#") else ""
                if not line.strip():
                    continue
                if pending is not None:
                    pending[1] += " " + line.strip()
                    if pending[1].count("[") + pending[1].count("{") == pending[1].count("]") + pending[1].count("}"):
                        self.statements[-1]["fields"][pending[0]] = parse_value(pending[1])
                        pending = None
                    continue
                if not line[0].isspace():
                    self.statements.append({"words": shlex.split(line), "fields": {}})
                    continue
                name, value = line.strip().split("=", 1)
                name, value = name.strip().strip('"'), value.strip()
                if value.count("[") + value.count("{") != value.count("]") + value.count("}"):
                    pending = [name, value]
                else:
                    self.statements[-1]["fields"][name] = parse_value(value)

    def component(self, game_object, kind):
        """The fields of the game object's component of that class (or script class)."""
        current = None
        for s in self.statements:
            words = s["words"]
            if words[0] == "gameobject":
                current = words[1]
            elif words[0] == "component" and current == game_object:
                if words[1] == kind or (words[1] == "MonoBehaviour" and words[2] == "%s/%s" % (game_object, kind)):
                    return s["fields"]
            elif words[0] != "component":
                current = None
        fail("the description has no %s on %s" % (kind, game_object))

    def statement(self, keyword, name):
        for s in self.statements:
            if s["words"][:2] == [keyword, name]:
                return s
        fail("the description has no %s %s" % (keyword, name))

    def object_fields(self, kind, name=None):
        """The fields of "object KIND [NAME]"."""
        for s in self.statements:
            if s["words"][:2] == ["object", kind] and (name is None or s["words"][2:3] == [name]):
                return s["fields"]
        fail("the description has no %s %s" % (kind, name or ""))


def vector(value, default=(0.0, 0.0, 0.0)):
    return numpy.array(value if value is not None else default, dtype=float)


def rotate(q, v):
    """The quaternion (x, y, z, w) applied to v."""
    u, w = numpy.array(q[:3]), q[3]
    return 2.0 * numpy.dot(u, v) * u + (w * w - numpy.dot(u, u)) * v + 2.0 * w * numpy.cross(u, v)


def quaternion(fields, name="m_LocalRotation"):
    value = fields.get(name, {})
    if isinstance(value, list):
        return value
    return [value.get("x", 0.0), value.get("y", 0.0), value.get("z", 0.0), value.get("w", 1.0)]


# --- The camera at a frame ----------------------------------------------------

class View:
    """The camera of the description at game time t: its orbit (CameraOrbit's
    fields), looking at the orbit's centre with y up, and the projection of a
    world point to a pixel (column, row from the top) of a width x height frame."""

    def __init__(self, scene, t, width, height):
        camera = scene.component("Camera", "Camera")
        orbit = scene.component("Camera", "CameraOrbit")
        self.width, self.height = width, height
        self.tan_half = math.tan(math.radians(camera["field of view"]) * 0.5)
        centre = vector(orbit["centre"])
        angle = math.radians(orbit["startDegrees"] + orbit["degreesPerSecond"] * t)
        radius = orbit["radius"]
        self.position = centre + numpy.array([math.sin(angle) * radius, orbit["height"], -math.cos(angle) * radius])
        self.forward = (centre - self.position) / numpy.linalg.norm(centre - self.position)
        right = numpy.cross([0.0, 1.0, 0.0], self.forward)
        self.right = right / numpy.linalg.norm(right)
        self.up = numpy.cross(self.forward, self.right)

    def pixel(self, point):
        d = numpy.asarray(point, dtype=float) - self.position
        depth = numpy.dot(d, self.forward)
        aspect = self.width / self.height
        x = numpy.dot(d, self.right) / (depth * self.tan_half * aspect)
        y = numpy.dot(d, self.up) / (depth * self.tan_half)
        return (x + 1.0) * 0.5 * self.width, (1.0 - y) * 0.5 * self.height

    def ray(self, column, row):
        """The direction through the centre of a pixel."""
        x = ((column + 0.5) / self.width * 2.0 - 1.0) * self.tan_half * self.width / self.height
        y = (1.0 - (row + 0.5) / self.height * 2.0) * self.tan_half
        d = self.forward + x * self.right + y * self.up
        return d / numpy.linalg.norm(d)

    def pixels_per_unit(self, point):
        return self.height * 0.5 / (numpy.dot(numpy.asarray(point) - self.position, self.forward) * self.tan_half)


# --- Colours -------------------------------------------------------------------

def picture(art, name):
    return numpy.asarray(Image.open("%s/%s.png" % (art, name)).convert("RGBA"), dtype=float)


def mean_colour(art, name):
    return picture(art, name)[:, :, :3].reshape(-1, 3).mean(axis=0)


def lighting(scene, normal):
    """Ambient (the device takes half the scene's) plus the sun's diffuse term."""
    ambient = vector(scene.object_fields("RenderSettings")["m_AmbientLight"])[:3] * 0.5
    sun = scene.component("Sun", "Light")
    towards_sun = -rotate(quaternion(scene.component("Sun", "Transform")), numpy.array([0.0, 0.0, 1.0]))
    return ambient + vector(sun["m_Color"])[:3] * sun["m_Intensity"] * max(0.0, float(numpy.dot(normal, towards_sun)))


def sample(shot, points, view):
    """The screenshot's pixels at the projections of the world points."""
    out = []
    for p in points:
        x, y = view.pixel(p)
        if not (0 <= x < view.width and 0 <= y < view.height):
            fail("point %s projects outside the frame to (%.1f, %.1f)" % (p, x, y))
        out.append(shot[int(y), int(x), :3])
    return numpy.array(out, dtype=float)


def expect_colour(got, wanted, tolerance, what):
    if numpy.any(numpy.abs(got - wanted) > tolerance):
        fail("%s: %s, expected %s (tolerance %d)" % (what, numpy.round(got, 1), numpy.round(wanted, 1), tolerance))


def read_shot(path, width, height):
    shot = numpy.asarray(Image.open(path).convert("RGB"), dtype=float)
    if shot.shape[:2] != (height, width):
        fail("the screenshot is %dx%d, expected %dx%d" % (shot.shape[1], shot.shape[0], width, height))
    return shot


# --- The checks --------------------------------------------------------------

def check_sky_and_ground(shot, scene, art, view):
    """The top rows show the sky box's colour along each pixel's ray (the side
    faces darken from the horizon up, the top face is all zenith); the bottom
    rows the lawn's lit mean colour."""
    side = picture(art, "sky_front")[:, :, :3]
    column = side[:, side.shape[1] // 2]
    zenith = picture(art, "sky_up")[0, 0, :3]
    for row in range(0, 4):
        for x in range(0, view.width, max(1, view.width // 40)):
            d = view.ray(x, row)
            across = max(abs(d[0]), abs(d[2]))
            if abs(d[1]) >= across:
                wanted = zenith
            else:
                # Face height y (1 at the top edge) to the texel row, linearly between rows.
                v = (1.0 - d[1] / across) * 0.5 * len(column) - 0.5
                v = min(max(v, 0.0), len(column) - 1.0)
                low = int(v)
                high = min(low + 1, len(column) - 1)
                wanted = column[low] + (column[high] - column[low]) * (v - low)
            expect_colour(shot[row, x], wanted, 8, "sky at pixel (%d, %d)" % (x, row))
    grass = mean_colour(art, "grass") * lighting(scene, numpy.array([0.0, 1.0, 0.0]))
    bottom = shot[view.height - 4:, :, :].reshape(-1, 3)
    expect_colour(bottom.mean(axis=0), grass, 12, "mean of the bottom rows")
    if numpy.mean(bottom[:, 1] > bottom[:, 0]) < 0.95:
        fail("the bottom rows are not the lawn's green")


def check_wall_and_lawn(shot, scene, art, view, t):
    """The house wall that faces the camera and the lawn before the house, each
    sampled over whole periods of its texture around its projected centre: their
    means are the texture's mean, lit as the face's normal takes the sun."""
    house = vector(scene.component("House", "Transform")["m_LocalPosition"])
    walls = scene.component("HouseWalls", "Transform")
    centre = house + vector(walls["m_LocalPosition"])
    size = vector(walls["m_LocalScale"])
    faces = [numpy.array(n) for n in ((1.0, 0, 0), (-1.0, 0, 0), (0, 0, 1.0), (0, 0, -1.0))]
    normal = max(faces, key=lambda n: numpy.dot(n, view.position - centre))
    across = numpy.array([abs(normal[2]), 0.0, abs(normal[0])])
    face_centre = centre + normal * numpy.dot(numpy.abs(normal), size) * 0.5
    x, y = view.pixel(face_centre)
    if not (0 <= x < view.width and 0 <= y < view.height):
        fail("the house wall's centre projects outside the frame")
    # The brick pattern repeats every quarter of the picture across and up; the
    # wall's material repeats the picture twice across the wall, once up.
    width = numpy.dot(across, size)
    period_across, period_up = width / 2.0 / 4.0, size[1] / 4.0
    points = [face_centre + normal * 0.01 + across * (a - 0.5) * 4 * period_across + numpy.array([0, (b - 0.5) * 2 * period_up, 0])
              for a in numpy.linspace(0.0, 1.0, 41)[:-1] + 1.0 / 80 for b in numpy.linspace(0.0, 1.0, 33)[:-1] + 1.0 / 64]
    got = sample(shot, points, view).mean(axis=0)
    expect_colour(got, mean_colour(art, "brick") * lighting(scene, normal), 10, "house wall mean at (%d, %d)" % (x, y))

    # The lawn before the garden's middle (the orbit's centre on the ground), a
    # third of the way to the camera: a tile of the grass square (the plane is
    # 10 units, times the description's scale, with the material's eight tiles
    # across), which the pet must not stand on.
    ground = scene.component("Ground", "Transform")
    tile = 10.0 * ground["m_LocalScale"][0] / 8.0
    middle = vector(scene.component("Camera", "CameraOrbit")["centre"])
    lawn_centre = (middle + (view.position - middle) / 3.0) * numpy.array([1.0, 0.0, 1.0])
    if numpy.max(numpy.abs(pet_place(scene, t) - lawn_centre)) < tile * 0.5 + 1.0:
        fail("the pet walks on the lawn's sampled tile at time %.2f" % t)
    points = [lawn_centre + numpy.array([(a - 0.5) * tile, 0.0, (b - 0.5) * tile])
              for a in numpy.linspace(0.0, 1.0, 41)[:-1] + 1.0 / 80 for b in numpy.linspace(0.0, 1.0, 41)[:-1] + 1.0 / 80]
    got = sample(shot, points, view).mean(axis=0)
    x, y = view.pixel(lawn_centre)
    expect_colour(got, mean_colour(art, "grass") * lighting(scene, numpy.array([0.0, 1.0, 0.0])), 10,
                  "lawn mean at (%d, %d)" % (x, y))


def check_text(shot, scene, view):
    """Text-coloured pixels in the top left corner, their box where the GUI text
    stands (its transform's screen position, anchored at its top left), two lines
    high."""
    status = scene.component("Status", "Transform")["m_LocalPosition"]
    packed = int(scene.component("Status", "GUIText")["m_Color"]["rgba"])
    colour = numpy.array([(packed >> s) & 255 for s in (0, 8, 16)], dtype=float)
    font = scene.statement("font", "DejaVu Sans")["words"]
    size = float(font[font.index("size") + 1])
    left, top = status[0] * view.width, (1.0 - status[1]) * view.height
    corner = shot[:view.height // 4, :view.width, :]
    mask = numpy.all(numpy.abs(corner - colour) < 40, axis=2)
    rows, columns = numpy.nonzero(mask)
    if len(rows) < 100:
        fail("only %d text-coloured pixels in the top left corner" % len(rows))
    box = (columns.min(), rows.min(), columns.max(), rows.max())
    if not (left - 1 <= box[0] <= left + size * 0.5 and top - 1 <= box[1] <= top + size and box[3] >= top + size * 1.5 and
            box[3] <= top + size * 3 and box[2] < view.width):
        fail("the text's box %s does not start at (%.0f, %.0f) or is not two lines of %g pixels" % (box, left, top, size))
    return box


def check_butterfly(shot, scene, art, view):
    """The sprite's opaque texels (a wing, its spot) where they project, turned to
    the camera; a transparent corner texel shows what is behind."""
    transform = scene.component("Butterfly", "Transform")
    position = vector(transform["m_LocalPosition"])
    scale = transform["m_LocalScale"][0]
    words = scene.statement("sprite", "ButterflySprite")["words"]
    units = float(words[words.index("pixelsperunit") + 1])
    texels = picture(art, "butterfly")
    height = texels.shape[0]

    def at(column, row):
        # Texel (column, row from the top) in the camera's plane, the pivot at the centre.
        offset = ((column + 0.5) - texels.shape[1] / 2.0) / units * scale, (height / 2.0 - (row + 0.5)) / units * scale
        return position + view.right * offset[0] + view.up * offset[1]
    for column, row, what in ((10, 26, "wing"), (50, 26, "wing"), (16, 18, "spot")):
        wanted = texels[row, column, :3]
        got = sample(shot, [at(column, row)], view)[0]
        expect_colour(got, wanted, 12, "butterfly %s texel (%d, %d)" % (what, column, row))
    corner = sample(shot, [at(1, 1)], view)[0]
    if numpy.all(numpy.abs(corner - texels[26, 10, :3]) < 40):
        fail("the butterfly's transparent corner shows the wing colour")


def pet_place(scene, t):
    """The pet's feet at game time t: from the gardener's spot round PetWalk's circle."""
    walk = scene.component("Pet", "PetWalk")
    centre, radius = vector(walk["centre"]), walk["radius"]
    spot = vector(scene.component("Garden", "Gardener")["spot"])
    start = math.atan2(spot[2] - centre[2], spot[0] - centre[0])
    angle = start + math.radians(walk["degreesPerSecond"]) * t
    return centre + radius * numpy.array([math.cos(angle), 0.0, math.sin(angle)])


def fur_pixels(shot, view, point, half):
    """Fur-coloured pixels (orange-brown: green about two thirds of red, little
    blue) in the square of half a side half around the point's projection."""
    x, y = view.pixel(point)
    box = shot[max(0, int(y - half)):int(y + half), max(0, int(x - half)):int(x + half), :]
    r, g, b = box[:, :, 0], box[:, :, 1], box[:, :, 2]
    return int(numpy.count_nonzero((r > 60) & (g > 0.5 * r) & (g < 0.8 * r) & (b < 0.45 * r)))


def check_pet_moves(shot_a, frames_a, shot_b, frames_b, scene, width, height):
    """The pet's fur where its walk puts it in both frames, and gone from its
    first place in the second."""
    scale = scene.component("Pet", "Transform")["m_LocalScale"][0]
    ta, tb = frame_time(frames_a), frame_time(frames_b)
    view_a, view_b = View(scene, ta, width, height), View(scene, tb, width, height)
    # The body's middle, 0.9 pet units up (PetBody's boxes, 1.25 times).
    body = numpy.array([0.0, 0.9 * 1.25 * scale, 0.0])
    a, b = pet_place(scene, ta) + body, pet_place(scene, tb) + body
    half = 0.3 * view_a.pixels_per_unit(a)
    moved = numpy.hypot(*numpy.subtract(view_b.pixel(b), view_b.pixel(a)))
    if moved < 3 * half:
        fail("the pet's walk moves it only %.1f pixels" % moved)
    for shot, view, point, frame in ((shot_a, view_a, a, frames_a), (shot_b, view_b, b, frames_b)):
        if fur_pixels(shot, view, point, half) < half * half:
            fail("no pet at (%.0f, %.0f) in frame %d" % (*view.pixel(point), frame))
    if fur_pixels(shot_b, view_b, a, half) > half * half * 0.1:
        fail("the pet is still at its frame-%d place in frame %d" % (frames_a, frames_b))
