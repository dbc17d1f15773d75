"""Every name that managed code binds through DllImport("__Internal") (the engine
assembly, the plug-in kits and the game) is a function in the player's dynamic
symbol table, where the script runtime looks it up.

Usage: test_script_symbols.py PLAYER SOURCE_ROOT
"""
import pathlib
import re
import subprocess
import sys

# The attribute, then the extern declaration it applies to (other attributes may sit between).
BOUND = re.compile(r'\[DllImport\("__Internal"\)\][^;{]*?\bextern\s+[\w.<>\[\]]+\s+(\w+)\s*\(', re.S)


def bound_names(root):
    names = {}
    for folder in ("NorvaEngine", "NorvaEngine.UI", "scripts"):
        for path in sorted((root / folder).rglob("*.cs")):
            for name in BOUND.findall(path.read_text(encoding="utf-8")):
                names.setdefault(name, str(path.relative_to(root)))
    return names


def exported_functions(player):
    out = subprocess.run(["nm", "-D", "--defined-only", player], check=True, capture_output=True, text=True).stdout
    return {fields[2] for fields in (line.split() for line in out.splitlines()) if len(fields) == 3 and fields[1] in "TtWi"}


def main():
    player, root = sys.argv[1], pathlib.Path(sys.argv[2])
    names = bound_names(root)
    if not names:
        sys.exit("no DllImport(\"__Internal\") declarations found below " + str(root))
    exported = exported_functions(player)
    missing = sorted(f"{name} ({where})" for name, where in names.items() if name not in exported)
    if missing:
        sys.exit("bound by scripts but not exported by the player: " + ", ".join(missing))
    print(f"{len(names)} bound names, all exported")


if __name__ == "__main__":
    main()
