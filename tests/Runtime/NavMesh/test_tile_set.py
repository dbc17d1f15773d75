"""Reads the navigation tile sets that norva-navmesh-baker writes, from the
format's description alone: the set header, each tile record and the Detour tile
header inside it, and checks what the levels must hold."""
import os
import struct
import subprocess
import sys

SET_MAGIC = 0x4D534554
TILE_MAGIC = 0x444E4156  # "DNAV"
TILE_VERSION = 7         # the installed Detour's tile layout
HEADER_SIZE = 100


def align4(n):
    return (n + 3) & ~3


def read_set(data):
    magic, version, count = struct.unpack_from("<Iii", data, 0)
    assert magic == SET_MAGIC, hex(magic)
    assert version == 1, version
    ox, oy, oz, width, height, max_tiles, max_polys = struct.unpack_from("<fffffii", data, 12)
    offset = 40
    tiles = []
    for _ in range(count):
        ref, size = struct.unpack_from("<Ii", data, offset)
        offset += 8
        tiles.append((ref, data[offset:offset + size]))
        offset += size
    assert offset == len(data), (offset, len(data))
    return {"origin": (ox, oy, oz), "tile": (width, height), "max_tiles": max_tiles, "max_polys": max_polys,
            "tiles": tiles}


def read_tile(tile):
    fields = struct.unpack_from("<iiiiiIiiiiiiiiifffffffff", tile, 0)
    (magic, version, x, y, layer, user, polys, verts, links, detail_meshes, detail_verts, detail_tris, bv_nodes,
     off_mesh, off_mesh_base, walk_height, walk_radius, walk_climb) = fields[:18]
    assert magic == TILE_MAGIC, hex(magic)
    assert version == TILE_VERSION, version
    size = (align4(HEADER_SIZE) + align4(12 * verts) + align4(32 * polys) + align4(12 * links) +
            align4(12 * detail_meshes) + align4(12 * detail_verts) + align4(4 * detail_tris) +
            align4(16 * bv_nodes) + align4(36 * off_mesh))
    assert size == len(tile), (size, len(tile))
    vertex_base = align4(HEADER_SIZE)
    poly_base = vertex_base + align4(12 * verts)
    areas = []
    for p in range(polys):
        first_link, = struct.unpack_from("<I", tile, poly_base + 32 * p)
        vertex_indices = struct.unpack_from("<6H", tile, poly_base + 32 * p + 4)
        flags, vert_count, area_and_type = struct.unpack_from("<HBB", tile, poly_base + 32 * p + 28)
        poly_type = area_and_type >> 6
        assert flags == 1, flags
        if poly_type == 0:
            assert 3 <= vert_count <= 6
        else:
            assert vert_count == 2 and p >= off_mesh_base
        assert all(i < verts for i in vertex_indices[:vert_count])
        areas.append((area_and_type & 0x3F, poly_type))
    return {"grid": (x, y), "polys": polys, "off_mesh": off_mesh, "areas": areas,
            "agent": (walk_height, walk_radius, walk_climb)}


def bake(baker, level, scratch):
    path = os.path.join(scratch, level + ".tiles")
    subprocess.run([baker, level, path], check=True)
    with open(path, "rb") as f:
        return f.read()


def main():
    baker, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)

    plane = read_set(bake(baker, "plane", scratch))
    assert len(plane["tiles"]) == 4, len(plane["tiles"])
    assert plane["tile"] == (10.0, 10.0), plane["tile"]
    assert plane["max_tiles"] == 4 and plane["max_polys"] == 4096
    grids = sorted(read_tile(t)["grid"] for _, t in plane["tiles"])
    assert grids == [(0, 0), (0, 1), (1, 0), (1, 1)], grids
    refs = [ref for ref, _ in plane["tiles"]]
    assert all(refs) and len(set(refs)) == 4, refs
    for _, tile in plane["tiles"]:
        info = read_tile(tile)
        assert abs(info["agent"][0] - 2.0) < 1e-6 and abs(info["agent"][1] - 0.4) < 1e-6
        assert {area for area, _ in info["areas"]} == {0}

    street = read_set(bake(baker, "street", scratch))
    infos = [read_tile(t) for _, t in street["tiles"]]
    layers = {area for info in infos for area, poly_type in info["areas"] if poly_type == 0}
    assert layers == {0, 2}, layers
    links = [(info["grid"], area) for info in infos for area, poly_type in info["areas"] if poly_type == 1]
    assert links == [((2, 1), 2)], links

    result = subprocess.run([baker, "nowhere", os.path.join(scratch, "x")], capture_output=True)
    assert result.returncode == 2
    print("tile sets read back: plane 4 tiles, street %d tiles" % len(street["tiles"]))


if __name__ == "__main__":
    main()
