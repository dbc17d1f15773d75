#!/usr/bin/env python3
"""The cycle check passes on the acyclic toy project and fails, naming every
member of the cycle, once the cycle is closed."""
import os
import shutil
import subprocess
import sys

checker, toy, scratch, cmake = sys.argv[1:5]


def check(cycle):
    tree = os.path.join(scratch, "cycle" if cycle else "plain")
    shutil.rmtree(tree, ignore_errors=True)
    graph = os.path.join(tree, "graph", "targets.dot")
    subprocess.run([cmake, "-S", toy, "-B", tree, f"-DTOY_CYCLE={'ON' if cycle else 'OFF'}",
                    f"--graphviz={graph}"], check=True, stdout=subprocess.DEVNULL)
    return subprocess.run([sys.executable, checker, graph], capture_output=True, text=True)


failures = []
plain = check(False)
if plain.returncode != 0:
    failures.append(f"acyclic toy rejected: {plain.returncode} {plain.stderr}")
cyclic = check(True)
if cyclic.returncode != 1:
    failures.append(f"cyclic toy not rejected: {cyclic.returncode} {cyclic.stdout}")
if "target cycle: alpha <-> beta <-> gamma\n" != cyclic.stderr:
    failures.append(f"cycle not named as expected: {cyclic.stderr!r}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
