#!/usr/bin/env python3
"""Runs one NUnit test assembly with nunit-console and prints a one-line
summary ("N passed, N failed") from its XML result; exit 1 on any failure."""
import os, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

def main():
    console, assembly = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    with tempfile.TemporaryDirectory() as tmp:
        result = os.path.join(tmp, "result.xml")
        rc = subprocess.call([console, "-nologo", "-noshadow", f"-xml={result}", assembly, *extra])
        if not os.path.exists(result):
            print(f"nunit: no result from {assembly} (exit {rc})")
            print("0 passed, 1 failed")
            return 1
        cases = ET.parse(result).getroot().iter("test-case")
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
    return 0 if failed == 0 and rc == 0 else 1

sys.exit(main())
