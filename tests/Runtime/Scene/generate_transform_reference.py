#!/usr/bin/python3
"""Writes data/TransformReference.txt: random transform hierarchies up to six
levels deep with their world values computed independently in double precision.

Local values are rounded to float32 first, so the reference and the engine start
from the same numbers. Run once; the output is checked in:
    /usr/bin/python3 generate_transform_reference.py > data/TransformReference.txt
(Debian's python3 with python3-numpy.)
"""
import numpy as np

SEED = 20240611
HIERARCHIES = 10
NODES_PER_HIERARCHY = 36
LEVELS = 6
PROBE_POINT = np.array([0.3, -0.2, 0.5])

rng = np.random.default_rng(SEED)
f32 = np.float32


def quat_to_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)],
    ])


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([
        aw * bx + ax * bw + ay * bz - az * by,
        aw * by + ay * bw + az * bx - ax * bz,
        aw * bz + az * bw + ax * by - ay * bx,
        aw * bw - ax * bx - ay * by - az * bz,
    ])


def conj(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def random_rotation():
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    return q.astype(f32).astype(np.float64)


def random_scale():
    kind = rng.random()
    if kind < 0.2:
        s = np.ones(3)
    elif kind < 0.45:
        s = np.full(3, rng.uniform(0.8, 1.25))
        if abs(s[0] - 1) < 1e-3:
            s[:] = 1.1
    elif kind < 0.8:
        s = rng.uniform(0.8, 1.25, size=3)
    else:
        s = rng.uniform(0.8, 1.25, size=3) * rng.choice([-1.0, 1.0], size=3)
        if np.all(s > 0):
            s[rng.integers(3)] *= -1
    return s.astype(f32).astype(np.float64)


def make_hierarchy():
    parents, levels = [], []
    # One chain reaches the sixth level; the rest hang anywhere above it.
    for i in range(NODES_PER_HIERARCHY):
        if i == 0:
            parent = -1
        elif i < LEVELS:
            parent = i - 1
        else:
            candidates = [j for j in range(i) if levels[j] < LEVELS - 1]
            parent = int(rng.choice(candidates))
        parents.append(parent)
        levels.append(0 if parent < 0 else levels[parent] + 1)
    position = [rng.uniform(-1.0, 1.0, size=3).astype(f32).astype(np.float64) for _ in parents]
    rotation = [random_rotation() for _ in parents]
    scale = [random_scale() for _ in parents]
    return parents, position, rotation, scale


def trs(p, q, s):
    m = np.identity(4)
    m[:3, :3] = quat_to_matrix(q) @ np.diag(s)
    m[:3, 3] = p
    return m


def world_to_local_level(p, q, s):
    m = np.identity(4)
    r_inv = quat_to_matrix(conj(q))
    m[:3, :3] = r_inv
    m[:3, 3] = -r_inv @ p
    return np.diag([1 / s[0], 1 / s[1], 1 / s[2], 1.0]) @ m


def scale_type(s):
    """1 uniform, 2 non-uniform, 4 (with 2) an odd number of mirrored axes; 1e-4 tolerance in float32."""
    x, y, z = (f32(v) for v in s)
    eps = f32(1e-4)
    if not abs(x - y) < eps or not abs(y - z) < eps:
        return 6 if x * y * z < 0 else 2
    if abs(x - f32(1)) < eps:
        return 0
    return 6 if x < 0 else 1


def transform_type(level_types):
    """Bits 1 and 2 OR-ed over the levels, bit 4 XOR-ed, bit 1 dropped beside bit 2."""
    combined, mirrored = 0, 0
    for t in level_types:
        combined |= t & 3
        mirrored ^= t & 4
    if combined & 2:
        combined &= ~1
    return combined | mirrored


def fmt(values, digits):
    return " ".join(("%." + str(digits) + "g") % v for v in values)


def main():
    print("# Random transform hierarchies and their world values (generate_transform_reference.py).")
    print("# node: index parent transform-type | local position(3) rotation(4) scale(3) | world position(3) rotation(4)")
    print("#   lossy scale(3) | local-to-world(16, column-major) | world-to-local(16) | point(3) inverse point(3)")
    print("probe " + fmt(PROBE_POINT, 9))
    for h in range(HIERARCHIES):
        parents, position, rotation, scale = make_hierarchy()
        print("hierarchy %d %d" % (h, len(parents)))
        world_pos, world_rot, world_rs, l2w, w2l, chains = [], [], [], [], [], []
        for i, parent in enumerate(parents):
            p, q, s = position[i], rotation[i], scale[i]
            local_rs = quat_to_matrix(q) @ np.diag(s)
            chains.append(([] if parent < 0 else chains[parent]) + [scale_type(s)])
            if parent < 0:
                world_pos.append(p)
                world_rot.append(q)
                world_rs.append(local_rs)
                l2w.append(trs(p, q, s))
                w2l.append(world_to_local_level(p, q, s))
            else:
                world_pos.append(world_pos[parent] + world_rs[parent] @ p)
                world_rot.append(quat_mul(world_rot[parent], q))
                world_rs.append(world_rs[parent] @ local_rs)
                l2w.append(l2w[parent] @ trs(p, q, s))
                w2l.append(world_to_local_level(p, q, s) @ w2l[parent])
            lossy = np.diag(quat_to_matrix(conj(world_rot[i])) @ world_rs[i])
            point = (l2w[i] @ np.append(PROBE_POINT, 1.0))[:3]
            inverse_point = (w2l[i] @ np.append(PROBE_POINT, 1.0))[:3]
            fields = [
                "node %d %d %d" % (i, parent, transform_type(chains[i])),
                fmt(np.concatenate([p, q, s]), 9),
                fmt(np.concatenate([world_pos[i], world_rot[i], lossy]), 17),
                fmt(l2w[i].flatten(order="F"), 17),
                fmt(w2l[i].flatten(order="F"), 17),
                fmt(np.concatenate([point, inverse_point]), 17),
            ]
            print(" | ".join(fields))


if __name__ == "__main__":
    main()
