#!/usr/bin/env python3
"""Fails when the CMake target graph has a cycle or links a layer upwards.

Reads the main file that `cmake --graphviz=<file>` writes (every target and
every link dependency, private, public or interface) and looks for a cycle
between targets. With --layers it also reads the layer of each library
(<build>/target-layers.txt, written by cmake/NorvaModules.cmake: a line
"layers <lowest> ... <highest>", then "<target> <layer>" lines) and fails on
every library of the build that has no layer and on every link from a library
to one of a higher layer. The same file lists each library's source files
("sources <target> <file>..."): every header beside them takes the layer of
the library whose source shares its folder and name (else the lowest layer
of its folder), and an include of a header of a higher layer fails too, in a
library's sources and in those headers, whether a link needs it or not.
Executables may link anything; outside libraries sit below every layer.
Exit 0 when all holds; exit 1 printing each problem.

    tools/check_target_cycles.py [--layers <target-layers.txt>] <graph.dot>
    tools/check_target_cycles.py --modules [--layers <target-layers.txt>] <graph.dot> > modules.dot

--modules writes the engine's libraries (Norva* static and object libraries, no tests,
benchmarks or tools) and the libraries they use as a dot graph, the source of
the picture in docs/modules.md.
"""
import os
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


LIBRARY_SHAPES = ("octagon", "hexagon", "doubleoctagon", "tripleoctagon")


def own_libraries(graph, shapes):
    """Libraries the build makes: imported targets carry "::", outside ones are paths or bare names (septagons)."""
    return sorted(n for n in graph if shapes.get(n) in LIBRARY_SHAPES and "::" not in n and not n.startswith("/"))


def read_layers(path, sources=None):
    """Ranks of the layers and the layer of each library; fills sources (when
    given) with each library's source files and "" with the repository root."""
    order, layer_of = [], {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "layers":
                order = words[1:]
            elif words[0] == "root" and len(words) == 2:
                if sources is not None:
                    sources[""] = words[1]
            elif words[0] == "sources" and len(words) >= 3:
                if sources is not None:
                    sources[words[1]] = words[2:]
            elif len(words) == 2:
                layer_of[words[0]] = words[1]
    return {name: i for i, name in enumerate(order)}, layer_of


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
HEADER_SUFFIXES = (".h", ".hpp", ".inl")


def check_includes(sources, ranks, layer_of):
    """Problems, sorted: includes of a header of a higher layer."""
    root = sources.get("")
    if not root:
        return []
    stem_rank, folder_ranks, files = {}, {}, []
    for target, paths in sources.items():
        rank = ranks.get(layer_of.get(target))
        if not target or rank is None:
            continue
        for path in paths:
            folder, name = os.path.split(path)
            stem_rank[(folder, os.path.splitext(name)[0])] = rank
            folder_ranks.setdefault(folder, set()).add(rank)
            if not name.endswith(HEADER_SUFFIXES):
                files.append((path, rank, target))

    def header_rank(path):
        folder, name = os.path.split(path)
        rank = stem_rank.get((folder, os.path.splitext(name)[0]))
        if rank is None and folder in folder_ranks:
            rank = min(folder_ranks[folder])
        return rank

    names = {rank: layer for layer, rank in ranks.items()}
    for folder in folder_ranks:
        try:
            entries = sorted(os.listdir(folder))
        except OSError:
            continue
        for name in entries:
            if name.endswith(HEADER_SUFFIXES):
                path = os.path.join(folder, name)
                files.append((path, header_rank(path), None))
    problems = set()
    for path, rank, _ in files:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        for included in INCLUDE.findall(text):
            target = os.path.normpath(os.path.join(root, included))
            other = header_rank(target) if os.path.isfile(target) else None
            if other is not None and rank is not None and other > rank:
                problems.add(f"upward include: {os.path.relpath(path, root)} ({names[rank]}) -> {included} ({names[other]})")
    return sorted(problems)


def check_layers(graph, shapes, ranks, layer_of):
    """Problems, sorted: libraries without a layer, links to a higher layer."""
    problems = []
    for target in own_libraries(graph, shapes):
        if layer_of.get(target) not in ranks:
            problems.append(f"target layer: {target} has no layer")
            continue
        rank = ranks[layer_of[target]]
        for dependency in sorted(graph[target]):
            other = layer_of.get(dependency)
            if other in ranks and ranks[other] > rank:
                problems.append(f"upward link: {target} ({layer_of[target]}) -> {dependency} ({other})")
    return problems


def write_modules(graph, shapes, out, ranks=None, layer_of=None):
    # Static and object libraries of our own, each layer on a row of its own.
    modules = [n for n in own_libraries(graph, shapes) if n.startswith("Norva")]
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
    for layer in sorted(ranks or {}, key=ranks.get):
        members = [m for m in modules if layer_of.get(m) == layer]
        if members:
            out.write("  { rank=same; " + " ".join(f'"{m}";' for m in members) + " }\n")
    out.write("}\n")


def main(argv):
    if len(argv) in (3, 5) and argv[1] == "--modules":
        graph, shapes = read_graph(argv[-1])
        ranks, layer_of = read_layers(argv[3]) if len(argv) == 5 and argv[2] == "--layers" else (None, None)
        write_modules(graph, shapes, sys.stdout, ranks, layer_of)
        return 0
    layers = None
    if len(argv) == 4 and argv[1] == "--layers":
        layers, argv = argv[2], [argv[0], argv[3]]
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    graph, shapes = read_graph(argv[1])
    if not graph:
        print(f"target graph: no targets in {argv[1]}", file=sys.stderr)
        return 2
    problems = ["target cycle: " + " <-> ".join(members) for members in find_cycles(graph)]
    if layers is not None:
        sources = {}
        ranks, layer_of = read_layers(layers, sources)
        if not ranks:
            print(f"target layers: no layers in {layers}", file=sys.stderr)
            return 2
        problems += check_layers(graph, shapes, ranks, layer_of)
        problems += check_includes(sources, ranks, layer_of)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"target graph: {len(graph)} targets, no cycle" + (", no link or include upwards" if layers is not None else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
