"""Checks two sink recordings against numpy: a 440 Hz tone at (3, 0, 4) heard by
a listener at the origin (distance 5, logarithmic rolloff from 1: gain 0.2;
pan 3/5 to the right at equal power), and a streamed clip whose reader writes
0.25, played in 2D at the centre. The WAV files are read with struct."""
import struct
import sys

import numpy as np


def read_float_wav(path):
    data = open(path, "rb").read()
    assert data[0:4] == b"RIFF" and data[8:12] == b"WAVE", path
    offset = 12
    channels = None
    samples = None
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = data[offset + 8 : offset + 8 + size]
        if chunk == b"fmt ":
            fmt, channels = struct.unpack_from("<HH", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            assert fmt in (3, 0xFFFE) and bits == 32, (fmt, bits)
        elif chunk == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        offset += 8 + size + (size & 1)
    return samples.reshape(-1, channels)


def check(name, got, left, right):
    expected = np.stack([left, right], axis=1)
    error = np.max(np.abs(got - expected))
    print("%s: %d frames, largest difference %.3g" % (name, len(got), error))
    return error <= 1e-4


def main():
    tone = read_float_wav(sys.argv[1])
    stream = read_float_wav(sys.argv[2])
    n = np.arange(len(tone))
    signal = (0.8 * np.sin(2.0 * np.pi * 440.0 * n / 44100.0)).astype(np.float32).astype(np.float64)
    gain = 1.0 / 5.0
    pan = 3.0 / 5.0
    ok = check("tone", tone, signal * gain * np.sqrt(0.5 * (1 - pan)), signal * gain * np.sqrt(0.5 * (1 + pan)))
    constant = np.full(len(stream), 0.25 * np.sqrt(0.5))
    ok = check("stream", stream, constant, constant) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
