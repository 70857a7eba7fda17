#!/usr/bin/env python3
"""Writes the map of the engine's globals into docs/ARCHITECTURE.md, between its two marker lines.

Every `extern` variable of code/main/velt_lib gets a row: its name and type, the library and header that
own it, the libraries whose code writes it, how many they are, and its lifetime. A write is an assignment
(or an increment, or its address taken) to a scalar or a pointer, and for an object an assignment to it
whole or to one of its members or a call of one of its functions that is not const; a const call is a read,
and so are an element of a member array that is neither assigned nor reached into, and the definition's own
initialiser. With --check nothing is written: the run fails, naming the fix, when the
document's map is not what the code gives (a global added, moved or removed since), or when a global is
written by more than one library without being one of SHARED below: those still have several writers,
each with its reason (printed in the map), and the list may only shrink.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ENGINE = ROOT / "code" / "main" / "velt_lib"
DOC = ROOT / "docs" / "ARCHITECTURE.md"
BEGIN = "<!-- globals:begin (scripts/globals-map.py writes this table) -->"
END = "<!-- globals:end -->"

# The globals written by more than one library, each with the reason. Most are objects whose writers all call
# the object's own functions (a facade, a cache, a registry each library fills by design); a reason that starts
# with "Debt:" is no design but work left: its outside writers assign its fields. The list only shrinks.
SHARED = {
    "background": "the scene's background, a facade: the shell applies its camera, the scripts' functions "
                  "(script, bindings) load it and set its view, clear colour, margins and gamma, the game "
                  "(gameflow) sets its clear colour, fade and editor camera, the GUI docks its margins and the "
                  "location sets its far plane; all call its functions",
    "balloonImages": "an image library: the scripts' functions (bindings) add the images, the game (gameflow) "
                     "frees them; both call its functions",
    "cdoList": "the collision objects: collision loads and frees them; the developer mode's object editor "
               "(gameflow) edits them through EditorUpdate",
    "dialogs": "the dialog list: the scripts' functions (bindings) add and find dialogs, the game (gameflow) "
               "runs, saves and restores them; both call its functions",
    "faceImages": "an image library: the scripts' functions (bindings) add the images, the game (gameflow) frees "
                  "them; both call its functions",
    "frameClock": "the frame clock, whose own functions keep its times: the shell (app) starts, restarts "
                  "and measures it every pass (StartRun, Restart, BeginFrame, CountStep, FrameDrawn); the game's "
                  "start and load (gameflow) and the slow-motion gadget (items) set its time scale alone, "
                  "through SetTimeScale",
    "fxClassCache": "a cache every user fills by design: effect classes are taken (Get) and given back (Release) "
                    "by every library that makes effects, and the shell clears it at the end",
    "game": "the game manager, a facade: the shell's hooks, the scripts' functions and the game frame call its "
            "functions and those of the parts it hands out",
    "gui": "the GUI manager, a facade: the shell, the scripts' functions, the game and the game's windows call "
           "its functions",
    "itemGenerator": "the item generator: the scripts' functions (bindings) load its definitions, and the "
                     "quests, the shops and the items make items with it (Generate, Reroll, its draws advance)",
    "lightManager": "the lights: the game (gameflow) resets it, the display-mode code (graphics) empties it for a "
                    "new device under the caps the game set, the scripts' functions (bindings) turn the dynamic "
                    "lights on and off; all call its functions",
    "localTable": "the localised texts: the game (gameflow) loads and clears them, and every library looks texts "
                  "up through Get, which keeps the last missing key's text and so is not const",
    "modelCache": "a cache every loader fills by design: models are taken (Get) and given back (Release) by "
                  "the models, the location and its objects, and the shell clears it at the end",
    "modelLayers": "the model-layer library: the scripts' functions (bindings) load lists into it, the game "
                   "(gameflow) clears it; both call its functions",
    "quests": "the quest list: the scripts' functions (bindings) add and find quests, the game (gameflow) runs, "
              "saves and restores them; both call its functions",
    "randomTable": "the random table: the game (gameflow) loads and frees it, the random functions (foundation) "
                   "draw from it; all through its functions",
    "screen": "the screen's tiles, a facade: the shell brings them up and resizes them, the scripts' drawing "
              "and the effects mark and draw tiles; all call its functions",
    "scriptClasses": "a registry each library fills by design: the objects, actors and items libraries add "
                     "their script classes (AddClass)",
    "soundSystem": "the sound system, a facade: the shell starts and updates it, and every library that makes a "
                   "sound plays, moves and stops it through its functions",
    "stepSounds": "the step sounds: the scripts' functions (bindings) set their file patterns, the location "
                  "picks the next file (NextFileName); both call their functions",
    "stepTimer": "the fixed-step timer: the shell's loop and the full-screen video's own loop (gameflow), which "
                 "runs in its place while a video plays, take steps through its functions",
    "textureCache": "a cache every loader fills by design: textures are taken (Get) and given back (Release) by "
                    "every library that draws, and the shell and the game clear and purge it",
}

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


# The standard library's classes, whose headers are not the engine's: their const functions the engine calls.
STD_CONST = {"string": {"empty", "size", "length", "c_str", "data", "find", "rfind", "compare", "substr"}}


def const_methods(kind, headers):
    """The member functions of the global's class that are declared const only (every overload const)."""
    cls = re.sub(r"^(const\s+)?(std::)?", "", bare(kind)).strip()
    if bare(kind).strip().startswith("std::") and cls in STD_CONST:
        return STD_CONST[cls]
    if not re.fullmatch(r"[A-Za-z_]\w*", cls):
        return set()
    head = re.compile(r"^(class|struct)\s+" + re.escape(cls) + r"\b[^;]*?\{", re.M)
    for text in headers:
        m = head.search(text)
        if not m:
            continue
        depth, at = 1, m.end()
        while depth and at < len(text):
            depth += {"{": 1, "}": -1}.get(text[at], 0)
            at += 1
        body = text[m.end():at]
        seen = {}
        for fm in re.finditer(r"\b([A-Za-z_]\w*)\s*\(([^()]|\([^()]*\))*\)\s*(const\b)?", body):
            seen.setdefault(fm.group(1), set()).add(bool(fm.group(3)))
        # A call through a data member (a function pointer, a std::function) leaves the object as it was.
        data = set(re.findall(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(", body))
        data |= set(re.findall(r"std::function<[^;]*>\s+([A-Za-z_]\w*)\s*[;={]", body))
        return {fn for fn, consts in seen.items() if consts == {True}} | data
    return set()


def definition(name):
    """The global's definition at namespace scope, whose initialiser is no write."""
    return re.compile(r"^(?!return\b)[A-Za-z_][\w:<>,\s\*&]*?\b" + re.escape(name) + r"\s*(\[[^\]]*\])*\s*(=|\{)[^\n]*",
                      re.M)


def writers(name, kind, files, owner, order, headers):
    """The libraries whose code writes the global (see the module's note)."""
    kind = bare(kind)
    scalar = any(t in kind for t in ("int", "bool", "char", "float", "*", "unique_ptr", "atomic", "uint"))
    if scalar:
        pattern = re.compile(
            r"(?<![\w.>])" + re.escape(name) + r"(\[[^\]]*\])?\s*(=(?!=)|\+=|-=|\|=|&=|\^=|\+\+|--)|"
            r"(\+\+|--)" + re.escape(name) + r"\b|&" + re.escape(name) + r"\b(?!\s*(->|\.|\[))|" + re.escape(name) + r"\.(reset|store|exchange)\(|"
            # An array filled by the C library's copies.
            r"\b(strcpy|strncpy|snprintf|sprintf|memcpy|memset|strcat|strncat|CopyText)\s*\(\s*" + re.escape(name) + r"\b")
    else:
        reads = const_methods(kind, headers)
        use = re.compile(r"(?<![\w.>:])" + re.escape(name) + r"\s*(\.|->)\s*(\w+)\s*(\(|(=(?!=)|\+=|-=|\|=|&=|\+\+|--))?|"
                         r"(?<![\w.>:])" + re.escape(name) + r"\s*\[|"
                         # The whole object assigned.
                         r"(?<![\w.>:&*])" + re.escape(name) + r"\s*=(?!=)")
        deeper = re.compile(r"\s*(\.|->|\[)")
        index = re.compile(r"\s*\[[^\[\]]*\]")
        assigned = re.compile(r"\s*(=(?!=)|\+=|-=|\|=|&=|\^=|\+\+|--|\.|->|\[)")

        class Pattern:
            @staticmethod
            def search(text, own=False):
                for m in use.finditer(text):
                    if own and m.group(0).endswith("="):
                        continue  # the file's own variable of that name
                    if m.group(2) and m.group(3) == "(" and m.group(2) in reads:
                        continue
                    if m.group(2) and not m.group(3) and not deeper.match(text, m.end()):
                        continue  # a member read
                    if m.group(2) and not m.group(3):
                        # An element of a member array that is neither assigned nor reached into is read.
                        at = index.match(text, m.end())
                        if at and not assigned.match(text, at.end()):
                            continue
                    return True
                return False

        pattern = Pattern
    # A file (or its header) that declares a member or a local of the global's name (indented: the global's own
    # definition is not) assigns its own, not the global.
    local = re.compile(r"^(?!\s*extern\b)[ \t]+(const\s+)?[\w:<>]+[\s*&]+" + re.escape(name) + r"\s*(=|;|\{|\[|,|\))", re.M)
    texts = dict(files)
    found = set()
    defined = definition(name)
    for path, text in files:
        # Code below the owner cannot see the global: a match there is a local of the same name.
        if order.get(library(path), 99) < order.get(owner, 99):
            continue
        own = any(local.search(t) for t in (text, texts.get(path.with_suffix(".h"), "")))
        if pattern.search(defined.sub("", text)) if scalar else pattern.search(defined.sub("", text), own):
            found.add(library(path))
    return sorted(found)


def layer_order():
    order = {}
    for line in (ROOT / "code" / "main" / "Layers.txt").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            order[line.split("|")[0].strip()] = len(order)
    return order


def table():
    """The map's rows, and the globals written by more than one library."""
    order = layer_order()
    files = [(p, uncommented(p.read_text(encoding="utf-8"))) for p in sources()]
    headers = [text for p, text in files if p.suffix == ".h"]
    rows = ["| global | type | owner | written in | writers | lifetime |", "|---|---|---|---|---|---|"]
    shared = set()
    for name, kind, header in sorted(declarations(), key=lambda d: (order.get(library(d[2]), 99), d[0].lower())):
        owner = f"{library(header)} (`{header.name}`)"
        found = writers(name, kind, files, library(header), order, headers)
        if len(found) > 1:
            shared.add(name)
        used = ", ".join(found) or "none (set where it is defined)"
        count = f"{len(found)}: {SHARED[name]}" if len(found) > 1 and name in SHARED else str(len(found))
        rows.append(f"| `{name}` | `{kind}` | {owner} | {used} | {count} | {lifetime(name, kind)} |")
    return "\n".join(rows), shared


def main():
    text = DOC.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        sys.exit(f"{DOC.relative_to(ROOT)}: the globals' markers are missing")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    rows, shared = table()
    new = head + BEGIN + "\n" + rows + "\n" + END + tail
    if "--shared" in sys.argv[1:]:
        print("\n".join(sorted(shared, key=str.lower)))
        return
    if "--check" in sys.argv[1:]:
        if shared - set(SHARED):
            sys.exit("a global written by more than one library: " + ", ".join(sorted(shared - set(SHARED))) +
                     "; let one library write it (the others call its function), or say why in SHARED")
        if set(SHARED) - shared:
            sys.exit("written by one library now, so no longer in SHARED: " + ", ".join(sorted(set(SHARED) - shared)))
        if new != text:
            sys.exit(f"{DOC.relative_to(ROOT)}: the map of globals is out of date; run python3 scripts/globals-map.py")
        return
    DOC.write_text(new, encoding="utf-8")


if __name__ == "__main__":
    main()
