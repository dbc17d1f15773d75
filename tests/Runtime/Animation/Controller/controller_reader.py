"""An independent reader of the stored AnimatorController (class 91) and
AnimatorOverrideController (class 221), written from the format's field
table: the name, the constant's block size, the controller constant (layers,
state machines with states, transitions, conditions and blend trees, the
parameters and their default values), the table of strings and the clips;
the override's wrapped controller and clip pairs. ObjectBytes reads the bytes."""

ANIMATOR_CONTROLLER = 91
ANIMATOR_OVERRIDE_CONTROLLER = 221


def vector(r, read_one):
    return [read_one(r) for _ in range(r.i32())]


def floats(r, count):
    return [r.f32() for _ in range(count)]


def bools(r, count):
    values = [r.u8() for _ in range(count)]
    assert all(v in (0, 1) for v in values), "a bool is 0 or 1"
    return [v == 1 for v in values]


def read_condition(r):
    return {"mode": r.u32(), "event": r.u32(), "threshold": r.f32(), "exit_time": r.f32()}


def read_transition(r):
    t = {"conditions": vector(r, read_condition), "destination": r.u32(), "id": r.u32(), "user_id": r.u32(),
         "duration": r.f32(), "offset": r.f32()}
    t["atomic"], t["to_self"] = bools(r, 2)
    r.align()
    return t


def read_node(r):
    node = {"type": r.u32(), "event": r.u32(), "event_y": r.u32(), "children": vector(r, lambda r: r.u32())}
    node["thresholds"] = vector(r, lambda r: r.f32())
    node["positions"] = vector(r, lambda r: floats(r, 2))
    node["magnitudes"] = vector(r, lambda r: r.f32())
    node["pair_vectors"] = vector(r, lambda r: floats(r, 2))
    node["pair_mag_inv"] = vector(r, lambda r: r.f32())
    node["neighbours"] = vector(r, lambda r: vector(r, lambda r: r.u32()))
    node.update({"clip_id": r.u32(), "clip_index": r.u32(), "duration": r.f32(), "cycle_offset": r.f32()})
    node["mirror"], = bools(r, 1)
    r.align()
    return node


def read_state(r):
    s = {"transitions": vector(r, read_transition), "tree_index": vector(r, lambda r: r.i32()),
         "leaf_info": vector(r, lambda r: {"ids": vector(r, lambda r: r.u32()), "offset": r.u32()}),
         "trees": vector(r, lambda r: vector(r, read_node)), "name_id": r.u32(), "path_id": r.u32(),
         "tag_id": r.u32(), "speed": r.f32(), "cycle_offset": r.f32()}
    s["ik_on_feet"], s["loop"], s["mirror"] = bools(r, 3)
    r.align()
    return s


def read_machine(r):
    return {"states": vector(r, read_state), "any_state": vector(r, read_transition), "default_state": r.u32(),
            "motion_sets": r.u32()}


def read_layer(r):
    layer = {"machine": r.u32(), "motion_set": r.u32(), "body_mask": (r.u32(), r.u32()),
             "skeleton_mask": vector(r, lambda r: (r.u32(), r.f32())), "binding": r.u32(), "blending": r.i32(),
             "weight": r.f32()}
    layer["ik_pass"], layer["synced_timing"] = bools(r, 2)
    r.align()
    return layer


def read_values(r):
    count = r.i32()
    values = {"bool": bools(r, count)}
    r.align()
    values["int"] = vector(r, lambda r: r.i32())
    values["float"] = vector(r, lambda r: r.f32())
    for kind in ("position", "quaternion", "scale"):
        values[kind] = vector(r, lambda r: floats(r, 4))
    return values


def read_controller(r):
    c = {"name": r.string(), "size": r.u32()}
    c["layers"] = vector(r, read_layer)
    c["machines"] = vector(r, read_machine)
    c["parameters"] = vector(r, lambda r: {"id": r.u32(), "type_id": r.u32(), "type": r.u32(), "index": r.u32()})
    c["defaults"] = read_values(r)
    c["tos"] = vector(r, lambda r: (r.u32(), r.string()))
    c["clips"] = vector(r, lambda r: r.pptr())
    r.align()
    return c


def read_override(r):
    return {"name": r.string(), "controller": r.pptr(), "clips": vector(r, lambda r: (r.pptr(), r.pptr()))}
