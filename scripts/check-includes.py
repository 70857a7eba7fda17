#!/usr/bin/env python3
"""Fails on any include that reaches upward, in two passes over code/main/Layers.txt, where each library
is one folder named like it.

File pass: a library's file including a header of a library above it (one it does not build on, directly
or through others), and a test including what its folder's library does not build on (tests may also use
the ports below everything), also through the tests/support headers it includes.

Folder pass: read by folder, no folder of code/main includes a folder whose library is above its own,
no two folders include each other, and every folder holding sources is a library's (or a program's).

Hooks pass: a library that reaches up declares its hooks structs (struct ...Hooks) in one header,
<folder>/<Library>Hooks.h (location_objects: LocationObjectsHooks.h), and in code/main only
app/EngineHooks.cpp assigns a hook (someHooks.field = ..., someHooks = ...). Tests may fill hooks.

Facade pass: the location (class Location in location/Location.h) keeps its data private, and the files
of its parts (a file of location/ that defines no Location member; calling one does not make a file the
location's own) do not include Location.h. Every class of PRIVATE_DATA keeps its data private too: a public
data member still there is listed with its class, and the lists may only shrink.

Lists each offence and exits 1; exits 0 when there is none. An argument names another root to check (a
copy of the tree, as the check's own test makes)."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = os.path.join(ROOT, "code", "main")
TESTS = os.path.join(ROOT, "tests")
INCLUDE_ROOTS = [CODE, os.path.join(CODE, "velt_lib")]
# Ports every test may use besides what its library builds on: windows, files, the real render device.
TEST_PORTS = {"base", "platform", "device_api", "render_device"}
# Program folders and the library each program is built on.
PROGRAMS = {"veltrane": "app", "lua4/run": "lua4"}
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
HOOKS_STRUCT = re.compile(r"\bstruct\s+(\w*Hooks)\s*(?:final\s*)?[{:]")
HOOK_WRITE = re.compile(r"\b([a-z]\w*Hooks)\s*(?:\.\s*\w+\s*(?:\[[^\]]*\]\s*)?)?=(?!=)")
HOOKS_FILLER = "velt_lib/app/EngineHooks.cpp"
FACADE_HEADER = "velt_lib/location/Location.h"
FACADE_CLASS = "Location"
# Classes that keep their data private: header, class, and the public data members still left (a row's
# list may only shrink; none may be added).
PRIVATE_DATA = [
    ("velt_lib/location/Location.h", "Location", set()),
    ("velt_lib/gui/GuiManager.h", "GuiManager", set()),
    ("velt_lib/gui/GuiWindow.h", "GuiWindow", set()),
    ("velt_lib/gameflow/GameManager.h", "GameManager", set()),
    ("velt_lib/gameflow/Progress.h", "Progress", set()),
    ("velt_lib/gameflow/Travel.h", "Travel", set()),
    ("velt_lib/gameflow/GameSession.h", "GameSession", set()),
    ("velt_lib/objects/Object3D.h", "Object3D", set()),
    ("velt_lib/objects/ObjectAttachments.h", "ObjectAttachments", set()),
    ("velt_lib/objects/ObjectBox.h", "ObjectBox", set()),
    ("velt_lib/objects/ObjectAnimation.h", "ObjectAnimation", set()),
    ("velt_lib/objects/ObjectVisibility.h", "ObjectVisibility", set()),
    ("velt_lib/objects/ObjectVitals.h", "ObjectVitals", set()),
    ("velt_lib/objects/ObjectThrow.h", "ObjectThrow", set()),
    ("velt_lib/gui_kit/GuiObject.h", "GuiObject", set()),
    ("velt_lib/actors/ActorCombat.h", "ActorCombat", set()),
    ("velt_lib/actors/ActorEquipment.h", "ActorEquipment", set()),
    ("velt_lib/actors/ActorErrand.h", "ActorErrand", set()),
    ("velt_lib/actors/ActorMotion.h", "ActorMotion", set()),
    ("velt_lib/actors/ActorStats.h", "ActorStats", set()),
    ("velt_lib/actors/ActorTalk.h", "ActorTalk", set()),
    ("velt_lib/objects/GameObject.h", "GameObject", set()),
    ("velt_lib/objects/MovingObject.h", "MovingObject", set()),
    ("velt_lib/gui_kit/GuiButton.h", "GuiButton", set()),
    ("velt_lib/gui_kit/GuiScrollBar.h", "GuiScrollBar", set()),
    ("velt_lib/actors/Missile.h", "Missile", set()),
    ("velt_lib/actors/Ai.h", "Ai", set()),
    ("velt_lib/actors/ItemView.h", "ItemView", set()),
    ("velt_lib/location/TerrainRect.h", "TerrainRect", set()),
    ("velt_lib/location/TerrainGrid.h", "TerrainGrid", set()),
]
# A definition of a Location member: at the start of a line (calls are indented or follow other code).
# What precedes a member function's body at class level: the parameters' parenthesis, a qualifier, or the
# last brace of a constructor's initialisers.
FUNCTION_BODY_AFTER = re.compile(r"(\)|\}|\b(?:const|override|final|noexcept|volatile)|&)\s*$")
FACADE_MEMBER_DEFINITION = re.compile(r"^(?:[A-Za-z_][\w:<>,*& ]*[\s*&])?" + FACADE_CLASS + r"::~?\w+\s*\(", re.M)


def read_layers():
    layers = []  # (name, folder, [deps]) lowest first
    with open(os.path.join(CODE, "Layers.txt"), encoding="utf-8") as table:
        for line in table:
            if not re.match(r"^[a-z0-9_]+ *\|", line):
                continue
            fields = [field.strip() for field in line.rstrip("\n").split("|")]
            if len(fields) != 3 or len(fields[1].split()) != 1:
                sys.exit(f"Layers.txt: '{line.strip()}' must be: name | one folder | libraries it builds on")
            name, folder, deps = fields
            if os.path.basename(folder) != name:
                sys.exit(f"Layers.txt: library {name} lives in {folder}; its folder must be named {name}")
            layers.append((name, folder, deps.split()))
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


def folder_of(rel, layers):
    """The library or program folder holding rel (a path below code/main), and its library; (None, None)
    when no library's folder holds it."""
    for prog, lib in PROGRAMS.items():
        if rel.startswith(prog + "/"):
            return prog, lib
    for name, folder, _ in layers:
        if rel.startswith(folder + "/"):
            return folder, name
    return None, None


