#!/usr/bin/env python3
"""The game's boot in norva-player against the loopback game server: it reads
its configuration, text table and progress definitions, signs in, logs in,
loads the own user and progress, and logs each result. The session token the
server hands out never reaches the player's output or its files. Then one run
per fault of the server's sign-in reply: each ends in its completion or event,
the player exits cleanly and nothing is thrown.

Usage: test_boot.py PLAYER DATA SCRATCH GameProtocolTable.cs
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

TOKEN = "tok-7f3a9c"
FRAMES = 300


# fault, frames, the lines the run must log.
FAULTS = [
    ("types", FRAMES, ["boot: sign-in completed failed"]),
    ("missing", FRAMES, ["boot: sign-in completed failed"]),
    ("truncated 6", FRAMES, ["boot: event SignInFailed", "boot: sign-in completed failed"]),
    ("http500 6", FRAMES, ["boot: event SignInFailed", "boot: sign-in completed failed"]),
    ("status:notice", FRAMES, ["boot: event ServerNotice"]),
    ("status:closed", FRAMES, ["boot: event ServerRefused"]),
    ("status:neterr", FRAMES, ["boot: event NetworkError"]),
]


def start_server(table, content):
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "game_server.py"), table, content],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    first = server.stdout.readline().split()
    if len(first) != 2 or first[0] != "port":
        fail("the game server did not start: %r" % first)
    return server, int(first[1])


def lay_out_bundle(bundle, port):
    """The player's raw files, under the bundle folder it is pointed at."""
    raw = os.path.join(bundle, "Data", "Raw")
    shutil.rmtree(bundle, ignore_errors=True)
    shutil.copytree(os.path.join(HERE, "Raw"), raw)
    with open(os.path.join(HERE, "config.xml.in")) as f:
        text = f.read().replace("PORT", str(port))
    with open(os.path.join(raw, "config.xml"), "w") as f:
        f.write(text)
    os.environ["NORVA_BUNDLE_PATH"] = bundle


def expect(lines, wanted):
    for line in wanted:
        if not any(line in got for got in lines):
            fail("no %r in the boot's output:\n%s" % (line, "\n".join(l for l in lines if "boot:" in l)))


def files_holding(folder, text):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                if text.encode() in f.read():
                    found.append(path)
    return found


def write_content(content):
    """The data-file index with one text file for every source, and the file."""
    shutil.rmtree(content, ignore_errors=True)
    os.makedirs(content)
    with open(os.path.join(content, "index.xml"), "w") as f:
        f.write('<files><f id="1" path="hello.txt" name="hello.txt" ver="0" kind="1" src="all" mode="0"/></files>')
    with open(os.path.join(content, "hello.txt"), "w") as f:
        f.write("hello from the content server")


def boot(player, data, scratch, table, fault, frames):
    content = os.path.join(os.path.dirname(scratch), "boot-content")
    write_content(content)
    server, port = start_server(table, content)
    try:
        if fault:
            server.stdin.write("fault %s\n" % fault)
            server.stdin.flush()
            server.stdout.readline()
        lay_out_bundle(scratch + "-bundle", port)
        return run_headless(player, data, scratch, frames, "64x48")
    finally:
        server.stdin.close()
        server.wait(timeout=120)


def main(player, data, scratch, table):
    lines = boot(player, data, scratch, table, None, FRAMES)
    expect(lines, ["boot: configuration 2.0, 2 progress definitions", "boot: sign-in completed ok", "boot: signed in",
                   "boot: login ok as 31", "boot: own user ok 31 level 7", "boot: progress ok",
                   "boot: content file hello.txt hello from the content server", "boot: data files loaded"])
    if any(TOKEN in line for line in lines):
        fail("the session token reached the output")
    leaked = files_holding(scratch, TOKEN)
    if leaked:
        fail("the session token is stored in %s" % leaked)
    for fault, frames, wanted in FAULTS:
        lines = boot(player, data, scratch, table, fault, frames)
        expect(lines, ["boot: configuration 2.0"] + wanted)
        if any("Exception" in line for line in lines) or "boot: signed in" in lines:
            fail("fault %s: thrown or signed in:\n%s" % (fault, "\n".join(lines)))
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:5])
