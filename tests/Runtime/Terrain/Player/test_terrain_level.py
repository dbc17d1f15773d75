#!/usr/bin/env python3
"""The terrain level in norva-player headless on both OpenGL ES devices,
against a ray cast of the same samples in numpy: at pixels 2 or more from a
predicted edge (the silhouette, the tiles' seam) the screenshot shows sky
where the ray misses and ground where it hits, the ground in the layer blend's
colour times (ambient + sun x N.L) within 3 (the device's ambient: half the
level's, as for every lit builtin shader), N interpolated over the drawn
triangle from the heightmap's own sample normals; no sky pixel lies inside
the silhouette. The script's ball rests within 0.05 of the surface and the
terrain's SampleHeight under it equals numpy's within 1e-3.

Usage: test_terrain_level.py PLAYER DATA SCRATCH
"""
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
import terrain_level as level  # noqa: E402
from player_run import fail, screenshot_run  # noqa: E402

WIDTH, HEIGHT = 160, 120
FRAMES = 260
COLOUR_TOLERANCE = 3
HEIGHT_TOLERANCE = 1e-3
REST_TOLERANCE = 0.05
BALL_RADIUS = 0.5


def from_bits(text):
    return struct.unpack("<f", struct.pack("<I", int(text, 16)))[0]


class Surface:
    """The drawn surface: the samples' triangles, the diagonal from (x, z) to (x + 1, z + 1)."""

    def __init__(self):
        self.h = level.world_heights().astype(np.float64) / level.MAX_HEIGHT * level.HEIGHT
        self.normals = self.sample_normals()

    def sample_normals(self):
        """The heightmap's normal of every sample (a Sobel slope, clamped at the level's border)."""
        p = np.pad(self.h, 1, mode="edge")
        def at(dz, dx):
            return p[1 + dz:1 + dz + self.h.shape[0], 1 + dx:1 + dx + self.h.shape[1]]
        d_x = (at(-1, 1) + 2 * at(0, 1) + at(1, 1) - at(-1, -1) - 2 * at(0, -1) - at(1, -1)) / level.STEP
        d_z = (at(1, -1) + 2 * at(1, 0) + at(1, 1) - at(-1, -1) - 2 * at(-1, 0) - at(-1, 1)) / level.STEP
        length = np.sqrt(d_x ** 2 + 64.0 + d_z ** 2)
        return np.stack([-d_x / length, 8.0 / length, -d_z / length], axis=-1)

    def inside(self, x, z):
        return (x >= 0) & (x <= 2 * level.TILE) & (z >= 0) & (z <= level.TILE)

    def corners(self, x, z):
        fx = np.clip(x / level.STEP, 0, self.h.shape[1] - 1.000001)
        fz = np.clip(z / level.STEP, 0, self.h.shape[0] - 1.000001)
        x0, z0 = np.floor(fx).astype(int), np.floor(fz).astype(int)
        return x0, z0, fx - x0, fz - z0

    def weights(self, tx, tz):
        """Barycentric weights of the corners (00, 10, 01, 11) on the cell's triangle."""
        upper = tx > tz
        w00 = np.where(upper, 1 - tx, 1 - tz)
        w10 = np.where(upper, tx - tz, 0.0)
        w01 = np.where(upper, 0.0, tz - tx)
        w11 = np.where(upper, tz, tx)
        return w00, w10, w01, w11

    def blend(self, values, x, z):
        x0, z0, tx, tz = self.corners(x, z)
        w00, w10, w01, w11 = self.weights(tx, tz)
        def v(dz, dx):
            return values[z0 + dz, x0 + dx]
        if values.ndim == 3:
            w00, w10, w01, w11 = (w[..., None] for w in (w00, w10, w01, w11))
        return w00 * v(0, 0) + w10 * v(0, 1) + w01 * v(1, 0) + w11 * v(1, 1)

    def height(self, x, z):
        return self.blend(self.h, x, z)

    def normal(self, x, z):
        n = self.blend(self.normals, x, z)
        return n / np.linalg.norm(n, axis=-1, keepdims=True)


def camera_rays():
    """Each pixel's ray direction in the world, rows from the top."""
    tan_half = math.tan(math.radians(level.FOV / 2.0))
    aspect = WIDTH / HEIGHT
    px, py = np.meshgrid(np.arange(WIDTH) + 0.5, np.arange(HEIGHT) + 0.5)
    nx = px / WIDTH * 2.0 - 1.0
    ny = 1.0 - py / HEIGHT * 2.0
    d = np.stack([nx * tan_half * aspect, ny * tan_half, np.ones_like(nx)], axis=-1)
    pitch = math.radians(level.CAMERA_PITCH)
    # A turn about x by the pitch: +z goes down.
    y = d[..., 1] * math.cos(pitch) - d[..., 2] * math.sin(pitch)
    z = d[..., 1] * math.sin(pitch) + d[..., 2] * math.cos(pitch)
    d = np.stack([d[..., 0], y, z], axis=-1)
    return d / np.linalg.norm(d, axis=-1, keepdims=True)


def ray_cast(surface, rays, far=600.0, step=0.25):
    """The first hit of each ray on the surface from above (distance, or inf for a miss)."""
    origin = np.array(level.CAMERA)
    shape = rays.shape[:2]
    hit = np.full(shape, np.inf)
    previous = np.zeros(shape)
    # Only a ray that comes down through the surface hits: the tiles have no
    # sides, so one that passes under an edge goes on to the sky.
    was_above = np.zeros(shape, dtype=bool)
    t = 0.3
    while t < far:
        p = origin + rays * t
        inside = surface.inside(p[..., 0], p[..., 2])
        under = p[..., 1] <= surface.height(p[..., 0], p[..., 2])
        below = inside & under & was_above & np.isinf(hit)
        was_above = inside & ~under
        if np.any(below):
            lo, hi = previous[below], np.full(np.count_nonzero(below), t)
            d = rays[below]
            for _ in range(30):
                mid = 0.5 * (lo + hi)
                q = origin + d * mid[:, None]
                under = (q[:, 1] <= surface.height(q[:, 0], q[:, 2])) & surface.inside(q[:, 0], q[:, 2])
                hi = np.where(under, mid, hi)
                lo = np.where(under, lo, mid)
            hit[below] = hi
        previous[:] = t
        t += step
    return hit


