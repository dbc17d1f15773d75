"""Seeded corruption of the sample's data folder, each case run through the player.

Usage: corruption_campaign.py PLAYER SAMPLE_DATA SCRATCH FIRST_SEED COUNT [JOBS]

Every seed damages one copy of the data folder: one byte of an object's data
flipped, the file cut short, or two references of the file swapped, in
mainData or in level0 (level 1, which the sample loads after two seconds).
The player runs each copy headless past the level-1 load and must end by
itself, with an exit status of 0 or 1 and no sanitizer report; a crash, a
hang or a sanitizer report fails the seed. The failing seeds are listed with
the mutation and the end of the player's error output.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Runtime", "Serialization", "SerializedFile"))
from serialized_file_reader import FormatError, read_serialized_file  # noqa: E402

FILES = ("mainData", "level0")
# Past the level-1 load (it starts after 2.2 game seconds, at 30 frames a second).
FRAMES = 110
TIMEOUT = 180
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer")


def reference_slots(parsed):
    """File offsets of the path-ID words of same-file references: a zero file ID
    followed by a path ID of the file, at 4-byte steps inside an object's data."""
    ids = {o["path_id"] for o in parsed["objects"]}
    slots = []
    for o in parsed["objects"]:
        data = o["data"]
        for at in range(0, len(data) - 7, 4):
            file_id, path_id = struct.unpack_from("<ii", data, at)
            if file_id == 0 and path_id in ids:
                slots.append(o["start"] + at + 4)
    return slots


def mutate(image, rng):
    """One damage of the file image; returns (new image, description)."""
    try:
        parsed = read_serialized_file(image)
    except FormatError:
        parsed = None
    kinds = ["flip", "truncate"]
    slots = reference_slots(parsed) if parsed else []
    if len(slots) >= 2:
        kinds.append("swap")
    kind = rng.choice(kinds)
    data = bytearray(image)
    if kind == "flip":
        objects = [o for o in parsed["objects"] if o["size"] > 0] if parsed else []
        if objects:
            o = rng.choice(objects)
            at = o["start"] + rng.randrange(o["size"])
        else:
            at = rng.randrange(len(data))
        data[at] ^= rng.randrange(1, 256)
        return bytes(data), "flip byte %d" % at
    if kind == "truncate":
        size = rng.randrange(len(data))
        return bytes(data[:size]), "cut to %d bytes" % size
    a, b = rng.sample(slots, 2)
    data[a:a + 4], data[b:b + 4] = image[b:b + 4], image[a:a + 4]
    return bytes(data), "swap references at %d and %d" % (a, b)


def run_case(player, sample, scratch, seed):
    rng = random.Random(seed)
    name = rng.choice(FILES)
    folder = os.path.join(scratch, "seed%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(sample, folder)
    with open(os.path.join(sample, name), "rb") as f:
        image, what = mutate(f.read(), rng)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(image)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = folder
    env["NORVA_PREFERENCES_PATH"] = os.path.join(folder, "player.prefs")
    label = "seed %d: %s %s" % (seed, name, what)
    try:
        r = subprocess.run([player, "--headless", "--frames", str(FRAMES), "--size", "40x60", folder],
                           capture_output=True, text=True, errors="replace", timeout=TIMEOUT, env=env)
    except subprocess.TimeoutExpired:
        return "%s: no end after %d s" % (label, TIMEOUT)
    output = r.stdout + r.stderr
    if r.returncode not in (0, 1) or any(mark in output for mark in SANITIZER_MARKS):
        tail = "\n".join(r.stderr.splitlines()[-40:])
        return "%s: exit %d\n%s" % (label, r.returncode, tail)
    shutil.rmtree(folder, ignore_errors=True)
    return None


def main():
    player, sample, scratch = sys.argv[1:4]
    first, count = int(sys.argv[4]), int(sys.argv[5])
    jobs = int(sys.argv[6]) if len(sys.argv) > 6 else 2
    os.makedirs(scratch, exist_ok=True)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda seed: run_case(player, sample, scratch, seed), range(first, first + count)))
    failures = [r for r in results if r]
    for failure in failures:
        print("FAIL " + failure)
    print("%d of %d seeds failed" % (len(failures), count))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
