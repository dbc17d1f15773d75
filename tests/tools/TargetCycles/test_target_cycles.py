#!/usr/bin/env python3
"""The target-graph check passes on the toy project as it is, fails naming
every member of a cycle once one is closed, and with the toy's layers fails on
a link to a higher layer and on a library that has no layer."""
import os
import shutil
import subprocess
import sys

checker, toy, scratch, cmake = sys.argv[1:5]
layers = os.path.join(toy, "layers.txt")


def graph_of(name, options):
    tree = os.path.join(scratch, name)
    shutil.rmtree(tree, ignore_errors=True)
    graph = os.path.join(tree, "graph", "targets.dot")
    subprocess.run([cmake, "-S", toy, "-B", tree, *options, f"--graphviz={graph}"], check=True,
                   stdout=subprocess.DEVNULL)
    return graph


def check(graph, *extra):
    return subprocess.run([sys.executable, checker, *extra, graph], capture_output=True, text=True)


failures = []


def expect(what, result, code, stderr):
    if result.returncode != code or result.stderr != stderr:
        failures.append(f"{what}: exit {result.returncode}, stderr {result.stderr!r}")


plain = graph_of("plain", [])
expect("plain toy", check(plain), 0, "")
expect("plain toy with layers", check(plain, "--layers", layers), 0, "")
expect("cyclic toy", check(graph_of("cycle", ["-DTOY_CYCLE=ON"])), 1, "target cycle: alpha <-> beta <-> gamma\n")
upward = graph_of("upward", ["-DTOY_UPWARD=ON"])
expect("upward toy without layers", check(upward), 0, "")
expect("upward toy", check(upward, "--layers", layers), 1, "upward link: epsilon (base) -> beta (middle)\n")
unranked = os.path.join(scratch, "unranked-layers.txt")
with open(layers, encoding="utf-8") as f, open(unranked, "w", encoding="utf-8") as out:
    out.writelines(line for line in f if not line.startswith("delta "))
expect("library without a layer", check(plain, "--layers", unranked), 1, "target layer: delta has no layer\n")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
