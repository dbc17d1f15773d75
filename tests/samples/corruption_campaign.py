"""Seeded corruption of the sample's data folder, each case run through the player.

Usage: corruption_campaign.py PLAYER SAMPLE_DATA SCRATCH FIRST_SEED COUNT [JOBS]

Every seed damages one copy of the data folder and its builtin resource file:
one byte of an object's data flipped, the file cut short, two references of the
file swapped, a count word (a small whole number in an object's data) or a field
of the object table set to an extreme, or, in the global managers of mainData, a
float word set to NaN, an infinity or an extreme, or a count word set to an
extreme; in mainData, level0 (level 1, which the sample loads after two seconds)
or the builtin resource file. The player runs each copy headless past the level-1
load and must end by itself, with an exit status of 0 or 1 and no sanitizer
report; a crash, a hang or a sanitizer report fails the seed. The failing seeds
are listed with the mutation and the end of the player's error output.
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

RESOURCES = os.path.join("..", "Data", "norva default resources")
FILES = ("mainData", "level0", RESOURCES)
# The global managers of mainData (class IDs): settings, input, build, graphics, quality,
# scripts, tags, time, delayed calls, resources, script mapper, 3D and 2D physics,
# audio, navigation layers.
MANAGERS = {129, 13, 141, 30, 47, 116, 78, 5, 98, 147, 94, 55, 19, 11, 126}
EXTREME_WORDS = (0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x10000000, 0xFFFF, 0)
EXTREME_FLOATS = (float("nan"), float("inf"), float("-inf"), 3.4028235e38, -3.4028235e38, 1e30, -1e30, 1e-45)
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


def words(parsed, objects, keep):
    """File offsets of the 4-byte words inside the objects' data whose value keep accepts."""
    order = ">" if parsed["endianness"] else "<"
    found = []
    for o in objects:
        for at in range(0, o["size"] - 3, 4):
            if keep(struct.unpack_from(order + "I", o["data"], at)[0], struct.unpack_from(order + "f", o["data"], at)[0]):
                found.append(o["start"] + at)
    return found


def is_count(word, _):
    return 1 <= word <= 256


def is_plain_float(word, value):
    return word != 0 and 1e-6 <= abs(value) <= 1e6


def table_fields(image, parsed):
    """File offsets of the object table's fields (start, size, type, class) of every entry."""
    order = ">" if parsed["endianness"] else "<"
    fields = []
    for o in parsed["objects"]:
        entry = struct.pack(order + "iiiH", o["start"] - parsed["data_offset"], o["size"], o["type_id"], o["class_id"])
        at = image.find(entry, 20)
        if at >= 0:
            fields += [at, at + 4, at + 8]
    return fields


def mutate(image, rng, managers):
    """One damage of the file image; returns (new image, description). managers: the file
    holds the global managers."""
    try:
        parsed = read_serialized_file(image)
    except FormatError:
        parsed = None
    kinds = ["flip", "truncate"]
    slots = reference_slots(parsed) if parsed else []
    if len(slots) >= 2:
        kinds.append("swap")
    choices = {}
    if parsed:
        choices["count"] = words(parsed, parsed["objects"], is_count)
        choices["table"] = table_fields(image, parsed)
        if managers:
            held = [o for o in parsed["objects"] if o["class_id"] in MANAGERS]
            choices["manager float"] = words(parsed, held, is_plain_float)
            choices["manager count"] = words(parsed, held, is_count)
    kinds += [k for k, v in choices.items() if v]
    # The global managers' words are few beside the scene's: they are picked more often.
    kinds += [k for k in ("manager float", "manager float", "manager count") if choices.get(k)]
    kind = rng.choice(kinds)
    data = bytearray(image)
    order = ">" if parsed and parsed["endianness"] else "<"
    if kind in ("count", "table", "manager count"):
        at = rng.choice(choices[kind])
        value = rng.choice(EXTREME_WORDS)
        struct.pack_into(order + "I", data, at, value)
        return bytes(data), "%s word at %d set to 0x%x" % (kind, at, value)
    if kind == "manager float":
        at = rng.choice(choices[kind])
        value = rng.choice(EXTREME_FLOATS)
        struct.pack_into(order + "f", data, at, value)
        return bytes(data), "manager float at %d set to %r" % (at, value)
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
    # The copy's parent holds its own builtin resource file, as an application folder does.
    root = os.path.join(scratch, "seed%d" % seed)
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(sample, os.path.join(root, "Sample"))
    os.makedirs(os.path.join(root, "Data"))
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(sample)), "Data", "norva default resources"),
                os.path.join(root, "Data"))
    folder = os.path.join(root, "Sample")
    source = os.path.normpath(os.path.join(folder, name))
    with open(source, "rb") as f:
        image, what = mutate(f.read(), rng, name == "mainData")
    with open(source, "wb") as f:
        f.write(image)
    name = os.path.basename(name)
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
    shutil.rmtree(root, ignore_errors=True)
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
