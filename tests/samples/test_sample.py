"""The sample project's data folder (SampleData/) and runs of norva-player on it.

Usage: test_sample.py CASE PLAYER SAMPLE_DATA SCRATCH THROWING_ASSEMBLY DATAWRITER DESCRIPTION ART
Cases: data (the files read back by the independent reader: the scene, the
imported pictures and font, the references into the builtin resource file),
run (the scripts' lines in order, the load progress, the run count across two
runs, the screenshot's sky and lawn), picture (the README's run command with
--frames 90 --screenshot, headless: sky, lawn, house wall, text, butterfly, and
the pet moving between frames 60 and 90), windowed (the same under xvfb-run
with --windowed), writer (descriptions with bad import lines, missing
pictures or fonts and unknown builtin names: the line number, nothing
written), damaged (a truncated mainData, a truncated level 1, a missing script
assembly, a script whose Awake throws), folders (a table of damaged data
folders: their exit statuses and error lines), interrupt (Ctrl-C ends a run
through the terminate path, the preferences saved), handmade (hostile
hierarchies in the sample's mainData: a 100,000-level chain and a child
transform on its parent's game object).

ART is the folder of the pictures the build drew; the description is written
from its parent folder (the description names Art/...). Copies of the data
folder are made in SCRATCH, with the builtin resource file beside them
(SCRATCH/Data), as the player reads it beside the data folder it runs.
"""
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "Classes"))
sys.path.insert(0, os.path.join(HERE, "..", "Runtime", "Serialization", "SerializedFile"))
from serialized_file_reader import ObjectBytes, read_serialized_file  # noqa: E402
from test_player import expect_in_order, fail  # noqa: E402
import sample_picture  # noqa: E402

PLAYER_SETTINGS, INPUT_MANAGER, BUILD_SETTINGS, QUALITY_SETTINGS = 129, 13, 141, 47
GRAPHICS_SETTINGS, MONO_MANAGER = 30, 116
TAG_MANAGER, TIME_MANAGER, DELAYED_CALL_MANAGER, RESOURCE_MANAGER, SCRIPT_MAPPER = 78, 5, 98, 147, 94
PHYSICS_MANAGER, PHYSICS_2D_SETTINGS, AUDIO_MANAGER, NAV_MESH_LAYERS = 55, 19, 11, 126
GAME_OBJECT, TRANSFORM, MONO_BEHAVIOUR, MONO_SCRIPT = 1, 4, 114, 115
CAMERA, MATERIAL, MESH_RENDERER, TEXTURE_2D, MESH_FILTER, MESH, SKYBOX, SHADER = 20, 21, 23, 28, 33, 43, 45, 48
GUI_LAYER, LIGHT, FONT, GUI_TEXT, SPRITE_RENDERER = 92, 108, 128, 132, 212
RGB24, RGBA32 = 3, 4
BUILTIN_RESOURCES = "library/norva default resources"
# The components of level 0's game objects besides their transforms and scripts.
LEVEL0_COMPONENTS = {"Garden": [], "House": [], "Pet": [], "HouseWalls": [MESH_FILTER, MESH_RENDERER],
                     "HouseRoof": [MESH_FILTER, MESH_RENDERER], "Ground": [MESH_FILTER, MESH_RENDERER], "Sun": [LIGHT],
                     "Camera": [CAMERA, SKYBOX, GUI_LAYER], "Butterfly": [SPRITE_RENDERER], "Status": [GUI_TEXT]}
LEVEL0_SCRIPTS = {"Garden": ["RunCounter", "Gardener", "LevelLoader"], "House": ["House"], "Pet": ["Pet", "PetBody", "PetWalk"],
                  "Camera": ["CameraOrbit", "FrameMarker"], "Butterfly": ["Butterfly"], "Status": ["StatusText"]}
