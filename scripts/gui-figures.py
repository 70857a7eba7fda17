#!/usr/bin/env python3
"""Prints the figures that show how far the GUI is from a toolkit that knows no game: run it before and
after a change to the GUI and compare.

- public data members of GuiManager, GuiWindow and GuiObject (read the way scripts/check-includes.py reads
  the location's);
- the engine's files that read the global mouse, by folder: any use of the name `mouse` outside comments that
  is not a member's (`x.mouse`, `p->mouse`, `X::mouse`), and any call of `InputFrame::Devices()` (a frame over
  the engine's own devices) outside the header that declares it. The devices' own files (foundation's Mouse.h
  and Mouse.cpp) are left out; the input frame beside them (foundation/InputFrame.h) counts, like the shell;
- the files below the shell (outside app/) that read the global keyboard, and how many reads: any use of the
  name `keyboard` outside comments that is not a member's, the devices' own files (foundation's Keyboard.h
  and Keyboard.cpp) and the input frame's header (which makes the shell's frame over them) left out. Below
  the shell every part hears the keys through the frame it is handed;
- the files below the shell that hear the input of the pass in progress (`InputFrame::Pass()`, the frame the
  shell sets for what is handed none: the scripts' functions, callbacks);
- arrows back up among the GUI's folders: includes from a file of a lower layer of the GUI to a file of a
  higher one, the layers being the controls (gui_kit/), the window manager (gui/), and the game's windows
  (gui_game/) (GUI_LAYERS below);
- dynamic_casts in the GUI's folders;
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

# The GUI's layers, lowest first, each a folder (a library of code/main/Layers.txt): the controls (toolkit),
# the window manager, and the game's windows.
GUI_LAYERS = [("toolkit", "gui_kit"), ("manager", "gui"), ("game", "gui_game")]
GUI_FOLDERS = [os.path.join(CODE, "velt_lib", folder) for _, folder in GUI_LAYERS]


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
    for cls, folder in (("GuiManager", "gui"), ("GuiWindow", "gui"), ("GuiObject", "gui_kit")):
        header = os.path.join(CODE, "velt_lib", folder, cls + ".h")
        found = [(n, line) for n, line in ci.public_data_members(read(header), cls) if not n.startswith("operator")]
        figures[cls] = found
    return figures


MOUSE_READ = re.compile(r"(?<![\w.>:])mouse\b|\b(?:Gui)?InputFrame\s*::\s*Devices\s*\(")
KEYBOARD_READ = re.compile(r"(?<![\w.>:])keyboard\b")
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


def keyboard_readers():
    skip = ("velt_lib/foundation/Keyboard.h", "velt_lib/foundation/Keyboard.cpp", "velt_lib/foundation/InputFrame.h")
    found = []
    for path in sources(CODE):
        rel = os.path.relpath(path, CODE)
        if rel in skip or rel.startswith("velt_lib/app/"):
            continue
        for number, line in enumerate(strip_comments(read(path)).split("\n"), 1):
            for _ in KEYBOARD_READ.finditer(line):
                found.append((rel, number))
    return found


def pass_readers():
    return [rel for rel in code_files(PASS_READ, ("velt_lib/foundation/InputFrame.h",))
            if not rel.startswith("velt_lib/app/")]


def gui_sources():
    for here, top in enumerate(GUI_FOLDERS):
        for path in sources(top):
            yield here, os.path.relpath(path, os.path.join(CODE, "velt_lib")), path


def arrows_up():
    folders = [folder for _, folder in GUI_LAYERS]
    found = []
    for here, rel, path in gui_sources():
        for m in re.finditer(r'^\s*#\s*include\s*"(gui\w*)/([^"]+)"', read(path), re.M):
            there = folders.index(m.group(1)) if m.group(1) in folders else -1
            if there > here:
                found.append(f"{rel} ({GUI_LAYERS[here][0]}) includes {m.group(1)}/{m.group(2)} "
                             f"({GUI_LAYERS[there][0]})")
    return found


def dynamic_casts():
    found = []
    for _, rel, path in gui_sources():
        code = strip_comments(read(path))
        for number, line in enumerate(code.split("\n"), 1):
            for _ in re.finditer(r"\bdynamic_cast\s*<", line):
                found.append(f"{rel}:{number}")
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
    keys = keyboard_readers()
    files = sorted({rel for rel, _ in keys})
    figure("files below the shell reading the global keyboard", [f"{rel}:{n}" for rel, n in keys],
           f" ({len(keys)} reads)", len(files))
    figure("files below the shell hearing the pass's input (InputFrame::Pass)", pass_readers())
    figure("includes back up among the GUI's folders (gui_kit < gui < gui_game)", arrows_up())
    figure("dynamic_casts in the GUI's folders", dynamic_casts())
    figure("window classes chosen by a string compare in GuiManager.cpp", window_class_chain())
    return 0


if __name__ == "__main__":
    sys.exit(main())
