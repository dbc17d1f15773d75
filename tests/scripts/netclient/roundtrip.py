#!/usr/bin/env python3
"""Cross-checks the client's codec against mpcodec.py, byte for byte, on seeded
random nested containers in both directions, then feeds mutated payloads to the
client's decoder, which must refuse them with its named errors and never crash.
Usage: roundtrip.py <mono> <CodecPeer.exe> <MpProtocolTable.cs> [cases] [seed]"""
import random
import struct
import subprocess
import sys

import mpcodec as mc

PEER_CLASS = "NetClientPeer.Point"


class Peer:
    def __init__(self, mono, exe, *args):
        self.proc = subprocess.Popen([mono, "--debug", exe, *args],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(self, payload):
        self.proc.stdin.write(struct.pack(">i", len(payload)) + payload)

    def receive(self):
        head = self.proc.stdout.read(4)
        if len(head) < 4:
            raise RuntimeError("peer ended early (exit %s)" % self.proc.poll())
        (n,) = struct.unpack(">i", head)
        return self.proc.stdout.read(n)

    def exchange(self, payloads):
        replies = []
        for p in payloads:
            self.send(p)
            self.proc.stdin.flush()
            replies.append(self.receive())
        return replies

    def close(self):
        self.proc.stdin.close()
        rest = self.proc.stdout.read()
        return self.proc.wait(timeout=60), rest


def rand_text(rng):
    chars = []
    for _ in range(rng.randrange(0, 12)):
        pick = rng.random()
        if pick < 0.5:
            chars.append(chr(rng.randrange(32, 127)))
        elif pick < 0.8:
            chars.append(chr(rng.randrange(0xA0, 0xD800)))
        else:
            chars.append(chr(rng.randrange(0x10000, 0x110000)))
    return "".join(chars)


def rand_float(rng):
    while True:
        v = struct.unpack(">f", rng.getrandbits(32).to_bytes(4, "big"))[0]
        if v == v:
            return v


def rand_double(rng):
    while True:
        v = struct.unpack(">d", rng.getrandbits(64).to_bytes(8, "big"))[0]
        if v == v:
            return v


def rand_value(rng, depth, table):
    code = rng.randrange(0, 19 if depth < 4 else 17)
    small = lambda: rng.randrange(0, 6)
    if code == mc.NULL:
        return (code, None)
    if code == mc.BOOL:
        return (code, rng.random() < 0.5)
    if code == mc.BYTE:
        return (code, rng.randrange(0, 256))
    if code == mc.SHORT:
        return (code, rng.randrange(-32768, 32768))
    if code == mc.INT:
        return (code, rng.randrange(-2**31, 2**31))
    if code == mc.LONG:
        return (code, rng.randrange(-2**63, 2**63))
    if code == mc.FLOAT:
        return (code, rand_float(rng))
    if code == mc.DOUBLE:
        return (code, rand_double(rng))
    if code == mc.UTF:
        return (code, rand_text(rng))
    if code == mc.BOOL_A:
        return (code, [rng.random() < 0.5 for _ in range(small())])
    if code == mc.BYTE_A:
        return (code, bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 20))))
    if code == mc.SHORT_A:
        return (code, [rng.randrange(-32768, 32768) for _ in range(small())])
    if code == mc.INT_A:
        return (code, [rng.randrange(-2**31, 2**31) for _ in range(small())])
    if code == mc.LONG_A:
        return (code, [rng.randrange(-2**63, 2**63) for _ in range(small())])
    if code == mc.FLOAT_A:
        return (code, [rand_float(rng) for _ in range(small())])
    if code == mc.DOUBLE_A:
        return (code, [rand_double(rng) for _ in range(small())])
    if code == mc.UTF_A:
        return (code, [rand_text(rng) for _ in range(small())])
    if code == mc.ARRAY:
        return (code, [rand_value(rng, depth + 1, table) for _ in range(small())])
    if rng.random() < 0.15:
        return (code, class_object(rng, table))
    return (code, rand_object(rng, depth + 1, table))


