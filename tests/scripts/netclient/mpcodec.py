"""An independent codec of the multiplayer binary object format, written from
the format's description with struct; used to cross-check the client's codec.

Values decode to tagged tuples (code, value) so that every type survives a
round trip: objects are lists of (key, (code, value)) pairs in wire order,
arrays lists of (code, value), byte buffers bytes, typed arrays lists."""
import re
import struct

NULL, BOOL, BYTE, SHORT, INT, LONG, FLOAT, DOUBLE, UTF = range(9)
BOOL_A, BYTE_A, SHORT_A, INT_A, LONG_A, FLOAT_A, DOUBLE_A, UTF_A, ARRAY, OBJECT = range(9, 19)

SCALAR = {SHORT: ">h", INT: ">i", LONG: ">q", FLOAT: ">f", DOUBLE: ">d"}
TYPED = {SHORT_A: ">h", INT_A: ">i", LONG_A: ">q", FLOAT_A: ">f", DOUBLE_A: ">d"}


class CodecError(Exception):
    pass


def read_table(path):
    """The shared protocol table: one-line constants of a C# static class."""
    table = {}
    pattern = re.compile(r'public const (string|int) (\w+) = ("(?:[^"\\]|\\.)*"|-?\d+);')
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = pattern.search(line)
            if m:
                kind, name, value = m.groups()
                table[name] = value[1:-1] if kind == "string" else int(value)
    return table


def _utf(s):
    data = s.encode("utf-8")
    if len(data) > 32768:
        raise CodecError("string too long")
    return struct.pack(">H", len(data)) + data


def encode_value(code, value):
    out = bytearray([code])
    if code == NULL:
        pass
    elif code == BOOL:
        out += b"\x01" if value else b"\x00"
    elif code == BYTE:
        out += struct.pack(">B", value)
    elif code in SCALAR:
        out += struct.pack(SCALAR[code], value)
    elif code == UTF:
        out += _utf(value)
    elif code == BOOL_A:
        out += struct.pack(">h", len(value)) + bytes(1 if v else 0 for v in value)
    elif code == BYTE_A:
        out += struct.pack(">i", len(value)) + bytes(value)
    elif code in TYPED:
        out += struct.pack(">h", len(value)) + b"".join(struct.pack(TYPED[code], v) for v in value)
    elif code == UTF_A:
        out += struct.pack(">h", len(value)) + b"".join(_utf(v) for v in value)
    elif code == ARRAY:
        return encode_array(value)
    elif code == OBJECT:
        return encode_object(value)
    else:
        raise CodecError("bad code %d" % code)
    return bytes(out)


def encode_object(entries):
    out = bytearray([OBJECT]) + struct.pack(">h", len(entries))
    for key, (code, value) in entries:
        out += _utf(key) + encode_value(code, value)
    return bytes(out)


def encode_array(elements):
    out = bytearray([ARRAY]) + struct.pack(">h", len(elements))
    for code, value in elements:
        out += encode_value(code, value)
    return bytes(out)


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise CodecError("read past the end")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def utf(self):
        return self.take(self.unpack(">H")).decode("utf-8")

    def count(self):
        n = self.unpack(">h")
        if n < 0:
            raise CodecError("negative count")
        return n


def decode_value(r):
    code = r.unpack(">B")
    if code == NULL:
        return (code, None)
    if code == BOOL:
        return (code, r.unpack(">B") == 1)
    if code == BYTE:
        return (code, r.unpack(">B"))
    if code in SCALAR:
        return (code, r.unpack(SCALAR[code]))
    if code == UTF:
        return (code, r.utf())
    if code == BOOL_A:
        return (code, [r.unpack(">B") == 1 for _ in range(r.count())])
    if code == BYTE_A:
        n = r.unpack(">i")
        if n < 0:
            raise CodecError("negative count")
        return (code, r.take(n))
    if code in TYPED:
        return (code, [r.unpack(TYPED[code]) for _ in range(r.count())])
    if code == UTF_A:
        return (code, [r.utf() for _ in range(r.count())])
    if code == ARRAY:
        r.pos -= 1
        return (code, decode_array(r))
    if code == OBJECT:
        r.pos -= 1
        return (code, decode_object(r))
    raise CodecError("unknown type code %d" % code)


def decode_object(r):
    if r.unpack(">B") != OBJECT:
        raise CodecError("not an object")
    return [(r.utf(), decode_value(r)) for _ in range(r.count())]


def decode_array(r):
    if r.unpack(">B") != ARRAY:
        raise CodecError("not an array")
    return [decode_value(r) for _ in range(r.count())]


def decode(data):
    return decode_object(Reader(data))
