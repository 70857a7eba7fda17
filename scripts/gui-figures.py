#!/usr/bin/env python3
"""Prints the figures that show how far the GUI is from a toolkit that knows no game: run it before and
after a change to the GUI and compare.

- public data members of GuiManager, GuiWindow and GuiObject (read the way scripts/check-includes.py reads
  the location's);
- the engine's files that read the global mouse, by folder: any use of the name `mouse` outside comments that
  is not a member's (`x.mouse`, `p->mouse`, `X::mouse`), and any call of `InputFrame::Devices()` (a frame over
  the engine's own devices) outside the header that declares it. The devices' own files (foundation's Mouse.h
  and Mouse.cpp) are left out; the input frame beside them (foundation/InputFrame.h) counts, like the shell;
- the files below the shell that hear the input of the pass in progress (`InputFrame::Pass()`, the frame the
  shell sets for what is handed none: the scripts' functions, callbacks);
- arrows back up inside gui/: includes from a file of a lower layer of the GUI to a file of a higher one,
  the layers being the controls (toolkit), the window manager, and the game's windows (GUI_LAYERS below);
- dynamic_casts in gui/;
- the places a window class is chosen by name outside the registration table (a class name compared as a
  string in GuiManager.cpp).

An argument names another root to read (a copy of the tree). --list prints the offending lines too."""
import importlib.util
import os
import re
import sys

ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
LIST = "--list" in sys.argv
ROOT = os.path.abspath(ARGS[0]) if ARGS else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = os.path.join(ROOT, "code", "main")
GUI = os.path.join(CODE, "velt_lib", "gui")

# The GUI's files by layer, lowest first; a file not named here is the game's (the top layer). A file is
# named by its stem (Foo for Foo.h and Foo.cpp).
GUI_LAYERS = [
    ("toolkit", {"GuiObject", "GuiImage", "ImageLibraryPictures", "GuiLabel", "GuiButton", "GuiButtonEx",
                 "GuiEdit", "GuiList", "GuiMemo", "GuiScrollBar", "GuiFactory", "GuiInputFrame", "GuiContainer"}),
    ("manager", {"GuiHooks", "GuiWindow", "GuiManager", "GuiInput", "GuiSizeable", "GuiItemDrag"}),
    ("game", None),
]


def check_includes_module():
    spec = importlib.util.spec_from_file_location("check_includes", os.path.join(ROOT, "scripts", "check-includes.py"))
    module = importlib.util.module_from_spec(spec)
    saved = sys.argv
    sys.argv = [saved[0]]
    try:
        spec.loader.exec_module(module)
    finally:
        sys.argv = saved
    return module


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def sources(top):
    for folder, _, files in os.walk(top):
        for f in sorted(files):
            if f.endswith((".h", ".hpp", ".cpp", ".c")):
                yield os.path.join(folder, f)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def public_data(ci):
    figures = {}
    for cls in ("GuiManager", "GuiWindow", "GuiObject"):
        header = os.path.join(GUI, cls + ".h")
        found = [(n, line) for n, line in ci.public_data_members(read(header), cls) if not n.startswith("operator")]
        figures[cls] = found
    return figures


MOUSE_READ = re.compile(r"(?<![\w.>:])mouse\b|\b(?:Gui)?InputFrame\s*::\s*Devices\s*\(")
PASS_READ = re.compile(r"\b(?:Gui)?InputFrame\s*::\s*Pass\s*\(")


def code_files(pattern, skip=()):
    found = []
    for path in sources(CODE):
        rel = os.path.relpath(path, CODE)
        if rel in skip:
            continue
        if pattern.search(strip_comments(read(path))):
            found.append(rel)
    return found


def mouse_readers():
    return code_files(MOUSE_READ, ("velt_lib/foundation/Mouse.h", "velt_lib/foundation/Mouse.cpp"))


def pass_readers():
    return [rel for rel in code_files(PASS_READ, ("velt_lib/foundation/InputFrame.h",))
            if not rel.startswith("velt_lib/app/")]


def gui_layer(stem):
    for index, (_, stems) in enumerate(GUI_LAYERS):
        if stems is None or stem in stems:
            return index
    return len(GUI_LAYERS) - 1


def arrows_up():
    found = []
    for path in sources(GUI):
        stem = os.path.splitext(os.path.basename(path))[0]
        here = gui_layer(stem)
        for m in re.finditer(r'^\s*#\s*include\s*"gui/([^"/]+)\.h"', read(path), re.M):
            there = gui_layer(m.group(1))
            if there > here:
                found.append(f"gui/{os.path.basename(path)} ({GUI_LAYERS[here][0]}) includes gui/{m.group(1)}.h "
                             f"({GUI_LAYERS[there][0]})")
    return found


def dynamic_casts():
    found = []
    for path in sources(GUI):
        code = strip_comments(read(path))
        for number, line in enumerate(code.split("\n"), 1):
            for _ in re.finditer(r"\bdynamic_cast\s*<", line):
                found.append(f"gui/{os.path.basename(path)}:{number}")
    return found


def window_class_chain():
    manager = os.path.join(GUI, "GuiManager.cpp")
    if not os.path.isfile(manager):
        return []
    found = []
    for number, line in enumerate(read(manager).split("\n"), 1):
        if re.search(r'EqualNoCase\s*\(\s*kind\s*,\s*"', line):
            found.append(f"gui/GuiManager.cpp:{number}")
    return found


def figure(title, lines, detail="", count=None):
    """One figure: how many there are (the lines', unless counted otherwise), what they are made of, and with
    --list each line."""
    print(f"{title}: {len(lines) if count is None else count}{detail}")
    if LIST:
        for line in lines:
            print(f"  {line}")


def main():
    ci = check_includes_module()
    data = public_data(ci)
    figure("public data members", [f"{cls}: " + " ".join(n for n, _ in members) for cls, members in data.items()],
           " (" + ", ".join(f"{c} {len(v)}" for c, v in data.items()) + ")", sum(len(v) for v in data.values()))
    readers = mouse_readers()
    folders = {}
    for rel in readers:
        folder = rel.split("/")[1] if rel.startswith("velt_lib/") else rel.split("/")[0]
        folders[folder] = folders.get(folder, 0) + 1
    figure("files reading the global mouse", readers,
           " (" + ", ".join(f"{f} {n}" for f, n in sorted(folders.items())) + ")")
    figure("files below the shell hearing the pass's input (InputFrame::Pass)", pass_readers())
    figure("includes back up inside gui/ (toolkit < manager < game)", arrows_up())
    figure("dynamic_casts in gui/", dynamic_casts())
    figure("window classes chosen by a string compare in GuiManager.cpp", window_class_chain())
    return 0


if __name__ == "__main__":
    sys.exit(main())
