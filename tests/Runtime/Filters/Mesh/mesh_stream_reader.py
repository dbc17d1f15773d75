#!/usr/bin/env python3
"""An independent reader of the serialized mesh stream (version 8), written from
the format description only: every field in order, plain or compressed
geometry, packed bit vectors decoded. Usage: mesh_stream_reader.py IN OUT.
Writes a JSON summary to OUT; exits 1 when the stream does not end where the
last field does."""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def align(self):
        self.pos = (self.pos + 3) & ~3

    def string(self):
        n = self.take("i")
        s = self.data[self.pos:self.pos + n].decode("utf-8")
        self.pos += n
        self.align()
        return s

    def vector(self, element):
        return [element() for _ in range(self.take("i"))]

    def bytes_vector(self):
        n = self.take("i")
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b


def vec3(r):
    return list(r.take("3f"))


def aabb(r):
    return {"center": vec3(r), "extent": vec3(r)}


def packed_float(r):
    num, rng, start = r.take("Iff")
    data = r.bytes_vector()
    r.align()
    bits = r.take("B")
    r.align()
    return {"kind": "float", "num": num, "range": rng, "start": start, "bits": bits, "data": data}


def packed_int(r):
    num = r.take("I")
    data = r.bytes_vector()
    r.align()
    bits = r.take("B")
    r.align()
    return {"kind": "int", "num": num, "bits": bits, "data": data}


def unpack_bits(data, num, bits, first=0):
    out, pos = [], first * bits
    for _ in range(num - first):
        value = 0
        for b in range(bits):
            bit = pos + b
            value |= ((data[bit // 8] >> (bit % 8)) & 1) << b
        out.append(value)
        pos += bits
    return out


def decode_floats(v):
    if v["num"] == 0:
        return []
    bits = v["bits"]
    if bits == 0:
        return [v["start"]] * v["num"]
    scale = float((1 << bits) - 1)
    divisor = scale * (1.0 / v["range"])
    return [q / divisor + v["start"] for q in unpack_bits(v["data"], v["num"], bits)]


def decode_ints(v):
    return unpack_bits(v["data"], v["num"], v["bits"]) if v["bits"] else [0] * v["num"]


def read_mesh(data):
    r = Reader(data)
    mesh = {"name": r.string()}
    mesh["subMeshes"] = r.vector(lambda: {"firstByte": r.take("I"), "indexCount": r.take("I"), "topology": r.take("i"),
                                          "firstVertex": r.take("I"), "vertexCount": r.take("I"), "localAABB": aabb(r)})

    def shape():
        s = {"firstVertex": r.take("I"), "vertexCount": r.take("I"), "hasNormals": r.take("?"), "hasTangents": r.take("?")}
        r.align()
        return s

    mesh["shapes"] = {
        "vertices": r.vector(lambda: {"vertex": vec3(r), "normal": vec3(r), "tangent": vec3(r), "index": r.take("I")}),
        "shapes": r.vector(shape),
        "channels": r.vector(lambda: {"name": r.string(), "nameHash": r.take("I"), "frameIndex": r.take("i"), "frameCount": r.take("i")}),
        "fullWeights": r.vector(lambda: r.take("f")),
    }
    # Stream order is row by row: e00 e01 e02 e03 e10 ...
    mesh["bindPose"] = r.vector(lambda: [list(r.take("4f")) for _ in range(4)])
    mesh["boneNameHashes"] = r.vector(lambda: r.take("I"))
    mesh["rootBoneNameHash"] = r.take("I")
    mesh["meshCompression"], mesh["streamCompression"] = r.take("B"), r.take("B")
    mesh["isReadable"], mesh["keepVertices"], mesh["keepIndices"] = r.take("?"), r.take("?"), r.take("?")
    r.align()
    index_bytes = r.bytes_vector()
    r.align()
    mesh["indices"] = list(struct.unpack("<%dH" % (len(index_bytes) // 2), index_bytes))
    mesh["skin"] = r.vector(lambda: {"weights": list(r.take("4f")), "bones": list(r.take("4i"))})
    vd = {"currentChannels": r.take("I"), "vertexCount": r.take("I")}
    vd["channels"] = r.vector(lambda: list(r.take("4B")))
    vd["streams"] = r.vector(lambda: {"channelMask": r.take("I"), "offset": r.take("I"), "stride": r.take("B"),
                                      "dividerOp": r.take("B"), "frequency": r.take("H")})
    size = r.take("I")
    vd["dataSize"] = size
    blob = data[r.pos:r.pos + size]
    r.pos += size
    r.align()
    r.align()
    # Positions of a float layout: channel 0's stream, offset and the stream's stride.
    if vd["channels"] and vd["channels"][0][3] == 3 and vd["streams"]:
        stream = vd["streams"][vd["channels"][0][0]]
        vd["positions"] = [list(struct.unpack_from("<3f", blob, stream["offset"] + v * stream["stride"] + vd["channels"][0][1]))
                           for v in range(vd["vertexCount"])]
    mesh["vertexData"] = vd
    kinds = [("vertices", packed_float), ("uv", packed_float), ("bindPoses", packed_float), ("normals", packed_float),
             ("tangents", packed_float), ("weights", packed_int), ("normalSigns", packed_int), ("tangentSigns", packed_int),
             ("boneIndices", packed_int), ("triangles", packed_int), ("colors", packed_int)]
    compressed = {}
    for name, kind in kinds:
        v = kind(r)
        decoded = decode_floats(v) if v["kind"] == "float" else decode_ints(v)
        v["data"] = list(v["data"])
        v["decoded"] = decoded
        compressed[name] = v
    mesh["compressed"] = compressed
    mesh["localAABB"] = aabb(r)
    mesh["meshUsageFlags"] = r.take("i")
    return mesh, r.pos


def main():
    data = open(sys.argv[1], "rb").read()
    mesh, end = read_mesh(data)
    with open(sys.argv[2], "w") as f:
        json.dump(mesh, f, sort_keys=True)
    if end != len(data):
        print("stream ends at %d, last field at %d" % (len(data), end))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
