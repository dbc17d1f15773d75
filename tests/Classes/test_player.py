"""Runs of norva-player on a data folder written by norva-datawriter.

Usage: test_player.py CASE PLAYER DATAWRITER SCRATCH ENGINE_ASSEMBLY
Cases: headless, gles2, devices, scaled, badinput, console, closedpipe, windowed (under xvfb-run, X screenshot with xwd).
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

# The frame's clear colour: with no camera module built, a frame that begins
# clears the main display's back buffer to opaque black.
CLEAR = (0, 0, 0)
LIFE_CYCLE = [
    "-> applicationDidFinishLaunching()",
    "-> applicationDidBecomeActive()",
    "-> applicationWillResignActive()",
    "-> applicationDidEnterBackground()",
    "-> applicationWillEnterForeground()",
    "-> applicationDidBecomeActive()",
    "WARNING -> applicationDidReceiveMemoryWarning()",
    "-> applicationWillTerminate()",
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# Every global manager the player loads, and no scene: the smallest data folder that runs.
MANAGERS_ONLY = """file mainData
object PlayerSettings
  enableHWStatistics = 0
object InputManager
  m_Axes = []
object BuildSettings
object GraphicsSettings
object QualitySettings
object MonoManager
  m_AssemblyNames = [NorvaEngine.dll, NorvaEditor.dll]
