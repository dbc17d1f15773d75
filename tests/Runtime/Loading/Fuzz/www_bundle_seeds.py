#!/usr/bin/env python3
"""Seeds of the download fuzzer from the web stream seeds: each bundle as the body of a
response announcing its length, once for a plain download and once for a cached one.

  www_bundle_seeds.py BUNDLE_FOLDER OUT_FOLDER
"""
import os
import sys

FLAGS = {"": 0x04, "-cached": 0x0C}


def main():
    source, out = sys.argv[1:3]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(source)):
        with open(os.path.join(source, name), "rb") as f:
            body = f.read()
        for suffix, flags in FLAGS.items():
            with open(os.path.join(out, name + suffix), "wb") as f:
                f.write(bytes([flags]) + b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body)


if __name__ == "__main__":
    main()
