"""The sample project's data folder (SampleData/) and runs of norva-player on it.

Usage: test_sample.py CASE PLAYER SAMPLE_DATA SCRATCH THROWING_ASSEMBLY DATAWRITER DESCRIPTION
Cases: data (the files read back by the independent reader), run (the scripts'
lines in order, the load progress, the run count across two runs, the
screenshot), damaged (a truncated mainData, a truncated level 1, a missing
script assembly, a script whose Awake throws), folders (a table of damaged
data folders: their exit statuses and error lines), interrupt (Ctrl-C ends a
run through the terminate path, the preferences saved), handmade (hostile
hierarchies in the sample's mainData: a 100,000-level chain and a child
transform on its parent's game object).
"""
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Classes"))
sys.path.insert(0, os.path.join(HERE, "..", "Runtime", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from test_player import check_png_colour, expect_in_order, fail  # noqa: E402

PLAYER_SETTINGS, INPUT_MANAGER, BUILD_SETTINGS, QUALITY_SETTINGS = 129, 13, 141, 47
GRAPHICS_SETTINGS, MONO_MANAGER = 30, 116
TAG_MANAGER, TIME_MANAGER, DELAYED_CALL_MANAGER, RESOURCE_MANAGER, SCRIPT_MAPPER = 78, 5, 98, 147, 94
PHYSICS_MANAGER, PHYSICS_2D_SETTINGS, AUDIO_MANAGER, NAV_MESH_LAYERS = 55, 19, 11, 126
GAME_OBJECT, TRANSFORM, MONO_BEHAVIOUR, MONO_SCRIPT = 1, 4, 114, 115
# Every global manager the player loads: none is made from code.
MANAGERS = [PLAYER_SETTINGS, INPUT_MANAGER, BUILD_SETTINGS, GRAPHICS_SETTINGS, QUALITY_SETTINGS, MONO_MANAGER,
            TAG_MANAGER, TIME_MANAGER, DELAYED_CALL_MANAGER, RESOURCE_MANAGER, SCRIPT_MAPPER, PHYSICS_MANAGER, PHYSICS_2D_SETTINGS,
            AUDIO_MANAGER, NAV_MESH_LAYERS]
# Level 0 is mainData's scene; level i > 0 is the file "level<i-1>".
LEVEL1_FILE = "level0"
FRAMES = 180    # 6 seconds of the sample's game time at 30 frames a second

# What a person follows in the output of one run, in this order. The load's
# progress lines come between "loading" and "loaded"; the load runs beside
# the frames, so the lines of later seconds may come before or after it.
SCRIPT_LINES = [
    "RunCounter: this is run 1 of the sample",
    "Gardener: the Pet is in the House",
    "Gardener: moved the Pet to the Garden at (2.0, 0.0, -1.0)",
    "House: the bell rings (1)",
    "Pet: the Pet ate 3 apples from the house",
    "Pet: 1 second(s) in the garden",
    "House: the bell rings (2)",
    "Pet: 2 second(s) in the garden",
    "LevelLoader: loading level 1 additively",
    "Ball: awake in the Playroom",
    "Ball: the playroom joined level 0 (Garden)",
    "LevelLoader: level 1 loaded, progress 100%",
]
LATER_LINES = ["Pet: 2 second(s) in the garden", "Pet: 4 second(s) in the garden", "House: the bell rings (6)"]
PROGRESS = re.compile(r"^LevelLoader: progress (\d+)%$")
SCRIPT_MISSING = "The referenced script on this Behaviour is missing!"
ASSEMBLY_MISSING = 'Loading script assembly "Managed/Sample.dll" failed!'
LEVEL1_CORRUPTED = "Failed to read file '%s' because it is corrupted." % LEVEL1_FILE
LEVEL1_FAILED = "LevelLoader: loading level 1 failed"
SUMMARY = "norva-player: presented %d frames; %d error and %d warning lines logged"
AWAKE_THROWS = "InvalidOperationException: the pet refuses to wake up"


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return read_serialized_file(f.read())


def objects_by_path(parsed):
    return {o["path_id"]: o for o in parsed["objects"]}


def script_class(objects, behaviour_id, game_object_id, script_fields=None):
    """The class name of a script component's script (both in the same file); the
    bytes of the script's own fields go to script_fields[class name]."""
    behaviour = objects[behaviour_id]
    r = ObjectBytes(behaviour["data"])
    if behaviour["class_id"] != MONO_BEHAVIOUR or r.pptr()[1] != game_object_id:
        fail("component %d is not a script component of game object %d" % (behaviour_id, game_object_id))
    r.u8()
    r.align()
    script = objects[r.pptr()[1]]
    r.string()
    if script["class_id"] != MONO_SCRIPT:
        fail("script component %d: bad layout or script" % behaviour_id)
    s = ObjectBytes(script["data"])
    name = s.string()
    s.i32()
    s.u32()
    class_name, namespace, assembly = s.string(), s.string(), s.string()
    if (name, namespace, assembly) != (class_name, "", "Sample.dll"):
        fail("script %s: %r %r %r" % (class_name, name, namespace, assembly))
    if script_fields is not None:
        script_fields[class_name] = r
    elif not r.at_end():
        fail("script component %d: bytes after m_Name" % behaviour_id)
    return class_name


def read_game_objects(parsed, script_fields=None):
    """Name -> (transform path ID, parent transform path ID, child transform path IDs, script classes)."""
    objects = objects_by_path(parsed)
    found = {}
    for o in parsed["objects"]:
        if o["class_id"] != GAME_OBJECT:
            continue
        r = ObjectBytes(o["data"])
        components = [(r.i32(), r.pptr()[1]) for _ in range(r.i32())]
        if not components or components[0][0] != TRANSFORM:
            fail("game object %d does not start with a transform" % o["path_id"])
        transform_id = components[0][1]
        scripts = [script_class(objects, pid, o["path_id"], script_fields) for cls, pid in components[1:] if cls == MONO_BEHAVIOUR]
        if len(scripts) != len(components) - 1:
            fail("game object %d has components other than a transform and scripts" % o["path_id"])
        r.u32()
        name = r.string()
        transform = objects[transform_id]
        if transform["class_id"] != TRANSFORM:
            fail("%s: component %d is not a transform" % (name, transform_id))
        t = ObjectBytes(transform["data"])
        if t.pptr()[1] != o["path_id"]:
            fail("%s: its transform names another game object" % name)
        for _ in range(10):
            t.f32()
        children = [t.pptr()[1] for _ in range(t.i32())]
        parent = t.pptr()[1]
        if not t.at_end():
            fail("%s: transform has trailing bytes" % name)
        found[name] = (transform_id, parent, children, scripts)
    return found


def case_data(player, data, scratch):
    main = read(data, "mainData")
    managers = sorted(o["class_id"] for o in main["objects"] if o["class_id"] in MANAGERS)
    if managers != sorted(MANAGERS):
        fail("mainData managers %s" % managers)
    build = next(o for o in main["objects"] if o["class_id"] == BUILD_SETTINGS)
    r = ObjectBytes(build["data"])
    levels = [r.string() for _ in range(r.i32())]
    if levels != ["Assets/Sample/Garden.scene", "Assets/Sample/Playroom.scene"]:
        fail("build settings levels %s" % levels)
    mono = next(o for o in main["objects"] if o["class_id"] == MONO_MANAGER)
    r = ObjectBytes(mono["data"])
    scripts = [r.pptr() for _ in range(r.i32())]
    assemblies = [r.string() for _ in range(r.i32())]
    if scripts or assemblies != ["NorvaEngine.dll", "NorvaEditor.dll", "Sample.dll"] or not r.at_end():
        fail("script manager: scripts %s, assemblies %s" % (scripts, assemblies))
    for name in ("NorvaEngine.dll", "Sample.dll"):
        if not os.path.isfile(os.path.join(data, "Managed", name)):
            fail("Managed/%s is missing" % name)

    fields = {}
    garden = read_game_objects(main, fields)
    if sorted(garden) != ["Garden", "House", "Pet"]:
        fail("level 0 game objects %s" % sorted(garden))
    house, pet = garden["House"], garden["Pet"]
    if pet[1] != house[0] or house[2] != [pet[0]] or garden["Garden"][1] != 0:
        fail("level 0 hierarchy %s" % garden)
    if [garden[n][3] for n in ("Garden", "House", "Pet")] != [["RunCounter", "Gardener", "LevelLoader"], ["House"], ["Pet"]]:
        fail("level 0 scripts %s" % garden)
    # The script fields the description sets: the gardener's pet (a reference to
    # the pet's transform) and spot, the house's apples; the others have none.
    gardener, house_script = fields.pop("Gardener"), fields.pop("House")
    values = (gardener.pptr(), [gardener.f32() for _ in range(3)], house_script.i32())
    if values != ((0, pet[0]), [2.0, 0.0, -1.0], 3) or not gardener.at_end() or not house_script.at_end():
        fail("script fields %s" % (values,))
    if any(not r.at_end() for r in fields.values()):
        fail("script fields in %s" % sorted(c for c, r in fields.items() if not r.at_end()))
    playroom = read_game_objects(read(data, LEVEL1_FILE))
    if sorted(playroom) != ["Ball", "Playroom"] or playroom["Ball"][1] != playroom["Playroom"][0]:
        fail("level 1 hierarchy %s" % playroom)
    if playroom["Ball"][3] != ["Ball"] or playroom["Playroom"][3] != []:
        fail("level 1 scripts %s" % playroom)


def run(player, args, scratch, documents=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = documents or scratch
    # The preferences (the run count) live in the documents folder of the run.
    env["NORVA_PREFERENCES_PATH"] = os.path.join(documents or scratch, "player.prefs")
    return subprocess.run([player] + args, cwd=scratch, capture_output=True, text=True, timeout=240, env=env)


def run_sample(player, data, scratch, frames=FRAMES, extra=()):
    """A headless run in a fresh documents folder; exit status 0 and every frame presented."""
    documents = os.path.join(scratch, "documents-" + os.path.basename(data))
    shutil.rmtree(documents, ignore_errors=True)
    os.makedirs(documents)
    r = run(player, ["--headless", "--frames", str(frames), "--size", "80x120"] + list(extra) + [data], scratch, documents)
    lines = r.stdout.splitlines()
    if r.returncode != 0 or r.stderr or not any(l.startswith("norva-player: presented %d frames;" % (frames + 1)) for l in lines):
        fail("%s: exit %d, stderr %r\n%s" % (data, r.returncode, r.stderr, r.stdout))
    return lines


def check_progress(lines):
    """Progress lines between the load's start and end, never going back."""
    start = lines.index("LevelLoader: loading level 1 additively")
    end = lines.index("LevelLoader: level 1 loaded, progress 100%")
    shown = [int(m.group(1)) for m in map(PROGRESS.match, lines[start:end]) if m]
    if not shown or shown != sorted(shown) or shown[-1] > 100 or any(PROGRESS.match(l) for l in lines[end:]):
        fail("load progress lines %s" % shown)


def case_run(player, data, scratch):
    shot = os.path.join(scratch, "sample.png")
    lines = run_sample(player, data, scratch, extra=["--screenshot", shot])
    if any(line.startswith("Loading manager failed") for line in lines):
        fail("a global manager of mainData was made from code:\n" + "\n".join(lines))
    expect_in_order(lines, ["-> applicationDidFinishLaunching()", "Mono path[0] = '%s'" % os.path.join(data, "Managed"),
                            "-> applicationDidBecomeActive()", "Creating OpenGL ES 3.0 graphics device"] + SCRIPT_LINES +
                           ["-> applicationWillTerminate()", SUMMARY % (FRAMES + 1, 0, 0)])
    expect_in_order(lines, LATER_LINES)
    check_progress(lines)
    check_png_colour(shot, 80, 120)

    # The preferences count the runs: a second run in the same documents folder
    # shows the next count. A relative data folder runs the same data.
    documents = os.path.join(scratch, "documents-twice")
    os.makedirs(documents)
    for count in (1, 2):
        r = run(player, ["--headless", "--frames", "2", os.path.relpath(data, scratch)], scratch, documents)
        wanted = "RunCounter: this is run %d of the sample" % count
        if r.returncode != 0 or wanted not in r.stdout.splitlines():
            fail("run %d: exit %d, no %r\n%s%s" % (count, r.returncode, wanted, r.stdout, r.stderr))


def damaged_copy(data, scratch, name):
    copy = os.path.join(scratch, name)
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(data, copy)
    return copy


def expect_once(lines, message, what):
    if lines.count(message) != 1:
        fail("%s: %r appears %d times\n%s" % (what, message, lines.count(message), "\n".join(lines)))


def case_damaged(player, data, scratch):
    throwing = sys.argv[5]
    # A truncated mainData: one clear error, exit status 1.
    damaged = damaged_copy(data, scratch, "CutMainData")
    main = os.path.join(damaged, "mainData")
    with open(main, "rb") as f:
        good = f.read()
    for size in (7, len(good) // 2, len(good) - 1):
        with open(main, "wb") as f:
            f.write(good[:size])
        r = run(player, ["--headless", "--frames", "3", damaged], scratch)
        errors = r.stderr.splitlines()
        if r.returncode != 1 or len(errors) != 1 or "is not a readable data file" not in errors[0]:
            fail("mainData cut to %d bytes: exit %d, stderr %r" % (size, r.returncode, r.stderr))

    # A truncated level 1: its load reports the file once and brings no object;
    # level 0 plays on to the end.
    damaged = damaged_copy(data, scratch, "CutLevel1")
    level1 = os.path.join(damaged, LEVEL1_FILE)
    with open(level1, "rb") as f:
        good = f.read()
    for size in (7, len(good) // 2):
        with open(level1, "wb") as f:
            f.write(good[:size])
        lines = run_sample(player, damaged, scratch)
        expect_once(lines, LEVEL1_CORRUPTED, "level 1 cut to %d bytes" % size)
        expect_once(lines, LEVEL1_FAILED, "level 1 cut to %d bytes" % size)
        loaded = [l for l in SCRIPT_LINES if not l.startswith("Ball:") and "loaded, progress" not in l]
        expect_in_order(lines, loaded + [LEVEL1_FAILED] + LATER_LINES[1:])
        if any("level 1 loaded" in l for l in lines):
            fail("level 1 cut to %d bytes: the load said it loaded" % size)
        if any(l.startswith("Ball:") for l in lines):
            fail("level 1 cut to %d bytes: a ball was loaded" % size)

    # No script assembly: the missing assembly is reported once (not once per
    # script component); the objects stay, the frames run to the end.
    damaged = damaged_copy(data, scratch, "NoScripts")
    for suffix in ("", ".mdb"):
        os.remove(os.path.join(damaged, "Managed", "Sample.dll" + suffix))
    lines = run_sample(player, damaged, scratch)
    expect_once(lines, ASSEMBLY_MISSING, "no script assembly")
    if SCRIPT_MISSING in lines or any(l.split(":")[0] in ("RunCounter", "Gardener", "House", "Pet") for l in lines):
        fail("no script assembly: more than the one error\n%s" % "\n".join(lines))

    # The pet's Awake throws: one exception; the pet's component is disabled (it
    # counts no seconds), every other object plays on.
    damaged = damaged_copy(data, scratch, "ThrowingAwake")
    shutil.copyfile(throwing, os.path.join(damaged, "Managed", "Sample.dll"))
    os.remove(os.path.join(damaged, "Managed", "Sample.dll.mdb"))
    lines = run_sample(player, damaged, scratch)
    expect_once(lines, AWAKE_THROWS, "throwing Awake")
    expect_in_order(lines, [SCRIPT_LINES[0], AWAKE_THROWS] + [l for l in SCRIPT_LINES[1:] if "second(s)" not in l] +
                    ["House: the bell rings (6)"])
    if any("second(s) in the garden" in l for l in lines):
        fail("throwing Awake: the disabled pet counted seconds")


def damage_file(folder, name, how):
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        image = bytearray(f.read())
    if how == "truncated":
        image = image[:len(image) // 2]
    elif how == "garbage":
        image = bytearray(random.Random(len(image)).randrange(256) for _ in image)
    elif how == "bitflip":
        # A bit of the header's file size: the file no longer matches its own header.
        image[6] ^= 0x10
    elif how == "missing":
        os.remove(path)
        return
    with open(path, "wb") as f:
        f.write(image)


def retype_player_settings(folder):
    """mainData's player settings listed as a text asset in the object table: the
    preloaded global managers cannot all be loaded."""
    path = os.path.join(folder, "mainData")
    with open(path, "rb") as f:
        image = bytearray(f.read())
    parsed = read_serialized_file(bytes(image))
    entry = next(o for o in parsed["objects"] if o["class_id"] == PLAYER_SETTINGS)
    order = ">" if parsed["endianness"] else "<"
    fields = (entry["path_id"], entry["start"] - parsed["data_offset"], entry["size"], entry["type_id"])
    found = image.find(struct.pack(order + "iiiiH", *fields, PLAYER_SETTINGS), 20, 20 + parsed["metadata_size"])
    if found < 0:
        fail("player settings entry not found in the object table")
    image[found + 16:found + 18] = struct.pack(order + "H", 49)
    with open(path, "wb") as f:
        f.write(image)


def case_folders(player, data, scratch):
    # Each damaged copy runs with --strict past the level-1 load: the status tells what
    # happened and the error stream holds one line, none of them crashes or hangs.
    cases = [
        ("mainData", "truncated", 1, "is not a readable data file"),
        ("mainData", "garbage", 1, "is not a readable data file"),
        ("mainData", "bitflip", 1, "is not a readable data file"),
        ("level0", "truncated", 3, "error lines (--strict)"),
        ("level0", "garbage", 3, "error lines (--strict)"),
        ("level0", "bitflip", 3, "error lines (--strict)"),
        ("Managed/NorvaEngine.dll", "missing", 1, "'Managed/NorvaEngine.dll' is missing or cannot be loaded"),
        ("Managed/NorvaEngine.dll", "garbage", 1, "'Managed/NorvaEngine.dll' is missing or cannot be loaded"),
        ("mainData", "managers", 1, "global managers"),
        (None, "intact", 0, None),
    ]
    for name, how, status, text in cases:
        what = "%s %s" % (name, how)
        copy = damaged_copy(data, scratch, "Folder")
        if how == "managers":
            retype_player_settings(copy)
        elif name is not None:
            damage_file(copy, name, how)
        r = run(player, ["--headless", "--strict", "--frames", "100", "--size", "40x60", copy], scratch)
        errors = r.stderr.splitlines()
        if r.returncode != status or len(errors) != (0 if status == 0 else 1) or (text and text not in errors[0]):
            fail("%s: exit %d (wanted %d), stderr %r" % (what, r.returncode, status, r.stderr))


def case_interrupt(player, data, scratch):
    # Ctrl-C ends the run after the frame: the application hears it terminate, the
    # preferences are saved, so the next run counts on.
    documents = os.path.join(scratch, "documents-interrupted")
    os.makedirs(documents)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = documents
    env["NORVA_PREFERENCES_PATH"] = os.path.join(documents, "player.prefs")
    proc = subprocess.Popen([player, "--headless", "--frames", "100000", "--size", "40x60", data], cwd=scratch, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        lines = []
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            if line.startswith("Pet: 1 second(s) in the garden"):
                proc.send_signal(signal.SIGINT)
                break
        out, err = proc.communicate(timeout=120)
    finally:
        if proc.poll() is None:
            proc.kill()
    lines += out.splitlines()
    if proc.returncode != 0 or err:
        fail("interrupted run: exit %d, stderr %r" % (proc.returncode, err))
    expect_in_order(lines, ["RunCounter: this is run 1 of the sample", "-> applicationWillTerminate()"])
    if not any(l.startswith("norva-player: presented ") for l in lines):
        fail("interrupted run: no summary line\n" + "\n".join(lines))
    r = run(player, ["--headless", "--frames", "2", data], scratch, documents)
    if r.returncode != 0 or "RunCounter: this is run 2 of the sample" not in r.stdout.splitlines():
        fail("run after the interrupted one: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr))


CHAIN_LEVELS = 100000
CHAIN_FIRST_ID = 1000001


def chain_lines(levels, first):
    """Field lines of mainData's chain: game object k with transform k + 1 (IDs from
    first), each transform the only child of the one before."""
    out = []
    for i in range(levels):
        go, tr = first + 2 * i, first + 2 * i + 1
        out.append("object %d GameObject\ncount 1\nint 4\npptr mainData %d\nuint 0\nstring \"Link\"\nuint16 0\nbool 1" % (go, tr))
        out.append("object %d Transform\npptr mainData %d\nfloat 0\nfloat 0\nfloat 0\nfloat 1\nfloat 0\nfloat 1\nfloat 0\n"
                   "float 1\nfloat 1\nfloat 1" % (tr, go))
        out.append("count 1\npptr mainData %d" % (tr + 2) if i + 1 < levels else "count 0")
        out.append("pptr mainData %d" % (tr - 2) if i > 0 else "pptr null")
    return "\n".join(out) + "\n"


# A child transform that names its parent's game object as its own, while its own
# game object lists it.
SHARED_GAME_OBJECT = """gameobject Shelf
  m_IsActive = 1
component Transform
  m_Children = [Bowl]
gameobject Bowl
  m_IsActive = 1
component Transform
  m_Father = Shelf
  m_GameObject = Shelf
"""


def case_handmade(player, data, scratch):
    # Both spliced into the sample's mainData: the player loads and awakes them with the
    # first level, reports the repairs, runs past the level-1 load and ends cleanly.
    writer, description = sys.argv[6:8]
    with open(description) as f:
        text = f.read()
    at = text.index("\nfile level0")
    text = text[:at] + "\n" + SHARED_GAME_OBJECT + chain_lines(CHAIN_LEVELS, CHAIN_FIRST_ID) + text[at:]
    copy = damaged_copy(data, scratch, "Handmade")
    for name in ("mainData", "level0"):
        os.remove(os.path.join(copy, name))
    with open(os.path.join(scratch, "handmade.txt"), "w") as f:
        f.write(text)
    r = subprocess.run([writer, "--out", copy, "--managed", os.path.join(copy, "Managed"), os.path.join(scratch, "handmade.txt")],
                       capture_output=True, text=True, timeout=240)
    if r.returncode != 0:
        fail("writing the hand-made mainData: %s" % r.stderr)
    lines = run_sample(player, copy, scratch, frames=110)
    cuts = sum(1 for l in lines if "Transform hierarchy is deeper than 2000 levels" in l)
    if cuts != CHAIN_LEVELS // 2001:
        fail("the chain was cut %d times" % cuts)
    if not any("Failed to load component (Transform)! Removing it!" in l or
               "Component (Transform) has a broken GameObject reference. Fixing!" in l for l in lines):
        fail("the shared game object was not reported")
    expect_in_order(lines, SCRIPT_LINES)


def main():
    case, player, data, scratch = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    globals()["case_" + case](player, os.path.abspath(data), scratch)
    print("ok")


if __name__ == "__main__":
    main()