object TagManager
object TimeManager
object DelayedCallManager
object ResourceManager
object ScriptMapper
"""


def make_data(writer, scratch, engine):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    desc = os.path.join(scratch, "desc.txt")
    with open(desc, "w") as f:
        f.write(MANAGERS_ONLY)
    data = os.path.join(scratch, "Data")
    subprocess.run([writer, "--out", data, desc], check=True, capture_output=True)
    os.makedirs(os.path.join(data, "Managed"))
    shutil.copyfile(engine, os.path.join(data, "Managed", "NorvaEngine.dll"))
    return data


def run(player, args, cwd):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = cwd
    return subprocess.run([player] + args, cwd=cwd, capture_output=True, text=True, timeout=240, env=env)


def read_png(path):
    """Decodes an 8-bit RGB PNG without filters other than None/Sub/Up (what libpng writes here is checked)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG: " + path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour != 2:
        fail("PNG is not 24-bit RGB")
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, upleft = prev[i], (prev[i - 3] if i >= 3 else 0)
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def check_png_colour(path, width, height):
    w, h, rows = read_png(path)
    if (w, h) != (width, height):
        fail("screenshot is %dx%d, expected %dx%d" % (w, h, width, height))
    for y in (0, h // 2, h - 1):
        for x in (0, w // 2, w - 1):
            pixel = tuple(rows[y][x * 3:x * 3 + 3])
            if any(abs(a - b) > 1 for a, b in zip(pixel, CLEAR)):
                fail("pixel %d,%d is %s, expected %s" % (x, y, pixel, CLEAR))


def expect_in_order(lines, wanted):
    pos = 0
    for line in lines:
        if pos < len(wanted) and line == wanted[pos]:
            pos += 1
    if pos != len(wanted):
        fail("life-cycle lines out of order or missing at %r:\n%s" % (wanted[pos], "\n".join(lines)))


def case_headless(player, data, scratch):
    shot = os.path.join(scratch, "shot.png")
    r = run(player, ["--headless", "--frames", "10", "--size", "64x96", "--screenshot", shot,
                     "--lifecycle", "3:resign,3:background,5:foreground,5:activate,7:memory,8:landscapeleft,10:terminate", data], scratch)
    if r.returncode != 0:
        fail("exit %d: %s" % (r.returncode, r.stderr))
    lines = r.stdout.splitlines()
    expect_in_order(lines, LIFE_CYCLE)
    if lines.count("-> applicationWillTerminate()") != 1:
        fail("terminate reported more than once")
    # The data asks for no orientation, so the engine keeps portrait: the device's
    # turn to landscape leaves the screen as it was.
    if "norva-player: OpenGL ES 3, screen 64x96, target 64x96, samples 0" not in lines:
        fail("OpenGL ES 3 at screen size not reported:\n" + r.stdout)
    # 1 shown frame at start, 3 ticks, the forced frame on resign, 5 ticks after activation.
    if "norva-player: presented 10 frames; 0 error and 0 warning lines logged" not in lines:
        fail("presented frames:\n" + r.stdout)
    check_png_colour(shot, 64, 96)


def case_gles2(player, data, scratch):
    # The data folder given relative to the working folder, with a trailing separator.
    relative = os.path.relpath(data, scratch) + "/"
    r = run(player, ["--headless", "--frames", "3", "--size", "32x32", "-targetIOSGraphics", "2", relative], scratch)
    if r.returncode != 0 or "norva-player: OpenGL ES 2, screen 32x32, target 32x32, samples 0" not in r.stdout:
        fail("OpenGL ES 2 not chosen (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))


def case_devices(player, data, scratch):
    # A GLES 3 context gets the OpenGL ES 3.0 device; player settings that allow
    # no more than GLES 2 get a GLES 2 context and the 2.0 device.
    r = run(player, ["--headless", "--frames", "2", "--size", "32x32", data], scratch)
    if r.returncode != 0 or "Creating OpenGL ES 3.0 graphics device" not in r.stdout.splitlines():
        fail("no OpenGL ES 3.0 device (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
    desc = os.path.join(scratch, "gles2.txt")
    with open(desc, "w") as f:
        f.write(MANAGERS_ONLY.replace("object PlayerSettings\n", "object PlayerSettings\n  targetIOSGraphics = 2\n"))
    limited = os.path.join(scratch, "Limited")
    subprocess.run([sys.argv[3], "--out", limited, desc], check=True, capture_output=True)
    shutil.copytree(os.path.join(data, "Managed"), os.path.join(limited, "Managed"))
    r = run(player, ["--headless", "--frames", "2", "--size", "32x32", limited], scratch)
    lines = r.stdout.splitlines()
    if (r.returncode != 0 or "Creating OpenGLES2.0 graphics device" not in lines or
            "norva-player: OpenGL ES 2, screen 32x32, target 32x32, samples 0" not in lines):
        fail("settings limited to GLES 2 did not give the 2.0 device (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))


def case_scaled(player, data, scratch):
    shot = os.path.join(scratch, "scaled.png")
    r = run(player, ["--headless", "--frames", "4", "--size", "64x96", "-targetResolution", "3", "-antiAliasing", "4",
                     "--screenshot", shot, data], scratch)
    want = "norva-player: OpenGL ES 3, screen 64x96, target 48x72 (scaled), samples 4 (multisampled)"
    if r.returncode != 0 or want not in r.stdout.splitlines():
        fail("scaled multisampled run (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
    if "OpenGLES error" in r.stdout:
        fail("GL errors:\n" + r.stdout)
    check_png_colour(shot, 64, 96)


def case_badinput(player, data, scratch):
    empty = os.path.join(scratch, "empty")
    os.makedirs(empty)
    corrupt = os.path.join(scratch, "corrupt")
    os.makedirs(corrupt)
    with open(os.path.join(data, "mainData"), "rb") as f:
        good = f.read()
    with open(os.path.join(corrupt, "mainData"), "wb") as f:
        f.write(good[:30])
    truncated_header = os.path.join(scratch, "short")
    os.makedirs(truncated_header)
    with open(os.path.join(truncated_header, "mainData"), "wb") as f:
        f.write(good[:7])
    cases = [
        (["--headless", os.path.join(scratch, "missing")], 2, "does not exist"),
        (["--headless", "--bogus", data], 2, "unknown switch"),
        (["--headless", "--frames", "-3", data], 2, "bad value"),
        (["--headless", empty], 1, "has no mainData"),
        (["--headless", corrupt], 1, "is not a readable data file"),
        (["--headless", truncated_header], 1, "is not a readable data file"),
    ]
    for args, status, text in cases:
        r = run(player, args, scratch)
        first = r.stderr.splitlines()[0] if r.stderr else ""
        if r.returncode != status or not first.startswith("norva-player: ") or text not in first:
            fail("%s: exit %d, stderr %r" % (args, r.returncode, r.stderr))
        if status == 1 and len(r.stderr.splitlines()) != 1:
            fail("%s: more than one error line: %r" % (args, r.stderr))


def case_console(player, data, scratch):
    # Console prints reach the system log (the file NORVA_SYSTEM_LOG names)
    # only when standard output is not a file; standard error stays clean.
    line = "Initialize engine version: 4.6.3f1 (0e9c2d1a7b34)"
    system_log = os.path.join(scratch, "system.log")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    env["NORVA_SYSTEM_LOG"] = system_log
    piped = subprocess.run([player, "--headless", "--frames", "1", data], cwd=scratch, capture_output=True, text=True,
                           timeout=240, env=env)
    logged = open(system_log).read().splitlines() if os.path.exists(system_log) else []
    if piped.returncode != 0 or line not in piped.stdout.splitlines() or line not in logged or line in piped.stderr:
        fail("piped output: console print not on standard output and the system log (%d):\n%s\n--\n%s\n--\n%s"
             % (piped.returncode, piped.stdout, "\n".join(logged), piped.stderr))
    os.remove(system_log)
    out_path = os.path.join(scratch, "stdout.txt")
    with open(out_path, "w") as out:
        r = subprocess.run([player, "--headless", "--frames", "1", data], cwd=scratch, stdout=out, stderr=subprocess.PIPE,
                           text=True, timeout=240, env=env)
    with open(out_path) as f:
        written = f.read().splitlines()
    if r.returncode != 0 or line not in written or os.path.exists(system_log) or line in r.stderr:
        fail("file output: console print misplaced (%d):\n%s\n--\n%s" % (r.returncode, "\n".join(written), r.stderr))


def case_closedpipe(player, data, scratch):
    # A reader that went away makes writes fail; the process is not ended by a signal.
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    proc = subprocess.Popen([player, "--headless", "--frames", "5", data], cwd=scratch, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    proc.stdout.close()
    status = proc.wait(timeout=240)
    if status != 0:
        fail("player with a closed output pipe ended with %d" % status)


def read_xwd_pixel(path, x, y):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel not in (24, 32):
        fail("xwd depth %d" % bits_per_pixel)
    size = bits_per_pixel // 8
    offset = header_size + ncolors * 12 + y * bytes_per_line + x * size
    value = int.from_bytes(data[offset:offset + size], "little" if byte_order == 0 else "big")

    def channel(mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift
    return (width, height), (channel(red_mask), channel(green_mask), channel(blue_mask))


def case_windowed_inner(player, data, scratch):
    env = dict(os.environ)
    env["NORVA_DOCUMENTS_PATH"] = scratch
    # After 150 display-link ticks the player posts itself a quit event.
    proc = subprocess.Popen([player, "--windowed", "--frames", "150", "--size", "320x240", data], cwd=scratch, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    shot = os.path.join(scratch, "root.xwd")
    deadline, pixel = time.monotonic() + 120, None
    try:
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                fail("player ended before its window was seen: %s" % proc.stderr.read())
            subprocess.run(["xwd", "-root", "-silent", "-out", shot], check=True)
            # A 2x2 block: the server's root pattern mixes black and white pixels.
            block = [read_xwd_pixel(shot, 400 + dx, 300 + dy)[1] for dx in (0, 1) for dy in (0, 1)]
            pixel = block[0]
            if all(abs(a - b) <= 1 for p in block for a, b in zip(p, CLEAR)):
                break
            time.sleep(0.2)  # polls the screen until the window shows; the result cannot be stepped to
        else:
            fail("window never showed the clear colour (last pixel %s)" % (pixel,))
        out, err = proc.communicate(timeout=120)
    finally:
        if proc.poll() is None:
            proc.kill()
    if proc.returncode != 0:
        fail("exit %d: %s" % (proc.returncode, err))
    expect_in_order(out.splitlines(), [LIFE_CYCLE[0], LIFE_CYCLE[1], LIFE_CYCLE[7]])


def main():
    case, player, writer, scratch, engine = sys.argv[1:6]
    if case == "windowed-inner":
        case_windowed_inner(player, os.path.join(scratch, "Data"), scratch)
        return
    data = make_data(writer, scratch, engine)
    if case == "windowed":
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x600x24", sys.executable, __file__, "windowed-inner",
                            player, writer, scratch, engine], capture_output=True, text=True, timeout=280)
        sys.stdout.write(r.stdout + r.stderr)
        if r.returncode != 0 and "x11 not available" in r.stdout + r.stderr:
            # A freshly started virtual X server on a loaded machine can refuse the
            # first connection; one more server is the test's only retry.
            r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x600x24", sys.executable, __file__, "windowed-inner",
                                player, writer, scratch, engine], capture_output=True, text=True, timeout=280)
            sys.stdout.write(r.stdout + r.stderr)
        if r.returncode != 0:
            fail("windowed run failed")
    else:
        globals()["case_" + case](player, data, scratch)
    print("ok")


if __name__ == "__main__":
    main()
