#!/usr/bin/env python3
"""Decodes the field blocks of the all-kinds and builtin-kinds fixture scripts on their own and checks
every value: little-endian words, 1- and 2-byte values padded to 4, strings as
length + UTF-8 bytes + padding, references as (instance ID, 0), matrices row
after row, arrays and lists as a count and their elements."""
import os
import struct
import subprocess
import sys


class Block:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize('<' + fmt)
        if self.at + size > len(self.data):
            raise AssertionError('block ends at %d, %d more bytes wanted' % (self.at, size))
        values = struct.unpack_from('<' + fmt, self.data, self.at)
        self.at += size
        return values if len(values) > 1 else values[0]

    def align(self):
        pad = (-self.at) % 4
        assert self.data[self.at:self.at + pad] == b'\0' * pad, 'padding is not zero at %d' % self.at
        self.at += pad

    def small(self, fmt):
        value = self.take(fmt)
        self.align()
        return value

    def text(self):
        length = self.take('i')
        raw = self.data[self.at:self.at + length]
        self.at += length
        self.align()
        return raw.decode('utf-8')

    def count(self):
        return self.take('i')


def check(name, got, want):
    if isinstance(want, float) or (isinstance(want, tuple) and want and isinstance(want[0], float)):
        ok = got == want
    else:
        ok = got == want
    if not ok:
        raise AssertionError('%s: got %r, want %r' % (name, got, want))


def curve(b):
    keys = [b.take('4f') for _ in range(b.count())]
    return keys, b.take('2i')


def gradient(b):
    keys = [b.take('4B') for _ in range(8)]
    ctimes = b.take('8H')
    atimes = b.take('8H')
    counts = b.take('2B')
    b.align()
    return keys, ctimes, atimes, counts


def style(b):
    name = b.text()
    b.align()
    states = [(b.take('2i'), b.take('4f')) for _ in range(8)]
    offsets = [b.take('4i') for _ in range(4)]
    font = b.take('2i')
    sizes = b.take('3i')
    flags = b.take('2B')
    b.align()
    layout = b.take('2i2f2f')
    stretch = b.take('2B')
    b.align()
    return name, states, offsets, font, sizes, flags, layout, stretch


def default_style(name, word_wrap):
    return (name, [((0, 0), (0.0, 0.0, 0.0, 1.0))] * 8, [(0, 0, 0, 0)] * 4, (0, 0), (14 if word_wrap else 0, 0, 0),
            (1 if word_wrap else 0, 1), (0, 0, 0.0, 0.0, 0.0, 0.0), (1, 0))


def check_builtin(path):
    with open(path, 'rb') as f:
        b = Block(f.read())
    check('mask', b.take('i'), 0x00F00F01)
    check('curve', curve(b), ([(0.0, 1.0, 0.0, 0.0), (2.0, 3.0, 0.5, -0.5)], (2, 2)))
    keys, ctimes, atimes, counts = gradient(b)
    check('gradient counts', counts, (2, 3))
    check('gradient colour keys', [k[:3] for k in keys[:2]], [(255, 0, 0), (0, 0, 255)])
    check('gradient alphas', [k[3] for k in keys[:3]], [255, 51, 0])
    check('gradient colour times', ctimes[:2], (0, 65535))
    check('gradient alpha times', (atimes[0], atimes[1] in (32767, 32768), atimes[2]), (0, True, 65535))
    check('offset', b.take('4i'), (1, -2, 3, 40000))
    check('style', style(b), default_style('label', True))
    check('masks', b.take('3i'), (2, 1, -1))
    check('curves', b.count(), 2)
    check('curves[0]', curve(b), ([(1.0, 2.0, 0.0, 0.0)], (2, 2)))
    check('curves[1] (null)', curve(b), ([], (2, 2)))
    check('gradients', b.count(), 1)
    check('gradients[0]', gradient(b), ([(255, 255, 255, 255)] * 2 + [(0, 0, 0, 0)] * 6, (0, 65535) + (0,) * 6,
                                        (0, 65535) + (0,) * 6, (2, 2)))
    check('offsets', b.take('9i'), (2, 5, 6, 7, 8, 0, 0, 0, 0))
    check('styles', b.count(), 1)
    check('styles[0]', style(b), default_style('a', False))
    check('after', b.take('i'), 99)
    check('end of builtin block', b.at, len(b.data))
    print('builtin field block of %d bytes decoded' % len(b.data))


