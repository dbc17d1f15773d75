"""norva-player's scripted input (--input FILE) and its error lines, on a level
whose InputLogger logs the touches, keys, text, mouse buttons and acceleration
it sees each frame; a level whose KeyboardLogger types through the on-screen
keyboard; a level whose MovieLogger plays a movie a touch ends; and a level
whose script throws in Start.

Usage: test_scripted_input.py PLAYER INPUT_DATA THROWING_DATA SCRATCH KEYBOARD_DATA MOVIE_DATA
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Support"))
from player_run import fail, run_headless  # noqa: E402

WIDTH, HEIGHT = 80, 60
FRAMES = 10
# Ticks ascending; positions from the top left of the 80x60 screen.
SCRIPT = """# a finger down, moved, held and lifted; a key; typed text; the mouse; a tilt
1 touch 0 began 10 20
2 touch 0 moved 30 20
2 key space down
3 key space up
3 text "h\u00e9llo \\"you\\""
4 touch 0 ended 30 40

5 mouse 0 down 5 6
6 mouse 0 up 7 8
6 key "left shift" down
7 accel 0.5 -1 0
"""
# What the script logs, by the frame after the event's tick (scripts log
# positions from the bottom left), in the order its Update asks. The finger
# presses and releases mouse button 0 where it is; the mouse comes after it.
EXPECTED = [
    (1, "touch 0 Began at (10, 40)"),
    (1, "mouse 0 down at (10, 40)"),
    (2, "touch 0 Moved at (30, 40)"),
    (2, "key space down"),
    (3, "touch 0 Stationary at (30, 40)"),
    (3, "key space up"),
    (3, 'text "h\u00e9llo "you""'),
    (4, "touch 0 Ended at (30, 20)"),
    (4, "mouse 0 up at (30, 20)"),
    (5, "mouse 0 down at (5, 54)"),
    (6, "key left shift down"),
    (6, "mouse 0 up at (7, 52)"),
    (7, "accel (0.50, -1.00, 0.00)"),
]
LOGGED = re.compile(r"^InputLogger: frame (\d+) (.*)$")
SUMMARY = "norva-player: presented %d frames; %d error and %d warning lines logged"


def write(scratch, name, text):
    os.makedirs(scratch, exist_ok=True)
    path = os.path.join(scratch, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def player(player_path, switches, data, scratch):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_PREFERENCES_PATH"] = os.path.join(scratch, "player.prefs")
    return subprocess.run([player_path, "--headless", "--unpaced", "--frames", str(FRAMES), "--size", "%dx%d" % (WIDTH, HEIGHT)] +
                          switches + [data], cwd=scratch, capture_output=True, text=True, timeout=240, env=env)


def logged(lines):
    return [(int(m.group(1)), m.group(2)) for m in (LOGGED.match(line) for line in lines) if m]


def case_input(player_path, data, scratch):
    # The run's own folder is emptied by each run: the script stays beside it.
    script = write(scratch, "input.txt", SCRIPT)
    scratch = os.path.join(scratch, "input")
    lines = run_headless(player_path, data, scratch, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["--unpaced", "--input", script])
    got = logged(lines)
    if not got:
        fail("the script logged nothing:\n" + "\n".join(lines))
    # The frame that first sees tick 1's events numbers the rest.
    first = got[0][0] - 1
    want = [(first + frame, text) for frame, text in EXPECTED]
    if got != want:
        fail("scripted input: logged\n%s\nexpected\n%s" % ("\n".join(map(str, got)), "\n".join(map(str, want))))
    if SUMMARY % (FRAMES + 1, 0, 0) not in lines:
        fail("scripted input: the run logged errors:\n" + "\n".join(lines))
    # Without the switch the level sees no input at all.
    lines = run_headless(player_path, data, scratch, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["--unpaced"])
    if logged(lines) or SUMMARY % (FRAMES + 1, 0, 0) not in lines:
        fail("without --input:\n" + "\n".join(lines))


BAD = [
    ("tick", "x touch 0 began 1 2\n", 1, "'x' is no tick"),
    ("descending ticks", "3 key space down\n2 key space up\n", 2, "tick 2 comes before the previous line's 3"),
    ("kind", "# fine\n\n1 tuch 0 began 1 2\n", 3, "unknown event kind 'tuch'"),
    ("argument count", "1 touch 0 began 1\n", 1, "touch takes FINGER"),
    ("phase", "1 touch 0 pressed 1 2\n", 1, "'pressed' is no touch phase"),
    ("finger", "1 touch -1 began 1 2\n", 1, "'-1' is no whole number"),
    ("number", "1 accel 1 nan 0\n", 1, "'nan' is no number"),
    ("key", "1 key spacebar down\n", 1, "'spacebar' is no key name"),
    ("key direction", "1 key space pressed\n", 1, "neither down nor up"),
    ("mouse button", "1 mouse 9 down 1 2\n", 1, "'9' is no mouse button"),
    ("unquoted text", "1 text hello\n", 1, "must be quoted"),
    ("unterminated text", '1 text "hello\n', 1, "unterminated quoted text"),
    ("escape", '1 text "a\\tb"\n', 1, "escapes"),
]


def case_bad_lines(player_path, data, scratch):
    scratch = os.path.join(scratch, "bad")
    for what, text, line, reason in BAD:
        script = write(scratch, "bad.txt", text)
        r = player(player_path, ["--input", script], data, scratch)
        if r.returncode != 2 or ("line %d: " % line) not in r.stderr or reason not in r.stderr or r.stdout:
            fail("bad input (%s): exit %d, stderr %r, stdout %r" % (what, r.returncode, r.stderr, r.stdout[-500:]))
    r = player(player_path, ["--input", os.path.join(scratch, "absent.txt")], data, scratch)
    if r.returncode != 2 or "cannot open" not in r.stderr:
        fail("absent input file: exit %d, stderr %r" % (r.returncode, r.stderr))


def case_throwing_start(player_path, data, scratch):
    scratch = os.path.join(scratch, "throwing")
    os.makedirs(scratch, exist_ok=True)
    r = player(player_path, [], data, scratch)
    lines = r.stdout.splitlines()
    # The exception is one error line; the component without a script one warning
    # that names its game object.
    if r.returncode != 0 or SUMMARY % (FRAMES + 1, 1, 1) not in lines:
        fail("throwing Start: exit %d\n%s%s" % (r.returncode, r.stdout[-3000:], r.stderr))
    if not any("ThrowingStart: the scene refuses to start" in line for line in lines):
        fail("throwing Start: no exception printed\n" + r.stdout[-3000:])
    missing = "The referenced script on this Behaviour is missing! (game object 'Orphan', no script)"
    if not any(line.startswith(missing) for line in lines):
        fail("the missing script is not named:\n" + r.stdout[-3000:])
    r = player(player_path, ["--strict"], data, scratch)
    if r.returncode != 3 or "the run logged 1 error lines (--strict)" not in r.stderr:
        fail("throwing Start with --strict: exit %d, stderr %r" % (r.returncode, r.stderr))


# The keyboard opens in the first frame; what is typed goes into it, return ends it.
KEYBOARD_SCRIPT = """1 touch 0 began 10 20
1 text "a"
2 touch 0 ended 10 20
2 text "b"
3 accel 0.25 0.5 -1
4 keyboard return
"""
KEYBOARD_EXPECTED = [
    (1, "touch Began"),
    (2, "touch Ended"),
    (3, "accel (0.25, 0.50, -1.00)"),
    (4, 'done "ab" canceled False'),
]
KEYBOARD_LOGGED = re.compile(r"^KeyboardLogger: frame (\d+) (.*)$")


def case_keyboard(player_path, data, scratch):
    script = write(scratch, "keyboard.txt", KEYBOARD_SCRIPT)
    scratch = os.path.join(scratch, "keyboard")
    lines = run_headless(player_path, data, scratch, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["--unpaced", "--input", script])
    got = [(int(m.group(1)), m.group(2)) for m in (KEYBOARD_LOGGED.match(line) for line in lines) if m]
    if not got:
        fail("the keyboard script logged nothing:\n" + "\n".join(lines))
    first = got[0][0] - 1
    want = [(first + frame, text) for frame, text in KEYBOARD_EXPECTED]
    if got != want:
        fail("keyboard input: logged\n%s\nexpected\n%s" % ("\n".join(map(str, got)), "\n".join(map(str, want))))
    if SUMMARY % (FRAMES + 1, 0, 0) not in lines:
        fail("keyboard input: the run logged errors:\n" + "\n".join(lines))


# The movie starts in the first frame, on the run loop's next turn; the first
# touch lands on its cancel view and ends it, the second reaches the engine.
MOVIE_SCRIPT = """4 touch 0 began 40 30
5 touch 0 ended 40 30
8 touch 0 began 40 30
9 touch 0 ended 40 30
"""
MOVIE_LOGGED = re.compile(r"^MovieLogger: frame (\d+)(?: (.*))?$")


def case_movie(player_path, data, scratch):
    script = write(scratch, "movie.txt", MOVIE_SCRIPT)
    scratch = os.path.join(scratch, "movie")
    lines = run_headless(player_path, data, scratch, FRAMES, "%dx%d" % (WIDTH, HEIGHT), ["--unpaced", "--input", script])
    got = [(int(m.group(1)), m.group(2)) for m in (MOVIE_LOGGED.match(line) for line in lines) if m]
    frames = [frame for frame, text in got if text is None]
    touches = [text for frame, text in got if text is not None]
    if not frames:
        fail("the movie script logged nothing:\n" + "\n".join(lines))
    # The engine runs no frame from the movie's start until the touch on tick 5
    # ends it: the frames of ticks 1 to 4 are missing.
    if touches != ["touch Began", "touch Ended"] or len(frames) > FRAMES + 1 - 4:
        fail("movie input: logged\n%s" % "\n".join(map(str, got)))
    if frames != list(range(1, len(frames) + 1)):
        fail("movie input: frames out of order: %s" % frames)


def main(player_path, input_data, throwing_data, scratch, keyboard_data, movie_data):
    case_input(player_path, input_data, scratch)
    case_keyboard(player_path, keyboard_data, scratch)
    case_movie(player_path, movie_data, scratch)
    case_bad_lines(player_path, input_data, scratch)
    case_throwing_start(player_path, throwing_data, scratch)
    print("scripted input: %d events logged in order; %d through the keyboard; a movie ended by a touch; "
          "%d bad scripts refused; a throwing Start counted" % (len(EXPECTED), len(KEYBOARD_EXPECTED), len(BAD)))


if __name__ == "__main__":
    main(*sys.argv[1:7])
