#!/usr/bin/env python3
"""Fails on any include that reaches upward: a library of code/main/Layers.txt including a header of a
library above it (one it does not build on, directly or through others), and a test including what its
folder's library does not build on (tests may also use the ports below everything). Lists each offending
include as file:line and exits 1; exits 0 when there is none."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = os.path.join(ROOT, "code", "main")
INCLUDE_ROOTS = [CODE, os.path.join(CODE, "velt_lib")]
# Ports every test may use besides what its library builds on: windows, files, the real render device.
TEST_PORTS = {"base", "platform", "device_api", "render_device"}


def read_layers():
    layers = []  # (name, [paths], [deps]) lowest first
    with open(os.path.join(CODE, "Layers.txt"), encoding="utf-8") as table:
        for line in table:
            if not re.match(r"^[a-z0-9_]+ *\|", line):
                continue
            name, paths, deps = (field.strip() for field in line.rstrip("\n").split("|"))
            layers.append((name, paths.split(), deps.split()))
    return layers


def closure(layers):
    direct = {name: deps for name, _, deps in layers}
    result = {}
    for name in direct:
        seen, todo = set(), list(direct[name])
        while todo:
            d = todo.pop()
            if d not in direct:
                sys.exit(f"Layers.txt: {name} builds on unknown library {d}")
            if d not in seen:
                seen.add(d)
                todo.extend(direct[d])
        result[name] = seen
    return result


def owner_of(rel, layers):
    """The library whose most specific path names rel (a path below code/main), or None."""
    best, best_len = None, -1
    for name, paths, _ in layers:
        for p in paths:
            if (rel == p or rel.startswith(p + "/")) and len(p) > best_len:
                best, best_len = name, len(p)
    return best


def resolve(include, including_dir):
    for base in [including_dir] + INCLUDE_ROOTS:
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path) and path.startswith(CODE + os.sep):
            return os.path.relpath(path, CODE)
    return None


def sources(top):
    for folder, _, files in os.walk(top):
        for f in sorted(files):
            if f.endswith((".h", ".hpp", ".cpp", ".c")):
                yield os.path.join(folder, f)


def main():
    layers = read_layers()
    below = closure(layers)
    offences = []

    def check(path, module, allowed):
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                if not m:
                    continue
                target = resolve(m.group(1), os.path.dirname(path))
                if target is None:
                    continue
                other = owner_of(target, layers)
                if other is None or other == module or other in allowed:
                    continue
                offences.append(f"{os.path.relpath(path, ROOT)}:{number}: includes \"{m.group(1)}\" "
                                f"({other}), which {module} does not build on")

    for path in sources(CODE):
        rel = os.path.relpath(path, CODE)
        module = owner_of(rel, layers)
        if module is not None:
            check(path, module, below[module])

    tests = os.path.join(ROOT, "tests")
    for path in sources(tests):
        rel_dir = os.path.relpath(os.path.dirname(path), tests)
        if rel_dir == "." or rel_dir.split("/")[0] == "support":
            continue
        module = "app" if rel_dir.split("/")[0] == "veltrane" else (
            owner_of("velt_lib/" + rel_dir, layers) or owner_of(rel_dir, layers))
        if module is None:
            offences.append(f"{os.path.relpath(path, ROOT)}: no library of code/main/Layers.txt matches its folder")
            continue
        check(path, module, below[module] | TEST_PORTS)

    for offence in offences:
        print(offence)
    if offences:
        print(f"check-includes: {len(offences)} upward include(s); the order is code/main/Layers.txt")
        return 1
    print("check-includes: no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