# The pictures the build drew and the textures they are imported as.
PICTURES = {"Grass": "grass", "Brick": "brick", "Roof": "roof", "Fur": "fur", "SkyFront": "sky_front", "SkyBack": "sky_back",
            "SkyLeft": "sky_left", "SkyRight": "sky_right", "SkyUp": "sky_up", "SkyDown": "sky_down",
            "ButterflyPicture": "butterfly"}
FONT_FILE, FONT_SIZE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28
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
    """Name -> (transform path ID, parent transform path ID, child transform path IDs, script classes,
    the class IDs of the other components, the path IDs of the components by class ID)."""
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
        others = [cls for cls, pid in components[1:] if cls != MONO_BEHAVIOUR]
        for cls, pid in components:
            if objects[pid]["class_id"] != cls:
                fail("game object %d lists component %d as class %d, but it is a %d" % (o["path_id"], pid, cls,
                                                                                         objects[pid]["class_id"]))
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
        found[name] = (transform_id, parent, children, scripts, others, dict(components))
    return found


def named_objects(parsed, class_id):
    """m_Name -> object of a class whose data starts with its name."""
    return {ObjectBytes(o["data"]).string(): o for o in parsed["objects"] if o["class_id"] == class_id}


def builtin_ids(data):
    """(class ID, m_Name) -> path ID of the named objects of the builtin resource
    file the player reads beside the data folder."""
    builtin = read(os.path.join(os.path.dirname(data), "Data"), "norva default resources")
    ids = {}
    for o in builtin["objects"]:
        if o["class_id"] in (SHADER, MESH, MATERIAL, TEXTURE_2D, FONT):
            ids[(o["class_id"], ObjectBytes(o["data"]).string())] = o["path_id"]
    return ids


def expect_builtin(parsed, reference, builtins, class_id, name, what):
    """A reference (file ID, path ID) that leads into the builtin resource file to the named object."""
    file_id, path_id = reference
    if file_id < 1 or file_id > len(parsed["externals"]) or \
            parsed["externals"][file_id - 1]["path"].lower() != BUILTIN_RESOURCES:
        fail("%s: reference %s does not lead into the builtin resource file (externals %s)" % (what, reference,
                                                                                           parsed["externals"]))
    if builtins.get((class_id, name)) != path_id:
        fail("%s: reference %s is not the builtin %r (%s)" % (what, reference, name, builtins.get((class_id, name))))


def check_textures(parsed, art):
    """Each imported picture: its size, RGB24 when opaque and RGBA32 with alpha,
    the first level's texels the PNG's rows from the bottom up."""
    import numpy
    from PIL import Image
    textures = named_objects(parsed, TEXTURE_2D)
    for name, file in PICTURES.items():
        if name not in textures:
            fail("no texture %s in mainData" % name)
        r = ObjectBytes(textures[name]["data"])
        r.string()
        width, height, complete, texture_format = r.i32(), r.i32(), r.i32(), r.i32()
        mip_map = r.u8()
        r.u8(), r.u8()
        r.align()
        image_count = r.i32()
        r.i32()
        for _ in range(6):
            r.i32()
        size = r.i32()
        pixels = r._take(size)
        png = numpy.asarray(Image.open(os.path.join(art, file + ".png")).convert("RGBA"))
        opaque = bool(numpy.all(png[:, :, 3] == 255))
        channels = 3 if opaque else 4
        if (width, height, texture_format, image_count) != (png.shape[1], png.shape[0], RGB24 if opaque else RGBA32, 1):
            fail("texture %s: %dx%d format %d, %d images" % (name, width, height, texture_format, image_count))
        if size != complete or size < width * height * channels or (mip_map and size == width * height * channels):
            fail("texture %s: %d bytes of image data for %d (mip maps %d)" % (name, size, complete, mip_map))
        first = numpy.frombuffer(pixels[:width * height * channels], dtype=numpy.uint8).reshape(height, width, channels)
        if not numpy.array_equal(first, numpy.flipud(png[:, :, :channels])):
            fail("texture %s: its texels are not the picture's" % name)


