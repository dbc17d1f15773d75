#!/usr/bin/env python3
"""The game's A-law codes for every 16-bit sample (from -32768 up) against
audioop.lin2alaw. Usage: check_alaw.py CODES_FILE"""
import struct
import sys
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

ours = open(sys.argv[1], "rb").read()
samples = struct.pack("<65536h", *range(-32768, 32768))
theirs = audioop.lin2alaw(samples, 2)
if ours != theirs:
    wrong = [i - 32768 for i in range(65536) if ours[i] != theirs[i]]
    sys.exit("%d samples differ, first %s: ours %#x, audioop %#x"
             % (len(wrong), wrong[0], ours[wrong[0] + 32768], theirs[wrong[0] + 32768]))
print("all 65536 samples agree")
