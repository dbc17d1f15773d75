"""An independent reader of the stored AnimationClip (class 74) and Animation
(class 111), written from the format's description: every field in stream
order, curve records with their key widths, compressed rotation records with
their packed bit vectors decoded, the muscle clip constant with its fixed
arrays and its Kinemo curves (streamed frames decoded into keys, dense frames,
constants, each curve's start and stop value), generic bindings, and the
events. ObjectBytes reads the bytes."""

import struct

CLIP, ANIMATION = 74, 111


def floats(r, count):
    return [r.f32() for _ in range(count)]


def read_curve(r, width):
    """An AnimationCurve: keys of time and value, in and out slopes of `width` floats."""
    keys = []
    for _ in range(r.i32()):
        keys.append({"time": r.f32(), "value": floats(r, width), "in": floats(r, width), "out": floats(r, width)})
    return {"keys": keys, "pre": r.i32(), "post": r.i32()}


def read_bytes_vector(r):
    count = r.i32()
    data = bytes(r.u8() for _ in range(count))
    r.align()
    return data


def bits(data, first, count):
    value = 0
    for i in range(count):
        k = first + i
        value |= ((data[k // 8] >> (k % 8)) & 1) << i
    return value


def decode_ints(items, data, bit_size):
    if bit_size > 32 or len(data) < (items * bit_size + 7) // 8:
        raise ValueError("packed integers do not fit their data")
    return [bits(data, i * bit_size, bit_size) for i in range(items)]


def decode_floats(items, data, bit_size, value_range, start):
    scale = 1.0 / value_range if value_range != 0 else float("inf")
    top = float((1 << bit_size) - 1)
    out = []
    for i in range(items):
        q = bits(data, i * bit_size, bit_size)
        out.append(start if bit_size == 0 or value_range == 0 else q / (scale * top) + start)
    return out


def decode_quaternions(items, data):
    if len(data) < 4 * items:
        raise ValueError("packed quaternions do not fit their data")
    out = []
    pos = 0
    for _ in range(items):
        header = bits(data, pos, 3)
        pos += 3
        left_out = header & 3
        q = [0.0] * 4
        total = 0.0
        for k in range(4):
            if k == left_out:
                continue
            width = 9 if k == (left_out + 1) % 4 else 10
            stored = bits(data, pos, width)
            pos += width
            q[k] = stored / (((1 << width) - 1) * 0.5) - 1.0
            total += q[k] * q[k]
        q[left_out] = max(1.0 - total, 0.0) ** 0.5 * (-1.0 if header & 4 else 1.0)
        out.append(q)
    return out


def read_compressed_rotation(r):
    path = r.string()
    r.align()
    times = {"items": r.u32(), "data": read_bytes_vector(r), "bit_size": r.u8()}
    r.align()
    values = {"items": r.u32(), "data": read_bytes_vector(r)}
    r.align()
    slopes = {"items": r.u32(), "range": r.f32(), "start": r.f32(), "data": read_bytes_vector(r), "bit_size": r.u8()}
    r.align()
    record = {"path": path, "pre": r.i32(), "post": r.i32()}
    n = times["items"]
    steps = decode_ints(n, times["data"], times["bit_size"])
    if values["items"] != n or slopes["items"] not in (4 * n, 8 * n):
        raise ValueError("compressed counts disagree")
    quats = decode_quaternions(n, values["data"])
    slope_values = decode_floats(slopes["items"], slopes["data"], slopes["bit_size"], slopes["range"], slopes["start"])
    keys, total = [], 0
    for i in range(n):
        total = (total + steps[i]) & 0xFFFFFFFF
        tangent_in = slope_values[4 * i:4 * i + 4]
        tangent_out = slope_values[4 * (n + i):4 * (n + i) + 4] if slopes["items"] == 8 * n else tangent_in
        keys.append({"time": total * 0.01, "value": quats[i], "in": tangent_in, "out": tangent_out})
    record["curve"] = {"keys": keys, "pre": record["pre"], "post": record["post"]}
    return record


def read_property_curve(r, reference_keys):
    if reference_keys:
        curve = [{"time": r.f32(), "value": r.pptr()} for _ in range(r.i32())]
    else:
        curve = read_curve(r, 1)
    record = {"curve": curve, "attribute": r.string()}
    record["path"] = r.string()
    record["class_id"] = r.i32()
    record["script"] = r.pptr()
    return record


def read_xform(r):
    return floats(r, 12)


def read_static(r, capacity, read_one):
    count = r.i32()
    return [read_one(r) for _ in range(count)][:capacity]


def read_hand(r):
    return {"grab": read_xform(r), "dof": read_static(r, 20, lambda r: r.f32()), "values": floats(r, 4)}


def decode_streamed(words):
    """The streamed part's frames: (time, [(curve, a, b, c, d), ...]), the end frame last."""
    frames, pos = [], 0
    as_float = lambda w: struct.unpack("<f", struct.pack("<I", w))[0]  # noqa: E731
    while pos < len(words):
        if len(words) - pos < 2:
            raise ValueError("a streamed frame runs past the words")
        time, count = as_float(words[pos]), words[pos + 1]
        if len(words) - pos - 2 < 5 * count:
            raise ValueError("streamed keys run past the words")
        keys = []
        for k in range(count):
            at = pos + 2 + 5 * k
            keys.append((words[at],) + tuple(as_float(w) for w in words[at + 1:at + 5]))
        frames.append((time, keys))
        pos += 2 + 5 * count
    return frames


def streamed_segments(frames, curve_count):
    """Per curve its cubic segments (start time, a, b, c, d), in time order."""
    segments = [[] for _ in range(curve_count)]
    for time, keys in frames:
        for curve, a, b, c, d in keys:
            segments[curve].append((time, a, b, c, d))
    return segments


def read_muscle_constant(r):
    m = {"delta_root": read_xform(r), "look_at": floats(r, 8)}
    m["goals"] = read_static(r, 4, lambda r: read_xform(r) + floats(r, 2))
    m["left_hand"] = read_hand(r)
    m["right_hand"] = read_hand(r)
    m["dof"] = read_static(r, 52, lambda r: r.f32())
    m["transforms"] = [read_xform(r) for _ in range(5)]
    m["average_speed"] = floats(r, 4)
    clip = {"streamed": [r.u32() for _ in range(r.i32())], "streamed_curves": r.u32()}
    clip["dense"] = {"frames": r.i32(), "curves": r.u32(), "rate": r.f32(), "begin": r.f32(),
                     "samples": floats(r, r.i32())}
    clip["constant"] = floats(r, r.i32())
    clip["binding"] = [[r.u32() for _ in range(4)] for _ in range(r.i32())]
    clip["frames"] = decode_streamed(clip["streamed"])
    m["clip"] = clip
    m["start"], m["stop"] = r.f32(), r.f32()
    m["other_floats"] = floats(r, 4)
    m["index_array"] = read_static(r, 134, lambda r: r.i32())
    m["value_deltas"] = [floats(r, 2) for _ in range(r.i32())]
    m["flags"] = [r.u8() for _ in range(10)]
    r.align()
    return m


def read_generic_binding(r):
    binding = {"path": r.u32(), "attribute": r.u32(), "script": r.pptr()}
    binding["class_id"] = struct.unpack("<H", bytes([r.u8(), r.u8()]))[0]
    binding["custom_type"] = r.u8()
    binding["is_pptr"] = r.u8()
    return binding


def read_event(r):
    event = {"time": r.f32(), "function": r.string(), "data": r.string(), "object": r.pptr()}
    event["float"], event["int"], event["options"] = r.f32(), r.i32(), r.i32()
    return event


def read_clip(r):
    clip = {"name": r.string(), "type": r.i32(), "compressed": r.u8(), "high_quality": r.u8()}
    r.align()
    clip["rotation"] = []
    for _ in range(r.i32()):
        curve = read_curve(r, 4)
        clip["rotation"].append({"curve": curve, "path": r.string()})
    compressed = [read_compressed_rotation(r) for _ in range(r.i32())]
    if clip["compressed"]:
        clip["rotation"] = compressed
    for field in ("position", "scale"):
        clip[field] = []
        for _ in range(r.i32()):
            curve = read_curve(r, 3)
            clip[field].append({"curve": curve, "path": r.string()})
    clip["float"] = [read_property_curve(r, False) for _ in range(r.i32())]
    clip["pptr"] = [read_property_curve(r, True) for _ in range(r.i32())]
    clip["sample_rate"], clip["wrap_mode"] = r.f32(), r.i32()
    clip["bounds"] = floats(r, 6)
    clip["muscle_size"] = r.u32()
    clip["muscle"] = read_muscle_constant(r)
    start = r.pos
    clip["bindings"] = [read_generic_binding(r) for _ in range(r.i32())]
    clip["bindings_bytes"] = r.pos - start
    clip["pptr_mapping"] = [r.pptr() for _ in range(r.i32())]
    clip["events"] = [read_event(r) for _ in range(r.i32())]
    return clip


def read_animation(r):
    animation = {"game_object": r.pptr(), "enabled": r.u8()}
    r.align()
    animation["clip"] = r.pptr()
    animation["clips"] = [r.pptr() for _ in range(r.i32())]
    animation["wrap_mode"] = r.i32()
    animation["play_automatically"], animation["animate_physics"] = r.u8(), r.u8()
    r.align()
    animation["culling_type"] = r.i32()
    return animation
