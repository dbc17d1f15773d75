#!/usr/bin/env python3
"""Decodes the field block of the all-kinds fixture script on its own and checks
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


def main():
    binary, out = sys.argv[1], sys.argv[2]
    env = dict(os.environ, NORVA_SCRIPT_FIELD_DUMP=out)
    run = subprocess.run([binary, '--gtest_filter=ScriptFieldTest.AllKindsReadBackEqualAndKeepUnsavedFieldsOut'], env=env,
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
    return 0


if __name__ == '__main__':
    sys.exit(main())