def check_font(parsed, builtins):
    """The dynamic font over DejaVu Sans: its file's bytes, the family name and
    the metrics FreeType gives at its size; its material draws with the builtin
    text shader."""
    import freetype
    fonts = named_objects(parsed, FONT)
    if "DejaVu Sans" not in fonts:
        fail("no font 'DejaVu Sans' in mainData: %s" % sorted(fonts))
    r = ObjectBytes(fonts["DejaVu Sans"]["data"])
    r.string()
    r.i32()
    r.f32()
    line_spacing = r.f32()
    r.i32(), r.i32()
    convert_case = r.i32()
    material = r.pptr()
    if r.i32() != 0:
        fail("the dynamic font stores character rectangles")
    r.pptr()
    if r.i32() != 0:
        fail("the font stores kerning values")
    r.f32()
    r.align()
    font_data = r._take(r.i32())
    r.align()
    font_size, ascent = r.f32(), r.f32()
    r.i32()
    names = [r.string() for _ in range(r.i32())]
    with open(FONT_FILE, "rb") as f:
        ttf = f.read()
    face = freetype.Face(FONT_FILE)
    wanted = (-2, ttf, FONT_SIZE, face.height * FONT_SIZE / face.units_per_EM, face.ascender * FONT_SIZE / face.units_per_EM,
              [face.family_name.decode()])
    if (convert_case, font_data, font_size, line_spacing, ascent, names) != wanted:
        fail("font: case %d, %d bytes, size %g, line spacing %g, ascent %g, names %s; expected %s" % (
            convert_case, len(font_data), font_size, line_spacing, ascent, names, (wanted[0],) + (len(ttf),) + wanted[2:]))
    materials = {o["path_id"]: o for o in parsed["objects"] if o["class_id"] == MATERIAL}
    m = ObjectBytes(materials[material[1]]["data"]) if material[0] == 0 and material[1] in materials else None
    if m is None or m.string() != "DejaVu Sans":
        fail("the font's material %s is not its own" % (material,))
    expect_builtin(parsed, m.pptr(), builtins, SHADER, "GUI/Text Shader", "the font's material")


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
    if sorted(garden) != sorted(LEVEL0_COMPONENTS):
        fail("level 0 game objects %s" % sorted(garden))
    house, pet = garden["House"], garden["Pet"]
    walls, roof = garden["HouseWalls"], garden["HouseRoof"]
    if pet[1] != house[0] or house[2] != [pet[0], walls[0], roof[0]] or walls[1] != house[0] or roof[1] != house[0] or \
            any(garden[n][1] != 0 for n in ("Garden", "Ground", "Sun", "Camera", "Butterfly", "Status")):
        fail("level 0 hierarchy %s" % garden)
    for name, others in LEVEL0_COMPONENTS.items():
        if garden[name][4] != others or garden[name][3] != LEVEL0_SCRIPTS.get(name, []):
            fail("%s: components %s, scripts %s" % (name, garden[name][4], garden[name][3]))
    # The script fields the description sets: the gardener's pet (a reference to
    # the pet's transform) and spot, the house's apples, the pet's walk and the
    # camera's orbit, the references of the pet's body, the butterfly and the
    # text; the others have none.
    objects = objects_by_path(main)
    materials = {name: o["path_id"] for name, o in named_objects(main, MATERIAL).items()}
    gardener, house_script = fields.pop("Gardener"), fields.pop("House")
    values = (gardener.pptr(), [gardener.f32() for _ in range(3)], house_script.i32())
    if values != ((0, pet[0]), [2.0, 0.0, -1.0], 3) or not gardener.at_end() or not house_script.at_end():
        fail("script fields %s" % (values,))
    walk, orbit = fields.pop("PetWalk"), fields.pop("CameraOrbit")
    values = ([walk.f32() for _ in range(5)], [orbit.f32() for _ in range(7)])
    if values != ([0.0, 0.0, -1.0, 2.0, 30.0], [2.0, 1.2000000476837158, 1.0, 11.0, 3.0, -20.0, 8.0]):
        fail("walk and orbit fields %s" % (values,))
    references = (fields.pop("PetBody").pptr(), fields.pop("Butterfly").pptr(), fields.pop("StatusText").pptr())
    # The text's pet is the pet's Pet script ("component MonoBehaviour Pet/Pet id 114").
    pet_script = 114
    if objects[pet_script]["class_id"] != MONO_BEHAVIOUR or ObjectBytes(objects[pet_script]["data"]).pptr()[1] != 105:
        fail("object 114 is not the Pet game object's script")
    if references != ((0, materials["Coat"]), (0, garden["Camera"][0]), (0, pet_script)):
        fail("script references %s" % (references,))
    if any(not r.at_end() for r in fields.values()):
        fail("script fields in %s" % sorted(c for c, r in fields.items() if not r.at_end()))

    # The lit materials and the sky draw with builtin shaders, the house and the
    # lawn are builtin primitives.
    builtins = builtin_ids(data)
    for name, shader in (("Lawn", "Diffuse"), ("Walls", "Diffuse"), ("Tiles", "Diffuse"), ("Coat", "Diffuse"),
                         ("Sky", "RenderFX/Skybox")):
        m = ObjectBytes(objects[materials[name]]["data"])
        m.string()
        expect_builtin(main, m.pptr(), builtins, SHADER, shader, "material %s" % name)
    for name, mesh in (("HouseWalls", "Cube.fbx"), ("HouseRoof", "Cube.fbx"), ("Ground", "New-Plane.fbx")):
        f = ObjectBytes(objects[garden[name][5][MESH_FILTER]]["data"])
        f.pptr()
        expect_builtin(main, f.pptr(), builtins, MESH, mesh, "the mesh of %s" % name)
    check_textures(main, sys.argv[8])
    check_font(main, builtins)

    level1 = read(data, LEVEL1_FILE)
    playroom = read_game_objects(level1)
    if sorted(playroom) != ["Ball", "Playroom"] or playroom["Ball"][1] != playroom["Playroom"][0]:
        fail("level 1 hierarchy %s" % playroom)
    if playroom["Ball"][3] != ["Ball"] or playroom["Playroom"][3] != []:
        fail("level 1 scripts %s" % playroom)
    if playroom["Ball"][4] != [MESH_FILTER, MESH_RENDERER] or playroom["Playroom"][4] != []:
        fail("level 1 components %s" % playroom)
    f = ObjectBytes(objects_by_path(level1)[playroom["Ball"][5][MESH_FILTER]]["data"])
    f.pptr()
    expect_builtin(level1, f.pptr(), builtins, MESH, "New-Sphere.fbx", "the ball's mesh")


