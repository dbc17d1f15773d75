"""Texels a procedural material's raw output must hold, from the numpy twin of
the kit's nodes: arguments are the file to write, the output's node UID in the
Moss graph and the four floats of its "colour" input; writes the top level's
RGBA bytes."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Platform", "ProceduralKit"))
import engine_twin  # noqa: E402
import write_packages as packages  # noqa: E402

if __name__ == "__main__":
    path, uid = sys.argv[1], int(sys.argv[2])
    colour = tuple(struct.unpack("<I", struct.pack("<f", float(v)))[0] for v in sys.argv[3:7])
    level, _ = engine_twin.node_rgba(packages.MOSS, uid, {39: colour}, None)
    with open(path, "wb") as f:
        f.write(level.tobytes())
