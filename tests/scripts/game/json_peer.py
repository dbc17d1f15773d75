#!/usr/bin/env python3
"""The Python side of the JSON round trip: reads the JSON the game wrote and
writes the same values back, once with non-ASCII characters escaped and once
as raw UTF-8, for the game to read.

Usage: json_peer.py GameProtocolTable.cs FOLDER
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "netclient"))
from mpcodec import read_table  # noqa: E402

TEXT = "Zo\u00e9 \U0001F43E \"q\"\n"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main(table_path, folder):
    table = read_table(table_path)
    raw = open(os.path.join(folder, "ours.json"), "rb").read()
    if any(b > 126 for b in raw):
        fail("the game's JSON holds unescaped non-ASCII bytes: %r" % raw)
    ours = json.loads(raw.decode("ascii"))
    if ours.get("text") != TEXT:
        fail("text %r" % ours.get("text"))
    if ours.get("big") != 2 ** 60 + 1 or not isinstance(ours["big"], int):
        fail("big %r" % ours.get("big"))
    if ours.get("flag") != int(table["TrueText"]):
        fail("flag %r" % ours.get("flag"))
    if ours.get("ratio") != 0.1:
        fail("ratio %r" % ours.get("ratio"))
    if ours.get("list") != [1, "two", None, {"\u00e9": "\u00fc"}]:
        fail("list %r" % ours.get("list"))
    theirs = {"text": TEXT, "big": 2 ** 60 + 1, "flag": True, "list": [1.5, None, {"\u00e9": []}]}
    with open(os.path.join(folder, "theirs-escaped.json"), "w", encoding="ascii") as f:
        json.dump(theirs, f)
    with open(os.path.join(folder, "theirs-raw.json"), "w", encoding="utf-8") as f:
        json.dump(theirs, f, ensure_ascii=False, indent=2)
    print("ok")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
