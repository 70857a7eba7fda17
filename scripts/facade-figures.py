#!/usr/bin/env python3
"""Prints the figures that show how far the game's facades keep their parts to themselves: for each class
below, its public data members (read the way scripts/check-includes.py reads them) and its public member
functions (see public_functions there). Run it before and after a change and compare.

An argument names another root to read (a copy of the tree, or a checkout of an older commit)."""
import os
import runpy
import sys

ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE = os.path.join(ROOT, "code", "main")
HERE = os.path.dirname(os.path.abspath(__file__))

# The facades and the parts they hold: header below code/main/velt_lib, class.
CLASSES = [
    ("gameflow/GameManager.h", "GameManager"),
    ("location/Location.h", "Location"),
    ("objects/Object3D.h", "Object3D"),
    ("objects/ObjectAnimation.h", "ObjectAnimation"),
    ("objects/ObjectAttachments.h", "ObjectAttachments"),
    ("objects/ObjectBox.h", "ObjectBox"),
    ("objects/ObjectThrow.h", "ObjectThrow"),
    ("objects/ObjectVisibility.h", "ObjectVisibility"),
    ("objects/ObjectVitals.h", "ObjectVitals"),
    ("objects/ObjectPose.h", "ObjectPose"),
    ("objects/ObjectOnScreen.h", "ObjectOnScreen"),
    ("objects/ObjectAlpha.h", "ObjectAlpha"),
    ("objects/ObjectFooting.h", "ObjectFooting"),
    ("objects/ObjectRemoveTimer.h", "ObjectRemoveTimer"),
    ("objects/ObjectHandlers.h", "ObjectHandlers"),
    ("actors/Actor.h", "Actor"),
    ("actors/ActorCombat.h", "ActorCombat"),
    ("actors/ActorEquipment.h", "ActorEquipment"),
    ("actors/ActorErrand.h", "ActorErrand"),
    ("actors/ActorMotion.h", "ActorMotion"),
    ("actors/ActorStats.h", "ActorStats"),
    ("actors/ActorTalk.h", "ActorTalk"),
    # The classes just below the facades, which keep their data to themselves.
    ("objects/GameObject.h", "GameObject"),
    ("objects/MovingObject.h", "MovingObject"),
    ("actors/ItemView.h", "ItemView"),
    ("actors/Ai.h", "Ai"),
    ("actors/Missile.h", "Missile"),
    ("gui_kit/GuiButton.h", "GuiButton"),
    ("gui_kit/GuiScrollBar.h", "GuiScrollBar"),
    ("location/TerrainRect.h", "TerrainRect"),
    ("location/TerrainGrid.h", "TerrainGrid"),
]


def main():
    # Both figures are read by the include check's own reader of a class's members, so they count alike.
    check = runpy.run_path(os.path.join(HERE, "check-includes.py"), run_name="check_includes")
    print(f"{'class':<20} {'public data':>11} {'public functions':>16}")
    for rel, cls in CLASSES:
        path = os.path.join(CODE, "velt_lib", rel)
        if not os.path.isfile(path):
            print(f"{cls:<20} {'-':>11} {'-':>16}")
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        print(f"{cls:<20} {len(check['public_data_members'](text, cls)):>11} {check['public_functions'](text, cls):>16}")


if __name__ == "__main__":
    main()
