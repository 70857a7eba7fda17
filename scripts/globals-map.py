#!/usr/bin/env python3
"""Writes the map of the engine's globals into docs/ARCHITECTURE.md, between its two marker lines.

Every `extern` variable of code/main/velt_lib gets a row: its name and type, the library and header that
own it, the libraries whose code assigns to it (or, for an object, calls it), and its lifetime. With
--check nothing is written: the run fails, naming the fix, when the document's map is not what the code
gives (a global added, moved or removed since).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ENGINE = ROOT / "code" / "main" / "velt_lib"
DOC = ROOT / "docs" / "ARCHITECTURE.md"
BEGIN = "<!-- globals:begin (scripts/globals-map.py writes this table) -->"
END = "<!-- globals:end -->"

EXTERN = re.compile(r"^extern\s+(?!\"C\")([^;]+);")


def sources():
    return sorted(p for p in ENGINE.rglob("*") if p.suffix in (".h", ".cpp"))


def uncommented(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def library(path):
    return path.relative_to(ENGINE).parts[0]


def declarations():
    """Yields (name, type, header) for each variable an engine header declares extern."""
    declarator = re.compile(r"^(.*?)([A-Za-z_]\w*)\s*(\[.*\])?$")
    for header in sorted(ENGINE.rglob("*.h")):
        for line in header.read_text(encoding="utf-8").splitlines():
            m = EXTERN.match(line.strip())
            if not m:
                continue
            body = m.group(1).strip()
            pointer = re.search(r"\(\*\s*(\w+)\)", body)
            if pointer:  # a function pointer: void (*name)(args)
                yield pointer.group(1), body.replace(pointer.group(1), "", 1), header
                continue
            if "(" in body:  # a function
                continue
            # "int a, b, c" declares several of one type.
            first, *rest = [part.strip() for part in body.split(",")] if "[" not in body else [body]
            m = declarator.match(first)
            kind = m.group(1).strip()
            yield m.group(2), kind + (m.group(3) or ""), header
            for other in rest:
                yield other, kind, header


def bare(kind):
    """The type without an array's bounds, whose numbers may hold a '*'."""
    return re.sub(r"\[.*\]$", "", kind)


def lifetime(name, kind):
    kind = bare(kind)
    if kind.startswith("const ") or kind.endswith(" const"):
        return "constant"
    if kind.endswith("Hooks"):
        return "filled by `InstallEngineHooks` at start-up, kept to the end"
    if "*" in kind or "unique_ptr" in kind:
        return "a pointer: null until its writers set it"
    if "atomic" in kind:
        return "the sound thread's run; shared with it"
    return "the whole run (static storage)"


def writers(name, kind, files, owner, order):
    """The libraries whose code assigns to the global (scalars, pointers) or calls it (objects)."""
    kind = bare(kind)
    scalar = any(t in kind for t in ("int", "bool", "char", "float", "*", "unique_ptr", "atomic", "uint"))
    if scalar:
        pattern = re.compile(
            r"(?<![\w.>])" + re.escape(name) + r"(\[[^\]]*\])?\s*(=(?!=)|\+=|-=|\|=|&=|\^=|\+\+|--)|"
            r"(\+\+|--)" + re.escape(name) + r"\b|&" + re.escape(name) + r"\b(?!\s*(->|\.|\[))|" + re.escape(name) + r"\.(reset|store|exchange)\(")
    else:
        pattern = re.compile(r"(?<![\w.>:])" + re.escape(name) + r"\s*(\.|->|\[)")
    found = set()
    for path, text in files:
        # Code below the owner cannot see the global: a match there is a local of the same name.
        if order.get(library(path), 99) < order.get(owner, 99):
            continue
        if pattern.search(text):
            found.add(library(path))
    return ", ".join(sorted(found)) or "none (set where it is defined)"


def layer_order():
    order = {}
    for line in (ROOT / "code" / "main" / "Layers.txt").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            order[line.split("|")[0].strip()] = len(order)
    return order


def table():
    order = layer_order()
    files = [(p, uncommented(p.read_text(encoding="utf-8"))) for p in sources()]
    rows = ["| global | type | owner | written (or, for an object, called) in | lifetime |", "|---|---|---|---|---|"]
    for name, kind, header in sorted(declarations(), key=lambda d: (order.get(library(d[2]), 99), d[0].lower())):
        owner = f"{library(header)} (`{header.name}`)"
        used = writers(name, kind, files, library(header), order)
        rows.append(f"| `{name}` | `{kind}` | {owner} | {used} | {lifetime(name, kind)} |")
    return "\n".join(rows)


def main():
    text = DOC.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        sys.exit(f"{DOC.relative_to(ROOT)}: the globals' markers are missing")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    new = head + BEGIN + "\n" + table() + "\n" + END + tail
    if "--check" in sys.argv[1:]:
        if new != text:
            sys.exit(f"{DOC.relative_to(ROOT)}: the map of globals is out of date; run python3 scripts/globals-map.py")
        return
    DOC.write_text(new, encoding="utf-8")


if __name__ == "__main__":
    main()
