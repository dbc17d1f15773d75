"""The audio clip's two byte layouts beside its plain one, from their
description alone: the reduced layout the writer uses for targets 18 and 20
(name, length in frames, 3D flag, padding only for 20, the bytes), checked
here; and the plain layout of a clip streamed from the companion stream file
(size and offset in place of the bytes), written here for the engine to read.

  clip_layouts.py check-reduced OBJECT TARGET NAME FRAMES IS3D DATA
  clip_layouts.py write-streamed OBJECT RESOURCE NAME SOUND OFFSET
"""
import struct
import sys


def align4(n):
    return (n + 3) & ~3


def read_name(data):
    length, = struct.unpack_from("<i", data, 0)
    return data[4:4 + length].decode("utf-8"), align4(4 + length)


def check_reduced(path, target, name, frames, is3d, data_path):
    data = open(path, "rb").read()
    expected_bytes = open(data_path, "rb").read()
    got_name, at = read_name(data)
    assert got_name == name, (got_name, name)
    got_frames, = struct.unpack_from("<i", data, at)
    assert got_frames == frames, (got_frames, frames)
    at += 4
    assert data[at] == is3d, (data[at], is3d)
    at += 1
    if target == 20:
        at = align4(at)
    count, = struct.unpack_from("<i", data, at)
    at += 4
    assert count == len(expected_bytes), (count, len(expected_bytes))
    assert data[at:at + count] == expected_bytes
    at = align4(at + count)
    assert at == len(data), (at, len(data))


def write_streamed(path, resource, name, sound_path, offset):
    sound = open(sound_path, "rb").read()
    with open(resource, "wb") as out:
        out.write(b"\xAB" * offset + sound + b"\xCD" * 7)
    encoded = name.encode("utf-8")
    body = struct.pack("<i", len(encoded)) + encoded
    body += b"\0" * (align4(len(body)) - len(body))
    # m_Format, m_Type (WAV), m_3D, m_UseHardware, padding, m_Stream 2, then size and offset.
    body += struct.pack("<iiBBxxi", 2, 20, 0, 0, 2)
    body += struct.pack("<ii", len(sound), offset)
    with open(path, "wb") as out:
        out.write(body)


def main():
    command = sys.argv[1]
    if command == "check-reduced":
        check_reduced(sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), int(sys.argv[6]), sys.argv[7])
    elif command == "write-streamed":
        write_streamed(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
