"""An independent reader of the stored Avatar (class 90), written from the
format's field table: the name, the constant's block size, the avatar
constant (skeletons with nodes, IDs and axes, poses, the human with its hands,
handles, volumes, fixed bone arrays and tuning, the node maps and the
root-motion chain) and the path table. ObjectBytes reads the bytes."""

AVATAR = 90


def floats(r, count):
    return [r.f32() for _ in range(count)]


def vector(r, read_one):
    return [read_one(r) for _ in range(r.i32())]


def static(r, capacity, read_one):
    count = r.i32()
    values = [read_one(r) for _ in range(count)]
    assert count == capacity, "a fixed array is written at its capacity"
    return values


def read_axes(r):
    return {"pre": floats(r, 4), "post": floats(r, 4), "sgn": floats(r, 4), "min": floats(r, 4), "max": floats(r, 4),
            "length": r.f32(), "type": r.u32()}


def read_skeleton(r):
    nodes = vector(r, lambda r: (r.i32(), r.i32()))
    ids = vector(r, lambda r: r.u32())
    axes = vector(r, read_axes)
    return {"parents": [n[0] for n in nodes], "axes_ids": [n[1] for n in nodes], "ids": ids, "axes": axes}


def read_xform(r):
    return {"t": floats(r, 4), "q": floats(r, 4), "s": floats(r, 4)}


def read_pose(r):
    return vector(r, read_xform)


def read_hand(r):
    return static(r, 15, lambda r: r.i32())


def read_collider(r):
    return {"x": read_xform(r), "type": r.u32(), "motion": [r.u32(), r.u32(), r.u32()], "limits": floats(r, 4)}


def read_human(r):
    human = {"root": read_xform(r), "skeleton": read_skeleton(r), "pose": read_pose(r), "left_hand": read_hand(r),
             "right_hand": read_hand(r),
             "handles": vector(r, lambda r: {"x": read_xform(r), "parent": r.u32(), "id": r.u32()}),
             "colliders": vector(r, read_collider), "bone_index": static(r, 24, lambda r: r.i32()),
             "bone_mass": static(r, 24, lambda r: r.f32()), "collider_index": static(r, 24, lambda r: r.i32()),
             "scale": r.f32()}
    for name in ("arm_twist", "forearm_twist", "upper_leg_twist", "leg_twist", "arm_stretch", "leg_stretch",
                 "feet_spacing"):
        human[name] = r.f32()
    human["has_left_hand"] = r.u8()
    human["has_right_hand"] = r.u8()
    r.align()
    return human


def read_constant(r):
    constant = {"skeleton": read_skeleton(r), "pose": read_pose(r), "default_pose": read_pose(r),
                "name_ids": vector(r, lambda r: r.u32()), "human": read_human(r),
                "human_index": vector(r, lambda r: r.i32()), "human_reverse_index": vector(r, lambda r: r.i32()),
                "root_motion_index": r.i32(), "root_motion_x": read_xform(r), "root_motion_skeleton": read_skeleton(r),
                "root_motion_pose": read_pose(r), "root_motion_index_array": vector(r, lambda r: r.i32())}
    r.align()
    return constant


def read_avatar(r):
    avatar = {"name": r.string(), "size": r.u32(), "constant": read_constant(r)}
    avatar["tos"] = [(r.u32(), r.string()) for _ in range(r.i32())]
    return avatar
