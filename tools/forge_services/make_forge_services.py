#!/usr/bin/env python3
"""The Quiet Forge's services at the smith: the old tongs on his shelf (worn, their virtue unknown until
identified), the HUD's worn-item warning and talk alert, the letter a villager carries and his face, and
the pictures of all of them. Run from anywhere; writes into the data/ of the repository, or of the root given.
Python's standard library, ImageMagick and sox, the same bytes on every run.

    python3 tools/forge_services/make_forge_services.py [root]
"""

import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from sample_files import data_folder, header, magick, sox, tga, write, write_local  # noqa: E402

DATA = data_folder()
HEADER = header(__file__)


# ---- the old tongs ----------------------------------------------------------------------------------------

def tongs():
    """A smith's tongs, swung like the hammer: the ash hound on the path leaves them when it dies. Their roll
    comes from the random items' table (tools/forge_yard/forge_fight.py), which gives them their wear and a
    hidden virtue."""
    write(os.path.join(DATA, "items", "tongs.weapon"),
          HEADER % "The smith's old tongs: close combat, worn" +
          "(name \"tongs\")\n(model \"data\\models\\items\\tongs.mdl\")\n(itemType WEAPON_HIT_MACE)\n"
          "(guiObject (name tongs) (dClass WEAPON) (pos 0 56) (size 56 56)\n"
          " (img (name icon) (pos 0 56) (size 56 56) (alpha 255) (def (fileName \"data\\bitmap\\items\\tongs\") "
          "(screenSize 1024 768))))\n"
          "(attackRange 50)\n(attackRangeMax 80)\n(bestAttackDist 35)\n(damageMin 15)\n(damageMax 22)\n"
          "(speedFactor 1)\n(value 12)\n(dropGroundSnd \"data\\sounds\\fight\\hit.wav\")\n")
    # Two long dark iron arms crossing at a rivet, their jaws closed at the top.
    magick("-size", "64x64", "xc:none", "-stroke", "#5a5e66", "-strokewidth", "6",
           "-draw", "line 14,58 38,14", "-draw", "line 50,58 26,14",
           "-stroke", "#8a8e96", "-strokewidth", "2", "-draw", "line 15,56 38,15", "-draw", "line 49,56 27,15",
           "-stroke", "none", "-fill", "#c0a060", "-draw", "circle 32,35 32,31",
           "-fill", "#3a3e46", "-draw", "rectangle 26,6 38,14",
           *tga(os.path.join(DATA, "bitmap", "items", "tongs.tga")))


# ---- the HUD's warnings -------------------------------------------------------------------------------------

def warnings():
    gui = os.path.join(DATA, "gui")
    # The worn-item warning: above the HUD's bars at the left, a tinted picture of the worn kind of item,
    # the next one 44 units higher. The engine shows and tints them.
    pictures = ""
    for name, icon in (("weapon", "tongs"), ("armour", "apron")):
        pictures += ("(img (name %s) (size 40 40) (pos 0 40) (alpha 0) (def (fileName \"data\\bitmap\\items\\%s\") "
                     "(screenSize 1024 768)))\n" % (name, icon))
    write(os.path.join(gui, "worn_items.gui"),
          HEADER % "The worn-item warning over the HUD" +
          "(name worn_items) (screenSize 1024 768) (screenPos 20 236) (size 40 84) (renderLevel 5)\n" + pictures)
    # The talk alert: at the top right below the key hints, a gold mark while someone has a task to give, a blue one while
    # someone has something to say; the hint names them.
    alert = ""
    for key, name, x in (("quest", "alertQuest", 0), ("dialog", "alertDialog", 40)):
        alert += ("(%s OBJECT (name %s) (pos %d 32) (size 32 32)\n"
                  " (img (name mark) (pos %d 32) (size 32 32) (alpha 255) (def (fileName \"data\\gui\\%s\") "
                  "(screenSize 1024 768))))\n" % (key, name, x, x, "alert_" + key))
    write(os.path.join(gui, "talk_alert.gui"),
          HEADER % "The talk alert at the top right" +
          "(name talk_alert) (screenSize 1024 768) (screenPos 936 620) (size 72 32) (renderLevel 5)\n" + alert)
    magick("-size", "32x32", "xc:none", "-fill", "#281c14", "-stroke", "#e0a040", "-strokewidth", "2",
           "-draw", "circle 16,16 16,2", "-stroke", "none", "-fill", "#f0c050",
           "-draw", "rectangle 14,7 18,19", "-draw", "rectangle 14,22 18,26", *tga(os.path.join(gui, "alert_quest.tga")))
    magick("-size", "32x32", "xc:none", "-fill", "#281c14", "-stroke", "#80a8e0", "-strokewidth", "2",
           "-draw", "roundrectangle 2,4 30,24 6,6", "-draw", "polygon 8,23 8,30 15,23",
           "-stroke", "none", "-fill", "#a8c8f0", "-draw", "circle 9,14 9,12", "-draw", "circle 16,14 16,12",
           "-draw", "circle 23,14 23,12", *tga(os.path.join(gui, "alert_dialog.tga")))


