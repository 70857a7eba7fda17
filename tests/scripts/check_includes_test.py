#!/usr/bin/env python3
"""The include check's facade pass on a copy of the location's folder: it passes on the tree as it is, and
fails on a public data member planted in Location.h, on a part file of the location that includes it (a
call of a Location member does not make a file the location's own) and on a file left on the list of part
files that still include it once it no longer does."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-includes.py")
LOCATION = os.path.join("code", "main", "velt_lib", "location")


class FacadePass(unittest.TestCase):
    def fresh(self):
        """A new copy of the layers table and the location's folder in a temporary folder."""
        if getattr(self, "folder", None):
            self.folder.cleanup()
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.makedirs(os.path.join(self.root, "code", "main"))
        shutil.copy(os.path.join(ROOT, "code", "main", "Layers.txt"), os.path.join(self.root, "code", "main"))
        shutil.copytree(os.path.join(ROOT, LOCATION), os.path.join(self.root, LOCATION))

    def setUp(self):
        self.fresh()

    def tearDown(self):
        self.folder.cleanup()

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout

    def plant_member(self, declaration):
        path = os.path.join(self.root, LOCATION, "Location.h")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        anchor = "    void Render();\n"
        self.assertIn(anchor, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(anchor, anchor + declaration + "\n", 1))

    def plant_file(self, name, text):
        with open(os.path.join(self.root, LOCATION, name), "w", encoding="utf-8") as f:
            f.write(text)

    def test_the_tree_passes(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_planted_public_members(self):
        cases = [  # declaration, names the check must report (none: it passes)
            ("    int planted = 0;", ["planted"]),
            ("    uint8_t plantedA = 0, plantedB[4];", ["plantedA", "plantedB"]),
            ("    std::vector<int> plantedList{1, 2};", ["plantedList"]),
            ("    static constexpr int kPlanted = 3;", []),
            ("    int PlantedCount() const { return 1; }", []),
            ("    void Planted(int a, int b = 0);", []),
            ("    Location& operator=(const Location&) = delete;", []),
            ("    bool operator==(const Location&) const = default;", []),
            ("private:\n    int plantedPrivate = 0;\npublic:", []),
            # A function type among template arguments, and a constructor's brace initialisers followed by a
            # member: each read as what it is.
            ("    std::function<void(int)> plantedHandler{};", ["plantedHandler"]),
            ("    explicit Location(int a) : first{a}, second{a} {}\n    int plantedAfter = 0;", ["plantedAfter"]),
            ("    explicit Location(int a) : first{a}, second{a} {}\n    void PlantedAfter();", []),
        ]
        for declaration, names in cases:
            with self.subTest(declaration=declaration):
                self.fresh()
                self.plant_member(declaration)
                code, out = self.check()
                self.assertEqual(code, 1 if names else 0, out)
                for name in names:
                    self.assertIn(f"public data member {name} of Location", out)

    def test_planted_includes(self):
        cases = [  # file, text, fails
            ("PlantedPart.cpp", '#include "location/TerrainGrid.h"\n#include "location/Location.h"\n', True),
            ("PlantedPart.h", '#pragma once\n#include "location/Location.h"\n', True),
            ("LocationPlanted.cpp", '#include "location/Location.h"\n\nvoid Location::Planted() {}\n', False),
            ("LocationPlanted.cpp", '#include "location/Location.h"\n\nLocation::Location() : planted(1) {}\n', False),
            ("PlantedPart.cpp",
             '#include "location/Location.h"\n\nvoid Planted(std::string& file) {\n'
             '    Location::WriteObjectEntry(file, nullptr);\n}\n', True),
            ("PlantedPart.cpp", '#include "location/TerrainGrid.h"\n', False),
        ]
        for name, text, fails in cases:
            with self.subTest(file=name, text=text):
                self.fresh()
                self.plant_file(name, text)
                code, out = self.check()
                self.assertEqual(code, 1 if fails else 0, out)
                if fails:
                    self.assertIn(f"location/{name}:", out)

    def test_gui_object_keeps_its_data_private(self):
        gui = os.path.join("code", "main", "velt_lib", "gui_kit")
        anchor = "    GuiObject* Parent() const { return pParent; }\n"
        cases = [  # declaration planted after the anchor, fails
            ("    bool planted = false;", True),
            ("protected:\n    bool planted = false;\npublic:", False),
        ]
        for declaration, fails in cases:
            with self.subTest(declaration=declaration):
                self.fresh()
                shutil.copytree(os.path.join(ROOT, gui), os.path.join(self.root, gui))
                path = os.path.join(self.root, gui, "GuiObject.h")
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                self.assertIn(anchor, text)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(anchor, anchor + declaration + "\n", 1))
                code, out = self.check()
                self.assertEqual(code, 1 if fails else 0, out)
                self.assertEqual("public data member planted of GuiObject" in out, fails, out)

    def test_a_struct_opens_on_public_data(self):
        actors = os.path.join("code", "main", "velt_lib", "actors")
        anchor = "class ActorStats {\npublic:\n"
        cases = [  # the part's opening, rewritten; fails
            ("struct ActorStats {\n    float planted = 0;\npublic:\n", True),
            ("class ActorStats {\n    float planted = 0;\npublic:\n", False),
            ("struct ActorStats {\nprivate:\n    float planted = 0;\npublic:\n", False),
        ]
        for opening, fails in cases:
            with self.subTest(opening=opening):
                self.fresh()
                shutil.copytree(os.path.join(ROOT, actors), os.path.join(self.root, actors))
                path = os.path.join(self.root, actors, "ActorStats.h")
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                self.assertIn(anchor, text)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(anchor, opening, 1))
                code, out = self.check()
                self.assertEqual(code, 1 if fails else 0, out)
                self.assertEqual("public data member planted of ActorStats" in out, fails, out)


if __name__ == "__main__":
    unittest.main()
