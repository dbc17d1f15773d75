"""Runs norva-player headless on a data folder for the tests that read what
its scripts log: a scratch folder for its documents and preferences, no
display, the stdout lines back; a failed run ends the test."""
import os
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run_headless(player, data, scratch, frames, size, switches=(), preferences=None):
    """The player's stdout lines after frames frames at size ("WxH"), with
    the player's other switches (for example a screenshot) before the data;
    preferences names a preference file kept outside the scratch folder."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_PREFERENCES_PATH"] = preferences or os.path.join(scratch, "player.prefs")
    r = subprocess.run([player, "--headless", "--frames", str(frames), "--size", size] + list(switches) + [data], cwd=scratch,
                       capture_output=True, text=True, timeout=240, env=env)
    if r.returncode != 0 or r.stderr:
        fail("exit %d, stderr %r\n%s" % (r.returncode, r.stderr, r.stdout))
    return r.stdout.splitlines()


def screenshot_run(player, data, scratch, api, width, height, frames=1, preferences=None, switches=()):
    """frames frames at width x height drawn on OpenGL ES api (2 or 3) with
    nothing logged as an error or warning, with the player's other switches
    (for example --input): the screenshot's rows, top first, three bytes a
    pixel, and the player's output lines."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Runtime", "Player"))
    from check_capture_png import read_png
    shot = os.path.join(scratch, "shot.png")
    lines = run_headless(player, data, scratch, frames, "%dx%d" % (width, height),
                         ["-targetIOSGraphics", str(api), "--screenshot", shot] + list(switches), preferences)
    if not any(line.startswith("norva-player: OpenGL ES %d," % api) for line in lines):
        fail("not drawn on OpenGL ES %d:\n%s" % (api, "\n".join(lines)))
    if not any(line.endswith("0 error and 0 warning lines logged") for line in lines):
        fail("the run logged errors:\n" + "\n".join(lines))
    got_width, got_height, rows = read_png(shot)
    if (got_width, got_height) != (width, height):
        fail("screenshot is %dx%d" % (got_width, got_height))
    return rows, lines


def screenshot_headless(player, data, scratch, api, width, height):
    """One frame's screenshot rows, as screenshot_run gives them."""
    return screenshot_run(player, data, scratch, api, width, height)[0]
