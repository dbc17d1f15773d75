"""A small reader of serialized files, written from the format description alone
(independent of the engine's C++ reader and writer).

Layout: a 20-byte big-endian header (metadata size, file size, format version,
data offset, endianness byte); format 9 puts the metadata right after the header
and the object data at the data offset; earlier formats put the object data after
the header and, in the last metadata-size bytes of the file, one endianness byte
followed by the metadata.
"""

import struct


class FormatError(Exception):
    pass


class _Cursor:
    def __init__(self, data, big_endian):
        self.data = data
        self.pos = 0
        self.order = ">" if big_endian else "<"

    def take(self, size):
        if self.pos + size > len(self.data):
            raise FormatError("metadata ends inside a field at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + size]
        self.pos += size
        return chunk

    def u32(self):
        return struct.unpack(self.order + "I", self.take(4))[0]

    def i32(self):
        return struct.unpack(self.order + "i", self.take(4))[0]

    def u16(self):
        return struct.unpack(self.order + "H", self.take(2))[0]

    def cstr(self):
        end = self.data.find(b"\0", self.pos)
        if end < 0:
            text = self.data[self.pos:]
            self.pos = len(self.data)
        else:
            text = self.data[self.pos:end]
            self.pos = end + 1
        return text.decode("utf-8", "replace")


def read_serialized_file(data):
    """Parses a whole file image into a dict: header fields, metadata fields,
    objects (with their data bytes) and externals."""
    if len(data) < 20:
        raise FormatError("shorter than the header")
    metadata_size, file_size, version, data_offset = struct.unpack(">IIII", data[:16])
    if version == 1 or version > 9:
        raise FormatError("unsupported format %d" % version)
    if file_size > len(data):
        raise FormatError("file size beyond the data")
    if version >= 9:
        endianness = data[16]
        metadata = data[20:20 + metadata_size]
        if 20 + metadata_size > file_size or data_offset > file_size:
            raise FormatError("metadata or data offset beyond the file")
        object_limit = file_size
    else:
        if metadata_size == 0 or metadata_size > file_size:
            raise FormatError("bad metadata size")
        endianness = data[file_size - metadata_size]
        metadata = data[file_size - metadata_size + 1:file_size]
        data_offset = 0
        object_limit = file_size - metadata_size
    if endianness > 1:
        raise FormatError("bad endianness byte")

    c = _Cursor(metadata, endianness == 1)
    result = {
        "metadata_size": metadata_size,
        "file_size": file_size,
        "version": version,
        "data_offset": data_offset,
        "endianness": endianness,
        "engine_version": c.cstr() if version >= 7 else "",
        "platform": c.i32() if version >= 8 else None,
    }
    result["type_trees"] = c.u32()
    long_ids = c.u32() != 0 if version >= 7 else False
    result["long_ids"] = long_ids
    count = c.i32()
    if count < 0 or count * (24 if long_ids else 20) > len(metadata) - c.pos:
        raise FormatError("object count %d does not fit" % count)
    objects = []
    for _ in range(count):
        if long_ids:
            first, second = c.u32(), c.u32()
            path_id = struct.unpack("<i", struct.pack("<I", second if endianness == 1 else first))[0]
        else:
            path_id = c.i32()
        start = c.i32() + data_offset
        size = c.i32()
        type_id = c.i32()
        class_id = c.u16()
        destroyed = c.u16()
        if start < 0 or size < 0 or start + size > object_limit:
            raise FormatError("object %d outside the data" % path_id)
        objects.append({
            "path_id": path_id,
            "start": start,
            "size": size,
            "type_id": type_id,
            "class_id": class_id,
            "destroyed": destroyed,
            "data": bytes(data[start:start + size]),
        })
    externals = []
    external_count = c.i32()
    if external_count < 0 or external_count > len(metadata) - c.pos:
        raise FormatError("external count %d does not fit" % external_count)
    for _ in range(external_count):
        guid = (0, 0, 0, 0)
        kind = 0
        if version >= 5:
            if version >= 6:
                c.cstr()
            guid = tuple(c.u32() for _ in range(4))
            kind = c.i32()
        externals.append({"path": c.cstr(), "guid": guid, "type": kind})
    result["user_text"] = c.cstr() if version >= 5 else ""
    result["objects"] = objects
    result["externals"] = externals
    return result


class ObjectBytes:
    """Reads the binary form of an object's fields (little-endian, strings and
    blobs aligned to 4 from the object's start)."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def _take(self, size):
        if self.pos + size > len(self.data):
            raise FormatError("object data ends early")
        chunk = self.data[self.pos:self.pos + size]
        self.pos += size
        return chunk

    def i32(self):
        return struct.unpack("<i", self._take(4))[0]

    def u32(self):
        return struct.unpack("<I", self._take(4))[0]

    def f32(self):
        return struct.unpack("<f", self._take(4))[0]

    def u8(self):
        return self._take(1)[0]

    def align(self):
        self.pos = (self.pos + 3) & ~3

    def string(self):
        length = self.i32()
        text = self._take(length).decode("utf-8")
        self.align()
        return text

    def pptr(self):
        return (self.i32(), self.i32())

    def at_end(self):
        return self.pos == len(self.data)