def main():
    binary, out = sys.argv[1], sys.argv[2]
    env = dict(os.environ, NORVA_SCRIPT_FIELD_DUMP=out)
    run = subprocess.run([binary, '--gtest_filter=ScriptFieldTest.AllKindsReadBackEqualAndKeepUnsavedFieldsOut:'
                                  'ScriptFieldTest.BuiltinClassKindsReadBackEqual'], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode('utf-8', 'replace'))
        return 1
    with open(out + '.bin', 'rb') as f:
        b = Block(f.read())
    with open(out + '.ids') as f:
        id_a, id_b, id_b_transform = (int(x) for x in f.read().split())

    matrix = tuple(float((k % 4) * 4 + k // 4) for k in range(16))
    check('flag', b.small('B'), 1)
    check('small', b.small('B'), 200)
    check('signedSmall', b.small('b'), -5)
    check('count', b.take('i'), -123456)
    check('ratio', b.take('f'), 1.5)
    check('precise', b.take('d'), 2.25)
    check('text', b.text(), 'h\u00e9llo')
    check('v2', b.take('2f'), (1.0, 2.0))
    check('v3', b.take('3f'), (3.0, 4.0, 5.0))
    check('v4', b.take('4f'), (6.0, 7.0, 8.0, 9.0))
    check('rect', b.take('4f'), (10.0, 11.0, 12.0, 13.0))
    check('rotation', b.take('4f'), (0.5, 0.25, 0.125, 1.0))
    check('matrix', b.take('16f'), matrix)
    check('bounds', b.take('6f'), (1.0, 2.0, 3.0, 4.0, 5.0, 6.0))
    check('color', b.take('4f'), (0.25, 0.5, 0.75, 1.0))
    check('color32', b.take('4B'), (10, 20, 30, 40))
    check('smallEnum', b.small('B'), 2)
    check('plainEnum', b.take('i'), 7)
    check('inner.weight', b.take('f'), 4.0)
    check('inner.label', b.text(), 'in')
    check('inner.link', b.take('2i'), (id_b, 0))
    check('pair', b.take('i2f'), (77, -1.0, -2.0))
    check('target', b.take('2i'), (id_a, 0))
    check('place', b.take('2i'), (id_b_transform, 0))
    check('flags', b.count(), 3)
    check('flags elements', b.take('3B'), (1, 0, 1))
    b.align()
    check('numbers', b.take('4i'), (3, 1, 2, 3))
    check('words', b.count(), 3)
    check('words elements', [b.text() for _ in range(3)], ['ab', '', ''])
    check('points', b.count(), 2)
    check('points elements', b.take('6f'), (1.0, 1.0, 1.0, 2.0, 2.0, 2.0))
    check('matrices', b.count(), 1)
    check('matrices[0]', b.take('16f'), tuple(100.0 + v for v in matrix))
    check('longs', b.count(), 2)
    check('longs elements', b.take('2q'), (1 << 40, -2))
    check('shorts', b.count(), 3)
    check('shorts elements', b.take('3h'), (1, -1, 300))
    b.align()
    check('floats', b.take('if'), (1, 0.5))
    check('names', b.count(), 2)
    check('names elements', [b.text(), b.text()], ['x', 'yz'])
    check('targets', b.count(), 3)
    check('targets elements', b.take('6i'), (id_a, 0, 0, 0, id_b, 0))
    check('inners', b.count(), 1)
    check('inners[0]', (b.take('f'), b.text(), b.take('2i')), (9.0, 'e', (0, 0)))
    check('pairs', b.count(), 2)
    check('pairs elements', b.take('i2fi2f'), (1, 2.0, 3.0, 4, 5.0, 6.0))
    check('kept', b.take('i'), 42)
    check('end of block', b.at, len(b.data))
    print('field block of %d bytes decoded' % len(b.data))
    check_builtin(out + '.builtin.bin')
    return 0


if __name__ == '__main__':
    sys.exit(main())
