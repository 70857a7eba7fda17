#!/usr/bin/env python3
"""Prints the figures that show how far the game's facades keep their parts to themselves: for each class
below, its public data members (read the way scripts/check-includes.py reads them) and its public member
functions (every function declared or defined in a public section: constructors, destructor and operators
count, functions deleted with "= delete" do not). Run it before and after a change and compare.

An argument names another root to read (a copy of the tree, or a checkout of an older commit)."""
import importlib.util
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = os.path.join(ROOT, "code", "main")
HERE = os.path.dirname(os.path.abspath(__file__))

# The facades and the parts they hold: header below code/main/velt_lib, class.
CLASSES = [
    ("gameflow/GameManager.h", "GameManager"),
    ("objects/Object3D.h", "Object3D"),
    ("objects/ObjectAnimation.h", "ObjectAnimation"),
    ("objects/ObjectAttachments.h", "ObjectAttachments"),
    ("objects/ObjectBox.h", "ObjectBox"),
    ("objects/ObjectThrow.h", "ObjectThrow"),
    ("objects/ObjectVisibility.h", "ObjectVisibility"),
    ("objects/ObjectVitals.h", "ObjectVitals"),
    ("actors/ActorCombat.h", "ActorCombat"),
    ("actors/ActorEquipment.h", "ActorEquipment"),
    ("actors/ActorErrand.h", "ActorErrand"),
    ("actors/ActorMotion.h", "ActorMotion"),
    ("actors/ActorStats.h", "ActorStats"),
    ("actors/ActorTalk.h", "ActorTalk"),
]


def check_includes_module():
    # The data members are read by the include check's own reader, so both count alike.
    spec = importlib.util.spec_from_file_location("check_includes", os.path.join(HERE, "check-includes.py"))
    module = importlib.util.module_from_spec(spec)
    saved = sys.argv
    sys.argv = [saved[0]]
    try:
        spec.loader.exec_module(module)
    finally:
        sys.argv = saved
    return module


def public_functions(text, cls):
    """The public member functions of the class, one for each declaration or definition."""
    code = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    code = re.sub(r"//[^\n]*", "", code)
    code = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', code)
    start = re.search(r"\b(class|struct)\s+" + cls + r"\b[^;{]*\{", code)
    if not start:
        return 0
    access = "public" if start.group(1) == "struct" else "private"
    count, depth, statement = 0, 1, ""
    i = start.end()

    def is_function(declaration):
        head = re.split(r"=(?!=)|\{", declaration)[0]
        if "(" not in head or re.match(r"\s*(using|friend|typedef|static_assert)\b", declaration):
            return False
        return not re.search(r"=\s*delete\s*$", declaration.strip())

    while i < len(code) and depth > 0:
        c = code[i]
        i += 1
        if c == "{":
            if depth == 1 and access == "public" and is_function(statement) and "=" not in statement.split("(")[0]:
                count += 1
                statement = "\x00body"  # the body's statement ends with its brace
            depth += 1
            continue
        if c == "}":
            depth -= 1
            if depth == 1 and statement == "\x00body":
                statement = ""
            continue
        if depth > 1:
            continue
        if statement == "\x00body":
            statement = ""
            if c in " \n\t;":
                continue
        statement += c
        label = statement.strip()
        if re.fullmatch(r"(public|private|protected)\s*:", label):
            access, statement = label[:-1].strip(), ""
            continue
        if c != ";":
            continue
        if access == "public" and is_function(label[:-1]):
            count += 1
        statement = ""
    return count


def main():
    module = check_includes_module()
    print(f"{'class':<20} {'public data':>11} {'public functions':>16}")
    for rel, cls in CLASSES:
        path = os.path.join(CODE, "velt_lib", rel)
        if not os.path.isfile(path):
            print(f"{cls:<20} {'-':>11} {'-':>16}")
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        print(f"{cls:<20} {len(module.public_data_members(text, cls)):>11} {public_functions(text, cls):>16}")


if __name__ == "__main__":
    main()