def player_env(documents):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = documents
    # The preferences (the run count) live in the documents folder of the run.
    env["NORVA_PREFERENCES_PATH"] = os.path.join(documents, "player.prefs")
    return env


def run(player, args, scratch, documents=None):
    return subprocess.run([player] + args, cwd=scratch, capture_output=True, text=True, timeout=240,
                          env=player_env(documents or scratch))


def start_long_run(player, data, scratch, documents):
    """A headless run of many frames whose output is read while it runs."""
    return subprocess.Popen([player, "--headless", "--frames", "100000", "--size", "40x60", data], cwd=scratch,
                            env=player_env(documents), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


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
    if any(line.startswith("frame ") for line in lines):
        fail("frame markers printed without NORVA_SAMPLE_FRAME_MARKERS")
    scene = sample_picture.Scene(sys.argv[7])
    view = sample_picture.View(scene, sample_picture.frame_time(FRAMES), 80, 120)
    sample_picture.check_sky_and_ground(sample_picture.read_shot(shot, 80, 120), scene, sys.argv[8], view)

    # With NORVA_SAMPLE_FRAME_MARKERS set, a line as each presented frame is
    # drawn, and one for the frame the player draws as it resigns to quit.
    os.environ["NORVA_SAMPLE_FRAME_MARKERS"] = "1"
    try:
        marked = run_sample(player, data, scratch, frames=5)
    finally:
        del os.environ["NORVA_SAMPLE_FRAME_MARKERS"]
    if [line for line in marked if line.startswith("frame")] != ["frame %d" % n for n in range(1, 8)]:
        fail("frame markers %s" % [line for line in marked if line.startswith("frame")])

    # The preferences count the runs: a second run in the same documents folder
    # shows the next count. A relative data folder runs the same data.
    documents = os.path.join(scratch, "documents-twice")
    os.makedirs(documents)
    for count in (1, 2):
        r = run(player, ["--headless", "--frames", "2", os.path.relpath(data, scratch)], scratch, documents)
        wanted = "RunCounter: this is run %d of the sample" % count
        if r.returncode != 0 or wanted not in r.stdout.splitlines():
            fail("run %d: exit %d, no %r\n%s%s" % (count, r.returncode, wanted, r.stdout, r.stderr))


# The README's run command headless (tools/setup.sh run): the player's default
# size, the data folder last.
README_SIZE = (640, 960)
PICTURE_FRAMES = (60, 90)


def check_picture(shots, scene, art):
    """Each screenshot (frames -> path) of the README's size shows the sky, the
    lawn, the house wall, the text and the butterfly where the camera of that
    frame sees them; the pet moves between the two frames."""
    width, height = README_SIZE
    read = {}
    for frames, path in sorted(shots.items()):
        shot = sample_picture.read_shot(path, width, height)
        t = sample_picture.frame_time(frames)
        view = sample_picture.View(scene, t, width, height)
        sample_picture.check_sky_and_ground(shot, scene, art, view)
        sample_picture.check_wall_and_lawn(shot, scene, art, view, t)
        sample_picture.check_text(shot, scene, view)
        sample_picture.check_butterfly(shot, scene, art, view)
        read[frames] = shot
    first, last = PICTURE_FRAMES
    sample_picture.check_pet_moves(read[first], first, read[last], last, scene, width, height)


def case_picture(player, data, scratch):
    shots = {}
    for frames in PICTURE_FRAMES:
        documents = os.path.join(scratch, "documents-%d" % frames)
        os.makedirs(documents)
        shots[frames] = os.path.join(scratch, "sample-%d.png" % frames)
        r = run(player, ["--headless", "--frames", str(frames), "--screenshot", shots[frames], data], scratch, documents)
        if r.returncode != 0 or SUMMARY % (frames + 1, 0, 0) not in r.stdout.splitlines():
            fail("frames %d: exit %d\n%s%s" % (frames, r.returncode, r.stdout[-3000:], r.stderr))
    check_picture(shots, sample_picture.Scene(sys.argv[7]), sys.argv[8])


def case_windowed_inner(player, data, scratch):
    """Under the X server xvfb-run started: the same runs in a window."""
    shots = {}
    for frames in PICTURE_FRAMES:
        documents = os.path.join(scratch, "documents-%d" % frames)
        os.makedirs(documents)
        shots[frames] = os.path.join(scratch, "window-%d.png" % frames)
        env = dict(os.environ, NORVA_DOCUMENTS_PATH=documents, NORVA_PREFERENCES_PATH=os.path.join(documents, "player.prefs"))
        r = subprocess.run([player, "--windowed", "--frames", str(frames), "--screenshot", shots[frames], data], cwd=scratch,
                           capture_output=True, text=True, timeout=240, env=env)
        lines = r.stdout.splitlines()
        if r.returncode != 0 or SUMMARY % (frames + 1, 0, 0) not in lines or \
                "Creating OpenGL ES 3.0 graphics device" not in lines:
            fail("windowed, frames %d: exit %d\n%s%s" % (frames, r.returncode, r.stdout[-3000:], r.stderr))
    check_picture(shots, sample_picture.Scene(sys.argv[7]), sys.argv[8])


def case_windowed(player, data, scratch):
    command = ["xvfb-run", "-a", "-s", "-screen 0 800x1024x24", sys.executable, os.path.abspath(__file__), "windowed-inner",
               player, data, scratch] + sys.argv[5:]
    r = subprocess.run(command, capture_output=True, text=True, timeout=280)
    if r.returncode != 0 and "x11 not available" in r.stdout + r.stderr:
        # A freshly started virtual X server on a loaded machine can refuse the
        # first connection; one more server is the test's only retry.
        shutil.rmtree(os.path.join(scratch, "documents-%d" % PICTURE_FRAMES[0]), ignore_errors=True)
        shutil.rmtree(os.path.join(scratch, "documents-%d" % PICTURE_FRAMES[1]), ignore_errors=True)
        r = subprocess.run(command, capture_output=True, text=True, timeout=280)
    sys.stdout.write(r.stdout[-3000:] + r.stderr[-3000:])
    if r.returncode != 0:
        fail("the windowed runs failed")


BRICK_LINE = "texture Brick file Art/brick.png"
FONT_LINE = 'font "DejaVu Sans" file %s size %d' % (FONT_FILE, FONT_SIZE)
# The description with one line changed: (the line, its replacement, what the
# error says after the line number).
WRITER_CASES = [
    (BRICK_LINE, "texture Brick file Art/no-such-picture.png",
     "texture 'Brick': the file 'Art/no-such-picture.png': it can not be read"),
    (BRICK_LINE, "texture Brick file " + FONT_FILE, "it is no PNG image"),
    (BRICK_LINE, "texture Brick file", "usage: texture NAME"),
    (BRICK_LINE, "texture Brick picture Art/brick.png", "usage: texture NAME"),
    (FONT_LINE, 'font "DejaVu Sans" file /nonexistent/DejaVuSans.ttf size 28',
     "font 'DejaVu Sans': the file '/nonexistent/DejaVuSans.ttf' can not be read"),
    (FONT_LINE, 'font "DejaVu Sans" file Art/brick.png size 28', "it is no font file FreeType reads"),
    (FONT_LINE, 'font "DejaVu Sans" file %s size 0' % FONT_FILE, "size '0' is no whole number of pixels"),
    (FONT_LINE, 'font "DejaVu Sans" file %s size' % FONT_FILE, "usage: font NAME"),
    ("  m_Shader = builtin:Diffuse", "  m_Shader = builtin:NoSuchShader",
     "the builtin resource file has no Shader called 'NoSuchShader'"),
    ("  m_Mesh = builtin:Cube.fbx", "  m_Mesh = builtin:Diffuse", "the builtin resource file has no Mesh called 'Diffuse'"),
]


def write_data(writer, data, description, out, art):
    """The writer in the pictures' folder's parent, as the build runs it."""
    return subprocess.run([writer, "--out", out, "--managed", os.path.join(data, "Managed"), description],
                          cwd=os.path.dirname(art), capture_output=True, text=True, timeout=240)


def case_writer(player, data, scratch):
    writer, description, art = sys.argv[6:9]
    with open(description) as f:
        lines = f.read().split("\n")
    # The description as it is writes a data folder there.
    r = write_data(writer, data, description, os.path.join(scratch, "Whole"), art)
    if r.returncode != 0 or not os.path.isfile(os.path.join(scratch, "Whole", "mainData")):
        fail("the sample's description: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr))
    for index, (line, replacement, message) in enumerate(WRITER_CASES):
        number = lines.index(line) + 1
        changed = os.path.join(scratch, "changed%d.txt" % index)
        with open(changed, "w") as f:
            f.write("\n".join(lines[:number - 1] + [replacement] + lines[number:]))
        out = os.path.join(scratch, "Out%d" % index)
        r = write_data(writer, data, changed, out, art)
        wanted = "line %d: " % number
        if r.returncode != 1 or wanted not in r.stderr or message not in r.stderr.split(wanted, 1)[-1]:
            fail("%r: exit %d, expected %r ... %r\n%s%s" % (replacement, r.returncode, wanted, message, r.stdout, r.stderr))
        if os.path.exists(out):
            fail("%r: the writer left %s: %s" % (replacement, out, os.listdir(out)))
    # Without the builtin resource file beside the output folder, the first line
    # naming a builtin object fails.
    nowhere = os.path.join(scratch, "NoBuiltins", "Out")
    number = next(i for i, l in enumerate(lines) if "builtin:" in l and not l.lstrip().startswith("#")) + 1
    r = write_data(writer, data, description, nowhere, art)
    if r.returncode != 1 or "line %d: " % number not in r.stderr or "no readable builtin resource file" not in r.stderr:
        fail("no builtin resource file: exit %d, expected line %d\n%s%s" % (r.returncode, number, r.stdout, r.stderr))
    if os.path.exists(nowhere):
        fail("the writer left %s without the builtin resource file" % nowhere)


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


def read_manager(folder, class_id):
    """mainData's path and image, its parse, the object entry of the global manager of
    that class and the file's byte order."""
    path = os.path.join(folder, "mainData")
    with open(path, "rb") as f:
        image = bytearray(f.read())
    parsed = read_serialized_file(bytes(image))
    entry = next(o for o in parsed["objects"] if o["class_id"] == class_id)
    return path, image, parsed, entry, ">" if parsed["endianness"] else "<"


def retype_player_settings(folder):
    """mainData's player settings listed as a text asset in the object table: the
    preloaded global managers cannot all be loaded."""
    path, image, parsed, entry, order = read_manager(folder, PLAYER_SETTINGS)
    fields = (entry["path_id"], entry["start"] - parsed["data_offset"], entry["size"], entry["type_id"])
    found = image.find(struct.pack(order + "iiiiH", *fields, PLAYER_SETTINGS), 20, 20 + parsed["metadata_size"])
    if found < 0:
        fail("player settings entry not found in the object table")
    image[found + 16:found + 18] = struct.pack(order + "H", 49)
    with open(path, "wb") as f:
        f.write(image)


def rename_engine_assembly(folder):
    """mainData's script manager with the engine assembly's name changed in its last letter."""
    path = os.path.join(folder, "mainData")
    with open(path, "rb") as f:
        image = f.read()
    if image.count(b"NorvaEngine.dll") < 1:
        fail("the script manager's assembly list has no NorvaEngine.dll")
    with open(path, "wb") as f:
        f.write(image.replace(b"NorvaEngine.dll", b"NorvaEngine.dlx"))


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
        ("Managed/NorvaEngine.dll", "missing", 1, "'Managed/NorvaEngine.dll' is missing"),
        ("Managed/NorvaEngine.dll", "garbage", 1, "'Managed/NorvaEngine.dll' cannot be loaded"),
        ("mainData", "managers", 1, "global managers"),
        # The script manager names another engine assembly: that one is missing, not the
        # engine's own, which is there.
        ("mainData", "assembly name", 1, "'Managed/NorvaEngine.dlx' is missing"),
        (None, "intact", 0, None),
    ]
    for name, how, status, text in cases:
        what = "%s %s" % (name, how)
        copy = damaged_copy(data, scratch, "Folder")
        if how == "managers":
            retype_player_settings(copy)
        elif how == "assembly name":
            rename_engine_assembly(copy)
        elif name is not None:
            damage_file(copy, name, how)
        r = run(player, ["--headless", "--strict", "--frames", "100", "--size", "40x60", copy], scratch)
        errors = r.stderr.splitlines()
        if r.returncode != status or len(errors) != (0 if status == 0 else 1) or (text and text not in errors[0]):
            fail("%s: exit %d (wanted %d), stderr %r" % (what, r.returncode, status, r.stderr))


def case_interrupt(player, data, scratch):
    # Ctrl-C or a termination request ends the run after the frame: the application hears
    # it terminate, the preferences are saved, so the next run counts on; the status says
    # which signal ended it.
    for number, (sent, status) in enumerate([(signal.SIGINT, 130), (signal.SIGTERM, 143)]):
        interrupted_run(player, data, scratch, sent, status, number + 1)


def interrupted_run(player, data, scratch, sent, status, run_number):
    documents = os.path.join(scratch, "documents-interrupted")
    os.makedirs(documents, exist_ok=True)
    proc = start_long_run(player, data, scratch, documents)
    try:
        lines = []
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            if line.startswith("Pet: 1 second(s) in the garden"):
                proc.send_signal(sent)
                break
        out, err = proc.communicate(timeout=120)
    finally:
        if proc.poll() is None:
            proc.kill()
    lines += out.splitlines()
    if proc.returncode != status or err:
        fail("run interrupted by %s: exit %d (wanted %d), stderr %r" % (sent.name, proc.returncode, status, err))
    expect_in_order(lines, ["RunCounter: this is run %d of the sample" % (2 * run_number - 1), "-> applicationWillTerminate()"])
    if not any(l.startswith("norva-player: presented ") for l in lines):
        fail("interrupted run: no summary line\n" + "\n".join(lines))
    r = run(player, ["--headless", "--frames", "2", data], scratch, documents)
    if r.returncode != 0 or "RunCounter: this is run %d of the sample" % (2 * run_number) not in r.stdout.splitlines():
        fail("run after the interrupted one: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr))


def set_time_scale(folder, value):
    """mainData's time manager with its third float (m_TimeScale) set to value."""
    path, image, _, entry, order = read_manager(folder, TIME_MANAGER)
    at = entry["start"] + entry["size"] - 4
    if abs(struct.unpack_from(order + "f", image, at)[0] - 1.0) > 1e-6:
        fail("the time manager's last float is not the time scale 1.0")
    struct.pack_into(order + "f", image, at, value)
    with open(path, "wb") as f:
        f.write(image)


def case_timescale(player, data, scratch):
    # A time scale that is no number, infinite or huge (one damaged word of mainData) is
    # clamped on load: the run ends after its frames, and a termination request ends it
    # within a second.
    for what, value in [("nan", float("nan")), ("inf", float("inf")), ("huge", 1e30), ("negative", -1e30)]:
        copy = damaged_copy(data, scratch, "TimeScale-" + what)
        set_time_scale(copy, value)
        try:
            r = run(player, ["--headless", "--unpaced", "--frames", "60", "--size", "40x60", copy], scratch)
        except subprocess.TimeoutExpired:
            fail("time scale %s: the run did not end" % what)
        if r.returncode != 0 or not any(l.startswith("norva-player: presented 61 frames") for l in r.stdout.splitlines()):
            fail("time scale %s: exit %d\n%s%s" % (what, r.returncode, r.stdout[-2000:], r.stderr))
    copy = damaged_copy(data, scratch, "TimeScale-term")
    set_time_scale(copy, float("nan"))
    proc = start_long_run(player, copy, scratch, copy)
    try:
        for line in proc.stdout:
            if line.startswith("RunCounter: this is run"):
                break
        sent = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=30)
        took = time.monotonic() - sent
    finally:
        if proc.poll() is None:
            proc.kill()
    if proc.returncode != 143 or took > (10.0 if os.environ.get("NORVA_SANITIZED_PLAYER") else 1.0):
        fail("time scale nan, terminated: exit %d after %.2f s, stderr %r" % (proc.returncode, took, err))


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
    r = write_data(writer, copy, os.path.join(scratch, "handmade.txt"), copy, sys.argv[8])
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
    if case == "windowed-inner":
        case_windowed_inner(player, data, scratch)
        return
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, "Data"))
    # The copies of the data folder made in SCRATCH find the builtin resource file.
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(data)), "Data", "norva default resources"),
                os.path.join(scratch, "Data"))
    globals()["case_" + case](player, os.path.abspath(data), scratch)
    print("ok")


if __name__ == "__main__":
    main()
