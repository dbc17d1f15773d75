"""A persistent event listener stored in a scene, console output and an
unhandled script exception, in norva-player on a data folder written by
norva-datawriter.

Usage: test_event_scene.py PLAYER DATA SCRATCH
The bell's event has one persistent listener (the keeper's Hear, mode int, 42);
ringing it once calls Hear with 42, once. The bell's console line reaches the
engine log. With EVENT_SCENE_UNHANDLED=1 the bell hands an exception to the
engine's catcher on the main thread: the exception is logged and the process
ends at once, abnormally.
"""
import os
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(player, data, scratch, unhandled):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_PREFERENCES_PATH"] = os.path.join(scratch, "player.prefs")
    env["EVENT_SCENE_UNHANDLED"] = "1" if unhandled else "0"
    return subprocess.run([player, "--headless", "--unpaced", "--strict", "--frames", "5", "--size", "64x64", data],
                          cwd=scratch, capture_output=True, text=True, timeout=120, env=env)


def main(player, data, scratch):
    r = run(player, data, scratch, False)
    lines = r.stdout.splitlines()
    if r.returncode != 0 or r.stderr:
        fail("exit %d, stderr %r\n%s" % (r.returncode, r.stderr, r.stdout))
    if "Bell: 1 persistent listener(s)" not in lines:
        fail("the bell's listener was not loaded:\n" + r.stdout)
    if lines.count("BellKeeper: heard 42") != 1:
        fail("the keeper did not hear 42 once:\n" + r.stdout)
    if "Bell: rung through the console" not in lines:
        fail("the console line did not reach the log:\n" + r.stdout)

    r = run(player, data, scratch, True)
    if r.returncode >= 0:
        fail("the player went on after an unhandled exception: exit %d\n%s" % (r.returncode, r.stdout))
    if not any(line.startswith("Unhandled Exception: System.InvalidOperationException: the bell cracked") for line in r.stdout.splitlines()):
        fail("the unhandled exception was not logged:\n" + r.stdout)
    if "Bell: still running" in r.stdout:
        fail("the script went on after the catcher:\n" + r.stdout)
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:4])
