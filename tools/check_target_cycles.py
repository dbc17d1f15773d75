#!/usr/bin/env python3
"""Fails when the CMake target graph has a cycle.

Reads the main file that `cmake --graphviz=<file>` writes (every target and
every link dependency, private, public or interface) and looks for a cycle
between targets. Exit 0 without a cycle; exit 1 printing each cycle found.

    tools/check_target_cycles.py <graph.dot>
    tools/check_target_cycles.py --modules <graph.dot> > modules.dot

--modules writes the engine's libraries (Norva* static and object libraries, no tests,
benchmarks or tools) and the libraries they use as a dot graph, the source of
the picture in docs/modules.md.
"""
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"(.*)$')


def read_graph(path):
    names, shapes, edges = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                shapes[m.group(2)] = m.group(3)
                continue
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), set()).add(m.group(2))
    graph = {names[n]: set() for n in names}
    for a, targets in edges.items():
        for b in targets:
            if a in names and b in names and names[a] != names[b]:
                graph[names[a]].add(names[b])
    return graph, shapes


def find_cycles(graph):
    """Strongly connected components of more than one target (Tarjan), sorted."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        # Iterative, so that deep graphs do not hit the recursion limit.
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def write_modules(graph, shapes, out):
    # Static and object libraries of our own; imported targets carry "::".
    modules = sorted(n for n in graph if n.startswith("Norva") and "::" not in n and shapes.get(n) in ("octagon", "hexagon"))
    shown = set(modules)
    for m in modules:
        shown.update(graph[m])
    out.write("digraph NorvaModules {\n  rankdir=BT;\n  node [fontname=\"Helvetica\", fontsize=11];\n")
    for n in sorted(shown):
        style = "shape=box, style=rounded" if n in modules else "shape=ellipse, color=gray50, fontcolor=gray30"
        out.write(f'  "{n}" [{style}];\n')
    for m in modules:
        for d in sorted(graph[m]):
            out.write(f'  "{m}" -> "{d}";\n')
    out.write("}\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--modules":
        graph, shapes = read_graph(argv[2])
        write_modules(graph, shapes, sys.stdout)
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    graph, _ = read_graph(argv[1])
    if not graph:
        print(f"target graph: no targets in {argv[1]}", file=sys.stderr)
        return 2
    cycles = find_cycles(graph)
    for members in cycles:
        print("target cycle: " + " <-> ".join(members), file=sys.stderr)
    if cycles:
        return 1
    print(f"target graph: {len(graph)} targets, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
