"""The sample project's data folder (SampleData/) and runs of norva-player on it.

Usage: test_sample.py CASE PLAYER SAMPLE_DATA SCRATCH
Cases: data (the files read back by the independent reader), run (headless run
with a screenshot), damaged (a truncated mainData gives one clear error).
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Classes"))
sys.path.insert(0, os.path.join(HERE, "..", "Runtime", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from test_player import check_png_colour, expect_in_order, fail  # noqa: E402

PLAYER_SETTINGS, INPUT_MANAGER, BUILD_SETTINGS, QUALITY_SETTINGS = 129, 13, 141, 47
GRAPHICS_SETTINGS = 30
GAME_OBJECT, TRANSFORM = 1, 4


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return read_serialized_file(f.read())


def objects_by_path(parsed):
    return {o["path_id"]: o for o in parsed["objects"]}


def read_game_objects(parsed):
    """Name -> (transform path ID, parent transform path ID, child transform path IDs)."""
    objects = objects_by_path(parsed)
    found = {}
    for o in parsed["objects"]:
        if o["class_id"] != GAME_OBJECT:
            continue
        r = ObjectBytes(o["data"])
        if r.i32() != 1 or r.i32() != TRANSFORM:
            fail("game object %d does not hold one transform" % o["path_id"])
        transform_id = r.pptr()[1]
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
        found[name] = (transform_id, parent, children)
    return found


def case_data(player, data, scratch):
    main = read(data, "mainData")
    classes = sorted(o["class_id"] for o in main["objects"])
    if classes != sorted([PLAYER_SETTINGS, INPUT_MANAGER, BUILD_SETTINGS, GRAPHICS_SETTINGS, QUALITY_SETTINGS]):
        fail("mainData classes %s" % classes)
    build = next(o for o in main["objects"] if o["class_id"] == BUILD_SETTINGS)
    r = ObjectBytes(build["data"])
    levels = [r.string() for _ in range(r.i32())]
    if levels != ["Assets/Sample/Garden.scene", "Assets/Sample/Playroom.scene"]:
        fail("build settings levels %s" % levels)

    garden = read_game_objects(read(data, "level0"))
    if sorted(garden) != ["Garden", "House", "Pet"]:
        fail("level0 game objects %s" % sorted(garden))
    house, pet = garden["House"], garden["Pet"]
    if pet[1] != house[0] or house[2] != [pet[0]] or garden["Garden"][1] != 0:
        fail("level0 hierarchy %s" % garden)
    playroom = read_game_objects(read(data, "level1"))
    if sorted(playroom) != ["Ball", "Playroom"] or playroom["Ball"][1] != playroom["Playroom"][0]:
        fail("level1 hierarchy %s" % playroom)


def run(player, args, scratch):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    return subprocess.run([player] + args, cwd=scratch, capture_output=True, text=True, timeout=240, env=env)


def case_run(player, data, scratch):
    shot = os.path.join(scratch, "sample.png")
    r = run(player, ["--headless", "--frames", "30", "--size", "80x120", "--screenshot", shot, data], scratch)
    if r.returncode != 0:
        fail("exit %d: %s" % (r.returncode, r.stderr))
    lines = r.stdout.splitlines()
    if any("running without the global managers" in line for line in lines + r.stderr.splitlines()):
        fail("the global managers of mainData did not load: %s" % r.stderr)
    expect_in_order(lines, ["-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()",
                            "norva-player: OpenGL ES 3, screen 80x120, target 80x120, samples 0",
                            "-> applicationWillTerminate()", "norva-player: presented 31 frames"])
    check_png_colour(shot, 80, 120)

    # A data folder given relative to the working folder loads the same managers;
    # with no display and no mode switch the player runs headless.
    r = run(player, ["--frames", "2", os.path.relpath(data, scratch)], scratch)
    if r.returncode != 0 or "running without the global managers" in r.stdout:
        fail("relative data folder: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr))


def case_damaged(player, data, scratch):
    damaged = os.path.join(scratch, "SampleData")
    shutil.copytree(data, damaged)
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


def main():
    case, player, data, scratch = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    globals()["case_" + case](player, os.path.abspath(data), scratch)
    print("ok")


if __name__ == "__main__":
    main()
