#!/usr/bin/env python3
"""An independent writer and reader of web stream files ("NorvaWeb", "NorvaRaw").

Written from the format's description with struct and the xz tool, so that the
engine's reader and the data writer's bundles are checked against a second
implementation:

  bundle_packer.py pack web|raw OUT NAME=FILE...   packs the files into OUT
  bundle_packer.py check BUNDLE FOLDER             every packed file equals FOLDER/NAME
"""
import struct
import subprocess
import sys

ALIGN = 16


def aligned(n):
    return (n + ALIGN - 1) // ALIGN * ALIGN


def pack(compressed, files):
    directory_size = 4 + sum(len(name.encode()) + 1 + 8 for name, _ in files)
    offset = aligned(directory_size)
    directory = struct.pack(">I", len(files))
    placed = []
    for name, data in files:
        directory += name.encode() + b"\0" + struct.pack(">II", offset, len(data))
        placed.append((offset, data))
        offset = aligned(offset + len(data))
    decoded = bytearray(offset)
    decoded[: len(directory)] = directory
    for at, data in placed:
        decoded[at : at + len(data)] = data
    decoded = bytes(decoded)
    if compressed:
        payload = bytearray(subprocess.run(["xz", "--format=lzma", "-c"], input=decoded, check=True,
                                           stdout=subprocess.PIPE).stdout)
        # xz leaves the size unknown; the format carries it.
        payload[5:13] = struct.pack("<Q", len(decoded))
        payload = bytes(payload)
    else:
        payload = decoded
    fields = b"NorvaWeb\0" if compressed else b"NorvaRaw\0"
    fields += struct.pack(">I", 3) + b"3.x.x\0" + b"4.6.3f1\0"
    header_size = aligned(len(fields) + 4 * 4 + 8 + 4 + 4)
    fields += struct.pack(">IIII", 1, header_size, 1, 1)
    fields += struct.pack(">II", len(payload), len(decoded))
    fields += struct.pack(">II", header_size + len(payload), directory_size)
    return fields.ljust(header_size, b"\0") + payload


def read_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode(), end + 1


def unpack(data):
    signature, at = read_string(data, 0)
    if signature not in ("NorvaWeb", "NorvaRaw"):
        raise ValueError("not a web stream file: %r" % signature)
    version, = struct.unpack_from(">I", data, at)
    at += 4
    _, at = read_string(data, at)
    _, at = read_string(data, at)
    _, header_size, before, count = struct.unpack_from(">IIII", data, at)
    if before > count:
        raise ValueError("more levels before streaming than levels")
    payload = data[header_size:]
    if signature == "NorvaWeb":
        size, = struct.unpack_from("<Q", payload, 5)
        decoded = subprocess.run(["xz", "--format=lzma", "-d", "-c"], input=payload[:5] + b"\xff" * 8 + payload[13:],
                                 check=True, stdout=subprocess.PIPE).stdout
        if len(decoded) != (size & 0xFFFFFFFF):
            raise ValueError("decoded %d bytes, the header says %d" % (len(decoded), size))
    else:
        decoded = payload
    n, = struct.unpack_from(">I", decoded, 0)
    at = 4
    files = []
    for _ in range(n):
        name, at = read_string(decoded, at)
        offset, size = struct.unpack_from(">II", decoded, at)
        at += 8
        files.append((name, decoded[offset : offset + size]))
    return files


def main(argv):
    if len(argv) >= 4 and argv[1] == "pack" and argv[2] in ("web", "raw"):
        files = []
        for item in argv[4:]:
            name, path = item.split("=", 1)
            with open(path, "rb") as f:
                files.append((name, f.read()))
        with open(argv[3], "wb") as f:
            f.write(pack(argv[2] == "web", files))
        return 0
    if len(argv) == 4 and argv[1] == "check":
        with open(argv[2], "rb") as f:
            files = unpack(f.read())
        for name, data in files:
            with open(argv[3] + "/" + name, "rb") as f:
                if f.read() != data:
                    print("%s differs from %s/%s" % (name, argv[3], name))
                    return 1
        print("%d files match" % len(files))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