def resolve(include, including_dir):
    for base in [including_dir] + INCLUDE_ROOTS:
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path) and path.startswith(CODE + os.sep):
            return os.path.relpath(path, CODE)
    return None


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def sources(top):
    for folder, _, files in os.walk(top):
        for f in sorted(files):
            if f.endswith((".h", ".hpp", ".cpp", ".c")):
                yield os.path.join(folder, f)


def hooks_header(folder, library):
    """Where a library's hooks structs are declared: <folder>/<Library>Hooks.h."""
    return f"{folder}/{''.join(part.capitalize() for part in library.split('_'))}Hooks.h"


def check_hooks(layers):
    offences = []
    for path in sources(CODE):
        rel = os.path.relpath(path, CODE)
        folder, library = folder_of(rel, layers)
        if library is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                code = line.split("//", 1)[0]
                m = HOOKS_STRUCT.search(code)
                if m and rel != hooks_header(folder, library):
                    offences.append(f"code/main/{rel}:{number}: struct {m.group(1)} is declared outside "
                                    f"code/main/{hooks_header(folder, library)}")
                for m in HOOK_WRITE.finditer(code) if rel != HOOKS_FILLER else []:
                    offences.append(f"code/main/{rel}:{number}: assigns {m.group(1)}; only "
                                    f"code/main/{HOOKS_FILLER} fills hooks")
    return offences


