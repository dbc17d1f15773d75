#!/usr/bin/env python3
"""Runs one NUnit test assembly with nunit-console and prints a one-line
summary ("N passed, N failed") from its XML result; exit 1 on any failure.

nunit-console writes its result before it exits. The remoting listener it
always opens keeps a thread blocked in accept, and Mono's shutdown now and then
waits on that thread for good. So once the result is complete the console gets
a bounded time to exit and is then stopped; the result decides."""
import os, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

SHUTDOWN_GRACE_SECONDS = 30

def read_result(path):
    """The parsed result, or None while it is missing or still being written."""
    try:
        return ET.parse(path)
    except (OSError, ET.ParseError):
        return None

def run_console(command, result):
    """The console's exit code, or None when it hung after writing its result."""
    proc = subprocess.Popen(command)
    while True:
        try:
            return proc.wait(timeout=1)
        except subprocess.TimeoutExpired:
            pass
        if read_result(result) is None:
            continue
        try:
            return proc.wait(timeout=SHUTDOWN_GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            print(f"nunit: nunit-console did not exit {SHUTDOWN_GRACE_SECONDS} s after "
                  "writing its result; stopped, the result stands")
            return None

def main():
    console, assembly = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    with tempfile.TemporaryDirectory() as tmp:
        result = os.path.join(tmp, "result.xml")
        rc = run_console([console, "-nologo", "-noshadow", f"-xml={result}", assembly, *extra], result)
        tree = read_result(result)
        if tree is None:
            print(f"nunit: no result from {assembly} (exit {rc})")
            print("0 passed, 1 failed")
            return 1
        cases = tree.getroot().iter("test-case")
        passed = failed = skipped = 0
        for case in cases:
            if case.get("executed") != "True":
                skipped += 1
            elif case.get("success") == "True":
                passed += 1
            else:
                failed += 1
                print(f"FAILED: {case.get('name')}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 0 if failed == 0 and rc in (0, None) else 1

sys.exit(main())