# ---- the letter -------------------------------------------------------------------------------------------

# The letter names both places where the smith's old tongs lie: the hound snatched one pair from the carrier
# (it leaves them where it falls, tools/forge_yard/forge_fight.py), the other went down with his tool chest in the
# flooded quarry (tools/forge_quarry/make_forge_quarry.py).
LETTER = {
    "en": "To the smith. Old friend: the ash hound on the path snatched your old tongs from my carrier. Your "
          "spare pair lies in your tool chest, sunk in the flooded quarry. Both want mending. - Wren",
    "pl": "Do kowala. Stary druhu: popielny ogar na ścieżce wyrwał mojemu posłańcowi twoje stare obcęgi. "
          "Zapasowe leżą w twojej skrzyni, zatopionej w kamieniołomie. Jedne i drugie trzeba naprawić. - Wren",
}


def letter():
    """A villager carries a letter for the smith: he calls (the talk alert shows him), and what he has to say
    is the letter, read in the text view."""
    write(os.path.join(DATA, "dialogs", "villager_letter.txt"),
          HEADER % "The letter the villager carries" +
          "(title \"dialog.letter\")\n(from \"villager1\")\n(txt \"dialogs\\letter.txt\")\n"
          "(whereActive \"forge_yard\")\n")
    for language, text in sorted(LETTER.items()):
        path = write_local(DATA, language, "dialogs\\letter.txt", text)
        # The page unfolding: a short rustle.
        sox("-n", "-r", "22050", "-c", "1", "-b", "16", path[:-4] + ".wav", "synth", "1.2", "pinknoise",
            "highpass", "1500", "tremolo", "9", "80", "gain", "-14", "fade", "0.05", "1.2", "0.4")
    # The carrier's face: a young face under a brown cap.
    magick("-size", "64x64", "xc:#20283a", "-fill", "#d8a880", "-draw", "ellipse 32,36 15,18 0,360",
           "-fill", "#6a4a2a", "-draw", "ellipse 32,20 18,9 0,360", "-draw", "rectangle 14,20 50,23",
           "-fill", "#201810", "-draw", "rectangle 24,32 28,35", "-draw", "rectangle 36,32 40,35",
           "-fill", "#a06050", "-draw", "rectangle 28,45 36,47",
           *tga(os.path.join(DATA, "bitmap", "faces", "villager1.tga")))


# ---- the smith's leather goods ----------------------------------------------------------------------------

def goods():
    """Two pieces of the smith's leatherwork on his shelf, beside the medkits: a jerkin, two cells wide and two
    high, and a kite shield standing two cells high. Bought, they fill a pack's cells as their pictures do; their
    prices come from the random items' table (tools/forge_yard/forge_fight.py)."""
    for name, kind, title, width, height, armour, value in (
            ("jerkin", "ARMOUR_ARMOUR", "A riveted leather jerkin", 120, 120, 4, 20),
            ("kite_shield", "ARMOUR_SHIELD", "A leather kite shield on an ash frame", 56, 120, 2, 16)):
        write(os.path.join(DATA, "items", name + ".armour"),
              HEADER % title +
              "(name \"%s\")\n(model \"data\\models\\items\\%s.mdl\")\n(itemType %s)\n"
              "(guiObject (name %s) (dClass ARMOUR) (pos 0 %d) (size %d %d)\n"
              " (img (name icon) (pos 0 %d) (size %d %d) (alpha 255) (def (fileName \"data\\bitmap\\items\\%s\") "
              "(screenSize 1024 768))))\n(armour %d)\n(value %d)\n"
              % (name, name, kind, name, height, width, height, height, width, height, name, armour, value))
    # The jerkin: dark tan leather with its shoulders and a row of bright rivets down the front.
    magick("-size", "128x128", "xc:none", "-stroke", "#1a1410", "-strokewidth", "3", "-fill", "#9a6a3a",
           "-draw", "polygon 30,14 50,8 64,20 78,8 98,14 118,44 100,54 98,120 30,120 28,54 10,44",
           "-stroke", "none", "-fill", "#e8d070", "-draw", "circle 64,40 64,35", "-draw", "circle 64,64 64,59",
           "-draw", "circle 64,88 64,83", "-draw", "circle 64,110 64,105",
           *tga(os.path.join(DATA, "bitmap", "items", "jerkin.tga")))
    # The kite shield: a tall pale-green leather face on an ash frame, an iron boss in its upper half.
    magick("-size", "64x128", "xc:none", "-stroke", "#d8c8a0", "-strokewidth", "4", "-fill", "#4a8a5a",
           "-draw", "polygon 6,10 58,10 58,60 32,122 6,60",
           "-stroke", "none", "-fill", "#5a5e66", "-draw", "circle 32,44 32,34",
           *tga(os.path.join(DATA, "bitmap", "items", "kite_shield.tga")))


def main():
    tongs()
    warnings()
    letter()
    goods()


if __name__ == "__main__":
    main()