def member_statements(text, cls):
    """The statements at the class's own level, in order, as (access, statement, line, body): a declaration
    ending in ';' (without it, spaces folded), or a member defined with a body (body True, the statement being
    what comes before the body's brace). Nested classes, function bodies and initialiser braces are skipped."""
    code = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    code = re.sub(r"//[^\n]*", "", code)
    start = re.search(r"\b(class|struct)\s+" + cls + r"\b[^;{]*\{", code)
    if not start:
        return
    # A struct opens on public members, a class on private ones.
    access = "public" if start.group(1) == "struct" else "private"
    depth, statement, begin, opened = 1, "", start.end(), ""
    i = start.end()
    while i < len(code) and depth > 0:
        c = code[i]
        i += 1
        if c == "{":
            if depth == 1:
                opened = statement
            depth += 1
            statement += c
            continue
        if c == "}":
            depth -= 1
            statement += c
            # A body at member level ends a function: its brace follows the parameters (and their qualifiers)
            # or a constructor's initialisers. The braces of an initialiser (a member's, or one in the
            # initialiser list) follow a name, and the statement goes on.
            if depth == 1 and "(" in without_template_arguments(opened) and FUNCTION_BODY_AFTER.search(opened):
                head = " ".join(statement.split("{")[0].split())
                yield access, head, code.count("\n", 0, begin) + 1, True
                statement, begin = "", i
            continue
        if depth > 1:
            continue
        if not statement.strip():
            begin = i - 1
        statement += c
        label = statement.strip()
        if re.fullmatch(r"(public|private|protected)\s*:", label):
            access, statement = label[:-1].strip(), ""
            continue
        if c != ";":
            continue
        statement = ""
        yield access, " ".join(label[:-1].split()), code.count("\n", 0, begin) + 1, False


def without_template_arguments(declaration):
    """The declaration with its template arguments taken out, so that a parenthesis among them (a function type)
    is not read as a function's; an operator's declaration stays as it is."""
    if re.search(r"\boperator\b", declaration):
        return declaration
    out, depth = "", 0
    for ch in declaration:
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif not depth:
            out += ch
    return out


def public_data_members(text, cls):
    """The names of the public data members of the class or struct (its static constants left out), with their
    line."""
    found = []
    for access, declaration, line, body in member_statements(text, cls):
        head = re.split(r"=|\{", without_template_arguments(declaration))[0]
        if body or access != "public" or not declaration or "(" in head:
            continue
        if re.match(r"(using|friend|typedef|template|static\s+constexpr|enum|struct|class)\b", declaration):
            continue
        if re.search(r"\boperator\b", declaration):
            continue  # an operator declared "= delete" or "= default"
        depth_names, names, part = 0, [], ""
        for ch in without_template_arguments(declaration) + ",":
            if ch in "([{<":
                depth_names += 1
            elif ch in ")]}>":
                depth_names -= 1
            if ch == "," and depth_names == 0:
                m = re.match(r"\s*[^=({]*?(\w+)\s*(?:\[[^\]]*\])?\s*(?:[=({].*)?$", part, re.S)
                if m:
                    names.append(m.group(1))
                part = ""
            else:
                part += ch
        found += [(name, line) for name in names]
    return found


def public_functions(text, cls):
    """The public member functions of the class, one for each declaration or definition: constructors, the
    destructor and operators count, a function deleted with "= delete" does not."""
    count = 0
    for access, declaration, _, body in member_statements(text, cls):
        head = re.split(r"=(?!=)|\{", without_template_arguments(declaration))[0]
        if access != "public" or "(" not in head:
            continue
        if re.match(r"(using|friend|typedef|static_assert)\b", declaration):
            continue
        if not body and re.search(r"=\s*delete$", declaration):
            continue
        count += 1
    return count


def check_private_data():
    offences = []
    for rel, cls, left in PRIVATE_DATA:
        header = os.path.join(CODE, rel)
        if not os.path.isfile(header):
            continue
        with open(header, encoding="utf-8", errors="replace") as source:
            for name, line in public_data_members(source.read(), cls):
                if name not in left:
                    offences.append(f"code/main/{rel}:{line}: public data member {name} of {cls}: "
                                    f"its data stay private, asked for by intent")
    return offences