def predicted_image(surface):
    rays = camera_rays()
    distance = ray_cast(surface, rays)
    ground = np.isfinite(distance)
    p = np.array(level.CAMERA) + rays * np.where(ground, distance, 0.0)[..., None]
    n = surface.normal(p[..., 0], p[..., 2])
    pitch = math.radians(level.SUN_PITCH)
    to_sun = np.array([0.0, math.sin(pitch), -math.cos(pitch)])
    # The device gets half the level's ambient colour, as every lit builtin shader does.
    light = 0.5 * level.AMBIENT + level.SUN * np.maximum(0.0, n @ to_sun)
    east = p[..., 0] >= level.TILE
    layers = np.array(level.LAYERS, dtype=np.float64) / 255.0
    albedo = {name: sum(w / 255.0 * layers[k] for k, w in enumerate(level.CONTROLS[name][:2])) for name in level.TILES}
    colour = np.where(east[..., None], albedo["East"], albedo["West"]) * light[..., None] * 255.0
    sky = np.array(level.SKY, dtype=np.float64)
    image = np.where(ground[..., None], colour, sky)
    # Edges: a pixel whose 5 x 5 neighbourhood crosses the silhouette, the seam
    # or a hill in front of another (a jump in distance).
    kind = np.where(ground, np.where(east, 2, 1), 0)
    near = np.where(ground, distance, 0.0)
    padded_kind = np.pad(kind, 2, mode="edge")
    padded_near = np.pad(near, 2, mode="edge")
    edge = np.zeros(kind.shape, dtype=bool)
    for dy in range(5):
        for dx in range(5):
            edge |= padded_kind[dy:dy + HEIGHT, dx:dx + WIDTH] != kind
            edge |= np.abs(padded_near[dy:dy + HEIGHT, dx:dx + WIDTH] - near) > 0.1 * near
    # The level's outer border is an edge too, also where it runs just outside the picture.
    margin = 2 * level.STEP
    edge |= ground & ((p[..., 0] < margin) | (p[..., 0] > 2 * level.TILE - margin) | (p[..., 2] < margin) |
                      (p[..., 2] > level.TILE - margin))
    return image, ground, edge


def check_image(rows, api, predicted):
    image = np.array([list(r) for r in rows], dtype=np.float64).reshape(HEIGHT, WIDTH, 3)
    expected, ground, edge = predicted
    difference = np.abs(image - expected).max(axis=-1)
    checked = ~edge
    bad = checked & (difference > COLOUR_TOLERANCE)
    if np.any(bad):
        y, x = np.argwhere(bad)[0]
        fail("OpenGL ES %d: %d of %d pixels off, first (%d, %d): %s, expected %s (%s)" %
             (api, np.count_nonzero(bad), np.count_nonzero(checked), x, y, image[y, x].tolist(),
              np.round(expected[y, x]).tolist(), "ground" if ground[y, x] else "sky"))
    # Inside the silhouette nothing is left of the background, edges included.
    sky = np.all(np.abs(image - np.array(level.SKY)) <= 1, axis=-1)
    holes = ground & sky
    if np.any(holes):
        y, x = np.argwhere(holes)[0]
        fail("OpenGL ES %d: %d background pixels inside the silhouette, first (%d, %d)" % (api, np.count_nonzero(holes), x, y))
    return np.count_nonzero(checked & ground), np.count_nonzero(checked & ~ground)


def check_ball(lines, surface):
    reports = [line.split() for line in lines if line.startswith("TerrainLevel: ball ")]
    if len(reports) != 1:
        fail("expected one ball report:\n" + "\n".join(lines))
    words = reports[0]
    x, y, z, ground = (from_bits(w) for w in (words[2], words[3], words[4], words[6]))
    if int(words[8]) != 2:
        fail("%s active terrains, expected 2" % words[8])
    expected = float(surface.height(np.array(x), np.array(z)))
    if abs(ground - expected) > HEIGHT_TOLERANCE:
        fail("SampleHeight at (%.3f, %.3f) is %.5f, numpy %.5f" % (x, z, ground, expected))
    # Resting: the sphere's lowest point on the surface (the normal's tilt
    # raises the centre by r / n.y - r at most, well inside the tolerance here).
    n = surface.normal(np.array(x), np.array(z))
    rest = expected + BALL_RADIUS / float(n[1])
    if abs(y - rest) > REST_TOLERANCE:
        fail("the ball rests at y %.4f, expected %.4f over ground %.4f" % (y, rest, expected))
    return x, y, z, ground


def main(player, data, scratch):
    surface = Surface()
    predicted = predicted_image(surface)
    for api in (2, 3):
        rows, lines = screenshot_run(player, data, os.path.join(scratch, "gles%d" % api), api, WIDTH, HEIGHT, frames=FRAMES)
        ground, sky = check_image(rows, api, predicted)
        x, y, z, height = check_ball(lines, surface)
        print("OpenGL ES %d: %d ground and %d sky pixels agree; ball at (%.3f, %.4f, %.3f) over ground %.4f" %
              (api, ground, sky, x, y, z, height))


if __name__ == "__main__":
    main(*sys.argv[1:4])