def class_object(rng, table):
    """A class object of the peer's registered class: an int and a text field."""
    def field(name, value):
        return (mc.OBJECT, [(table["FieldNameKey"], (mc.UTF, name)), (table["FieldValueKey"], value)])
    fields = [field("X", (mc.INT, rng.randrange(-2**31, 2**31))),
              field("Label", (mc.UTF, rand_text(rng)) if rng.random() < 0.8 else (mc.NULL, None))]
    return [(table["ClassMarkerKey"], (mc.UTF, PEER_CLASS)), (table["ClassFieldsKey"], (mc.ARRAY, fields))]


def rand_object(rng, depth, table):
    entries, seen = [], set()
    for _ in range(rng.randrange(0, 7)):
        key = rand_text(rng) or "k"
        if key in seen or key in (table["ClassMarkerKey"], table["ClassFieldsKey"]):
            continue
        seen.add(key)
        entries.append((key, rand_value(rng, depth, table)))
    return entries


def mutate(rng, data):
    data = bytearray(data)
    kind = rng.randrange(4)
    if kind == 0 and len(data) > 3:
        del data[rng.randrange(3, len(data)):]
    elif kind == 1:
        for _ in range(rng.randrange(1, 4)):
            data[rng.randrange(len(data))] = rng.getrandbits(8)
    elif kind == 2 and len(data) > 4:
        at = rng.randrange(3, len(data) - 1)
        data[at:at + 2] = struct.pack(">h", rng.choice([-1, -32768, 32767, 0x7F00]))
    else:
        depth = rng.randrange(1, 20000)
        data = bytearray(b"\x12\x00\x01\x00\x01k" * depth + b"\x12\x00\x00")
    return bytes(data)


def main():
    mono, exe, table_path = sys.argv[1:4]
    cases = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 24
    table = mc.read_table(table_path)
    rng = random.Random(seed)
    failures = 0

    # Python encodes, the client decodes and encodes again.
    payloads = [mc.encode_object(rand_object(rng, 0, table)) for _ in range(cases)]
    peer = Peer(mono, exe, "echo")
    replies = peer.exchange(payloads)
    rc, _ = peer.close()
    for i, (sent, back) in enumerate(zip(payloads, replies)):
        if sent != back:
            failures += 1
            if failures < 5:
                print("python->client case %d differs:\n  %s\n  %s" % (i, sent.hex(), back.hex()))
    print("python->client: %d cases, peer exit %d" % (cases, rc))
    failures += rc != 0

    # The client generates and encodes, Python decodes and encodes again.
    peer = Peer(mono, exe, "generate", str(seed), str(cases))
    generated = [peer.receive() for _ in range(cases)]
    rc, _ = peer.close()
    for i, data in enumerate(generated):
        again = mc.encode_object(mc.decode(data))
        if again != data:
            failures += 1
            if failures < 5:
                print("client->python case %d differs:\n  %s\n  %s" % (i, data.hex(), again.hex()))
    print("client->python: %d cases, peer exit %d" % (len(generated), rc))
    failures += rc != 0

    # Mutated payloads: refused with a named error or decoded, never a crash.
    mutated = [mutate(rng, rng.choice(payloads + generated)) for _ in range(cases)]
    peer = Peer(mono, exe, "decode")
    verdicts = peer.exchange(mutated)
    rc, _ = peer.close()
    unexpected = [v for v in verdicts if not v.startswith(b"ok") and not v.startswith(b"refused")]
    for v in unexpected[:5]:
        print("mutated payload: %s" % v.decode("utf-8", "replace"))
    refused = sum(v.startswith(b"refused") for v in verdicts)
    print("mutated: %d cases, %d refused, %d unexpected, peer exit %d" % (len(verdicts), refused, len(unexpected), rc))
    failures += len(unexpected) + (rc != 0)

    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