def check_facade():
    offences = check_private_data()
    header = os.path.join(CODE, FACADE_HEADER)
    folder = os.path.dirname(header)
    for path in sources(folder) if os.path.isdir(folder) else []:
        rel = os.path.relpath(path, CODE)
        if rel == FACADE_HEADER:
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        if FACADE_MEMBER_DEFINITION.search(text):
            continue  # the location's own code
        for number, include in includes(path):
            if resolve(include, os.path.dirname(path)) == os.path.relpath(header, CODE):
                offences.append(f"code/main/{rel}:{number}: a part of the location includes "
                                f"{os.path.basename(FACADE_HEADER)}: it takes the parts it needs instead")
    return offences


def main():
    layers = read_layers()
    below = closure(layers)
    offences = []

    # File pass over the engine and its ports.
    edges = {}  # (from folder, to folder) -> first include seen, "file:line"
    for path in sources(CODE):
        rel = os.path.relpath(path, CODE)
        folder, module = folder_of(rel, layers)
        if module is None:
            offences.append(f"code/main/{rel}: lies in no library folder of code/main/Layers.txt")
            continue
        for number, include in includes(path):
            target = resolve(include, os.path.dirname(path))
            if target is None:
                continue
            to_folder, other = folder_of(target, layers)
            if other is None:
                continue
            if to_folder != folder:
                edges.setdefault((folder, to_folder), f"code/main/{rel}:{number}")
            if other != module and other not in below[module]:
                offences.append(f"code/main/{rel}:{number}: includes \"{include}\" ({other}), "
                                f"which {module} does not build on")

    # Folder pass: the same graph read by folder.
    library_of_folder = {folder: name for name, folder, _ in layers}
    library_of_folder.update(PROGRAMS)
    for (a, b), where in sorted(edges.items()):
        la, lb = library_of_folder[a], library_of_folder[b]
        if lb != la and lb not in below[la]:
            offences.append(f"folder {a} ({la}) includes folder {b} ({lb}), a library above it (first at {where})")
        if (b, a) in edges and a < b:
            offences.append(f"folders {a} and {b} include each other ({where}; {edges[(b, a)]})")

    # Tests, following what the tests/support headers they include bring along.
    def check_test(path, module, allowed, chain, seen):
        for number, include in includes(path):
            here = f"{os.path.relpath(path, ROOT)}:{number}"
            if include.startswith("support/"):
                header = os.path.join(TESTS, include)
                if os.path.isfile(header) and header not in seen:
                    seen.add(header)
                    check_test(header, module, allowed, chain + [here], seen)
                continue
            target = resolve(include, os.path.dirname(path))
            if target is None:
                continue
            _, other = folder_of(target, layers)
            if other is None or other == module or other in allowed:
                continue
            through = "".join(f" (through {c})" for c in chain)
            offences.append(f"{here}: includes \"{include}\" ({other}), which the {module} tests "
                            f"do not build on{through}")

    for path in sources(TESTS):
        rel_dir = os.path.relpath(os.path.dirname(path), TESTS)
        top = rel_dir.split("/")[0]
        if rel_dir == "." or top == "support":
            continue
        module = "app" if top == "veltrane" else (
            folder_of("velt_lib/" + rel_dir + "/x", layers)[1] or folder_of(rel_dir + "/x", layers)[1])
        if module is None:
            offences.append(f"{os.path.relpath(path, ROOT)}: no library of code/main/Layers.txt matches its folder")
            continue
        check_test(path, module, below[module] | TEST_PORTS, [], set())

    offences += check_hooks(layers)
    offences += check_facade()

    for offence in offences:
        print(offence)
    if offences:
        print(f"check-includes: {len(offences)} offence(s); the order is code/main/Layers.txt")
        return 1
    print("check-includes: no upward include, by file or by folder; every hook in its header, filled in one place;"
          " the location's data and parts kept behind it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
