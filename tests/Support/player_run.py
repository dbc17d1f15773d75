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


def run_headless(player, data, scratch, frames, size, switches=()):
    """The player's stdout lines after frames frames at size ("WxH"), with
    the player's other switches (for example a screenshot) before the data."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_PREFERENCES_PATH"] = os.path.join(scratch, "player.prefs")
    r = subprocess.run([player, "--headless", "--frames", str(frames), "--size", size] + list(switches) + [data], cwd=scratch,
                       capture_output=True, text=True, timeout=240, env=env)
    if r.returncode != 0 or r.stderr:
        fail("exit %d, stderr %r\n%s" % (r.returncode, r.stderr, r.stdout))
    return r.stdout.splitlines()
