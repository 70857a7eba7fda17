#!/usr/bin/env python3
"""The Quiet Forge's old smith and his quest: his definition and face, the quest "Relight the forge" and his
dialogs with their texts and spoken lines in both languages, the coal the quest asks for, the talk windows
and the forge's roar. Run from anywhere; writes into the data/ of the repository, or of the root given. Python's
standard library, ImageMagick and sox, the same bytes on every run.

    python3 tools/forge_quest/make_forge_quest.py [root]
"""

import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from sample_files import data_folder, header, magick, sox, tga, write, write_local  # noqa: E402

DATA = data_folder()
# The figures the smith's is made from, as the repository holds them.
FIGURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "models", "apprentice")
HEADER = header(__file__)


# ---- the smith ------------------------------------------------------------------------------------------

def smith():
    write(os.path.join(DATA, "objects", "smith.npc"),
          HEADER % "The old smith, who waits by his cold forge" +
          "(name \"smith\")\n(codeName \"smith\")\n(model \"data\\models\\apprentice\\smith.mdl\")\n"
          "(walkSpeed 90)\n(energy 80)\n(boundingRadius 40)\n(heal 1)\n" + shop())
    # His figure: the apprentice's, in a rust-red smith's shirt, so that the villagers walking their rounds in
    # blue are never taken for him; his hit boxes are the apprentice's (beside the model under its name).
    figures = os.path.join(DATA, "models", "apprentice")
    write(os.path.join(figures, "smith.mdl"),
          "# The old smith: the apprentice's figure in a rust-red shirt.\n"
          "(skeleton apprentice.csf)\n(mesh apprentice.cmf (material smith.tga))\n"
          "(animation idle.caf idle)\n(animation walk.caf walk)\n(animation run.caf run)\n"
          "(animation bore.caf bore)\n(animation hit.caf hit)\n(animation guard.caf guard)\n"
          "(animation die.caf die (die 1.45))\n(animationGroup stand idle 1)\n(rotate90 1)\n(scale 100)\n")
    shutil.copyfile(os.path.join(FIGURES, "apprentice.box"), os.path.join(figures, "smith.box"))
    # Four flat strips, as the apprentice's: weathered skin, the shirt, soot-dark trousers, the apron's leather.
    magick("-size", "16x64", "xc:#c89870", "xc:#a83a1e", "xc:#2e2620", "xc:#7a4a22", "+append", "-depth", "8",
           "-type", "TrueColor", *tga(os.path.join(figures, "smith.tga")))
    # His face: grey hair and beard round a weathered face, a soot mark on the brow.
    magick("-size", "64x64", "xc:#3a2a20", "-fill", "#9a9890", "-draw", "circle 32,30 32,8",
           "-fill", "#c89870", "-draw", "ellipse 32,32 16,19 0,360",
           "-fill", "#b8b6ae", "-draw", "polygon 16,36 48,36 44,58 32,63 20,58",
           "-fill", "#c89870", "-draw", "ellipse 32,38 7,4 0,360",
           "-fill", "#201810", "-draw", "rectangle 22,26 28,29", "-draw", "rectangle 36,26 42,29",
           "-fill", "#403830", "-draw", "rectangle 24,18 40,20", *tga(os.path.join(DATA, "bitmap", "faces",
                                                                                 "smith.tga")))


def service(name, mode, x, y, width, items=""):
    """A switch below the shelf that starts one of the smith's services on the pack's items: the cursor
    then repairs, charges or identifies the item clicked, through its dialog. The identifying cursor takes
    only the kinds of item named in items (those whose virtue can be hidden: weapons and armour)."""
    looks = ""
    for look, picture in (("off", "button"), ("off_over", "button_lit"), ("on", "button_lit"), ("on_over", "button_lit")):
        looks += ("  (img (name %s) (pos %d %d) (size %d 32) (alpha %d) (def (fileName \"data\\gui\\%s\") "
                  "(screenSize 1024 768)))\n" % (look, x, y, width, 255 if look == "off" else 0, picture))
    kinds = " (cursorModeItem+ %s)" % items if items else ""
    return (" (field BUTTON_EX (name %s) (pos %d %d) (size %d 32) (switch 1) (cursorMode %s)%s (text shop.%s)"
            " (align center) (fontSize 0.3) (hint shop.hint.%s) (onClick ServiceChosen)\n%s )\n"
            % (name, x, y, width, mode, kinds, mode, mode, looks))


def shop():
    """The smith's trade: two pairs of medkits and his leather jerkin and kite shield on his shelf (they fill it),
    restocked each time the yard is entered, priced by the random items' table (tools/forge_yard/forge_fight.py)
    and paid in batteries. The shelf takes medkits and leather goods back. It opens left of the apprentice's pack, its top level with the pack's; the shelf stands low enough
    that the buy box, which opens with its foot 40 units below the ware clicked, leaves the caption clear. Below
    the shelf, the switches of his services (each as wide as its word needs: the letters keep their size on a
    smaller screen, where the window shrinks), the hint, and the button that (as Esc does,
    data/lua_scripts/yard.lua) closes both."""
    return ("(shop\n"
            " (name shop) (screenSize 1024 768) (fontSize 0.5) (screenPos 380 190) (size 300 430)\n"
            " (fontColor 1 0.92 0.78 1)\n"
            " (img (name bkg) (size 300 430) (pos 0 430) (alpha 255) (def (fileName \"data\\gui\\talk_panel\") "
            "(screenSize 1024 768)))\n"
            " (field LABEL (name caption) (pos 20 40) (size 260 22) (fontSize 0.4) (text shop.caption) (align center))\n"
            " (field PLACE (name shelf) (pos 22 270) (size 256 128) (acceptClass MEDKIT ARMOUR) (cells 4 2 1 1 1 1 1 1 1 1)\n"
            "  (img (name slot) (pos 22 270) (size 256 128) (alpha 200) (def (fileName \"data\\gui\\slot\") "
            "(screenSize 1024 768))))\n"
            " (field LABEL (name hint) (pos 20 346) (size 260 22) (fontSize 0.3) (text shop.hint) (align center))\n"
            " (field BUTTON (name close) (pos 90 394) (size 120 32) (text shop.close) (align center)"
            " (onClick CloseWindowOf)\n"
            "  (img (name dark) (pos 90 394) (size 120 32) (alpha 255) (def (fileName \"data\\gui\\button\") "
            "(screenSize 1024 768))))\n"
            " (items 2 2 MEDKIT)\n (items 1 1 ARMOUR_ARMOUR)\n (items 1 1 ARMOUR_SHIELD)\n"
            + service("bRepair", "repair", 22, 314, 80) + service("bCharge", "charge", 110, 314, 80) +
            service("bIdentify", "identify", 194, 314, 90, "WEAPON ARMOUR") +
            ")\n")


# ---- what the quest asks for and gives -------------------------------------------------------------------

def coal():
    write(os.path.join(DATA, "items", "coal.item"),
          HEADER % "A sack of the charcoal the forge burns" +
          "(name \"coal\")\n(model \"data\\models\\items\\coal.mdl\")\n"
          # Its picture in the pack, 56 units square like the other items' (tools/forge_yard/forge_fight.py).
          "(guiObject (name coal) (pos 0 56) (size 56 56)\n"
          " (img (name icon) (pos 0 56) (size 56 56) (alpha 255) (def (fileName \"data\\bitmap\\items\\coal\") "
          "(screenSize 1024 768))))\n(value 5)\n")
    magick("-size", "64x64", "xc:none", "-stroke", "#1a1410", "-strokewidth", "2",
           "-fill", "#6a5030", "-draw", "polygon 14,58 10,26 22,18 42,18 54,26 50,58",
           "-fill", "#1c1c20", "-draw", "ellipse 32,22 16,6 0,360", "-fill", "#2e2e34",
           "-draw", "circle 26,20 26,16", "-draw", "circle 38,21 38,17",
           *tga(os.path.join(DATA, "bitmap", "items", "coal.tga")))


QUEST = ("// The smith's quest: the coal on the path brought to the cold forge. Made by "
         "tools/forge_quest/make_forge_quest.py.\n"
         "(title \"quest.relight\")\n(from \"smith\")\n(whereActive \"forge_yard\")\n"
         "(taskTxt \"quests\\relight_task.txt\")\n(gloryTxt \"quests\\relight_glory.txt\")\n"
         "(gloryMsg \"quest.relightGlory\")\n(task BRING \"coal\")\n(onComplete \"ForgeRelit\")\n"
         "(item (type MEDKIT) (maxFactor 1.0))\n")

# The cold forge's lament, the warning of the hound and what else the old man has on his mind hold while the
# forge is cold: from the quest's taking to its hand-in (the quest's binding); the thanks, once the fire is back.
DIALOGS = {
    "cold_forge": ("dialog.coldForge", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
    "hound": ("dialog.hound", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
    "thanks": ("dialog.thanks", "(item (type BATTERY) (maxFactor 1.0))\n"),
    # More than his talk list shows at once.
    "return": ("dialog.return", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
    "village": ("dialog.village", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
    "bellows": ("dialog.bellows", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
    "rains": ("dialog.rains", "(whereActive \"forge_yard\")\n(quest \"data\\quests\\relight_forge.txt\")\n"),
}

# What the smith says, in English and in Polish: (file, text).
TEXTS = {
    "en": {
        "quests\\relight_task.txt": "The forge has been cold since the rains came. The coal store is empty, and "
                                    "the last sack lies out on the path beyond the gate, where the ash hound "
                                    "prowls. Bring it to me, and we will wake the fire together.",
        "quests\\relight_glory.txt": "You brought the coal! Stand back, lad: listen to her roar. Take this for "
                                     "your trouble.",
        "dialogs\\cold_forge.txt": "Forty years I kept that fire burning. A forge that is cold is a village "
                                   "that is dying.",
        "dialogs\\hound.txt": "Mind the ash hound on the path. Strike it with the hammer, and keep your charm "
                              "at hand.",
        "dialogs\\thanks.txt": "The fire is back, and so is the village. Here, something for the road.",
        "dialogs\\return.txt": "So you came back. I had begun to think the valley towns had kept you, as they "
                                "kept the others.",
        "dialogs\\village.txt": "Half the village went down to the valley when the forge went out. Light it "
                                 "again, and they will come back for their ploughs and hinges.",
        "dialogs\\bellows.txt": "The bellows are sound: I patched the leather myself last winter. It is only "
                                 "the coal we lack.",
        "dialogs\\rains.txt": "The rains came in the autumn and never stopped. The coal store flooded first, "
                               "and what was left went into the stove.",
    },
    "pl": {
        "quests\\relight_task.txt": "Kuźnia stoi zimna, odkąd przyszły deszcze. Węgla nie ma, a ostatni worek "
                                    "leży na ścieżce za bramą, gdzie krąży popielny ogar. Przynieś mi go, a "
                                    "razem rozpalimy ogień.",
        "quests\\relight_glory.txt": "Przyniosłeś węgiel! Odsuń się, chłopcze: posłuchaj, jak huczy. Weź to za "
                                     "fatygę.",
        "dialogs\\cold_forge.txt": "Czterdzieści lat pilnowałem tego ognia. Zimna kuźnia to umierająca wieś.",
        "dialogs\\hound.txt": "Uważaj na popielnego ogara na ścieżce. Bij młotem i trzymaj amulet pod ręką.",
        "dialogs\\thanks.txt": "Ogień wrócił, a z nim wieś. Masz, coś na drogę.",
        "dialogs\\return.txt": "A więc wróciłeś. Już myślałem, że miasta w dolinie zatrzymały cię, jak "
                                "zatrzymały innych.",
        "dialogs\\village.txt": "Pół wsi zeszło do doliny, kiedy kuźnia wygasła. Rozpal ją znowu, a wrócą po "
                                 "swoje pługi i zawiasy.",
        "dialogs\\bellows.txt": "Miech jest cały: sam łatałem skórę zeszłej zimy. Brakuje tylko węgla.",
        "dialogs\\rains.txt": "Deszcze przyszły jesienią i nie ustały. Najpierw zalało skład węgla, a resztę "
                               "spaliliśmy w piecu.",
    },
}


def quest_and_dialogs():
    write(os.path.join(DATA, "quests", "relight_forge.txt"), QUEST)
    for name, (title, rules) in sorted(DIALOGS.items()):
        write(os.path.join(DATA, "dialogs", "smith_%s.txt" % name),
              "// The smith's dialog: made by tools/forge_quest/make_forge_quest.py.\n"
              "(title \"%s\")\n(from \"smith\")\n(txt \"dialogs\\%s.txt\")\n%s" % (title, name, rules))
    # "thanks" waits for the quest's end: the forge's lighting activates it.
    for language, texts in sorted(TEXTS.items()):
        for file, text in sorted(texts.items()):
            speech(write_local(DATA, language, file, text)[:-4] + ".wav", len(text))


def speech(path, length):
    """A low voice's murmur as long as the line takes to say: a falling hum shaped into syllables."""
    seconds = min(6.0, 0.9 + length / 60.0)
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", path, "synth", "%.2f" % seconds, "sawtooth", "140-105",
        "synth", "%.2f" % seconds, "sine", "amod", "4.5", "lowpass", "900", "tremolo", "3", "60", "gain", "-6",
        "fade", "0.05", "%.2f" % seconds, "0.2")


# ---- the talk windows -----------------------------------------------------------------------------------

def frame(width, height):
    return ("(img (name bkg) (size %d %d) (pos 0 %d) (alpha 255) (def (fileName \"data\\gui\\talk_panel\") "
            "(screenSize 1024 768)))\n" % (width, height, height))


def tags():
    pictures = ""
    for name in ("off", "on", "off_sel", "on_sel", "off_red", "on_red", "off_sel_red", "on_sel_red"):
        picture = "tag_red" if "red" in name else "tag"
        pictures += ("  (img (name %s) (size 16 16) (pos 0 16) (alpha 255) (def (fileName \"data\\gui\\%s\") "
                     "(screenSize 1024 768)))\n" % (name, picture))
    return " (tagLeft (size 16 16)\n%s )\n" % pictures


def memo(name, x, y, width, height, size=0.25, colour="1 0.92 0.78 1", centred=False):
    return ("(field MEMO (name %s) (pos %d %d) (size %d %d) (fontSize %s) (fontColor %s)%s)\n"
            % (name, x, y, width, height, size, colour, " (alignH center)" if centred else ""))


def close_button(x, y, keys="enter esc"):
    """The button that closes a talk window: Enter or Esc too (a list's Enter is its own: Esc alone closes it).
    Its picture is placed in the window, as the button is."""
    return ("(field BUTTON (name bClose) (pos %d %d) (size 110 28) (kindModal ok) (shortcutKey %s)\n"
            " (img (name normal) (size 110 28) (pos %d %d) (alpha 255) (def (fileName \"data\\gui\\close\") "
            "(screenSize 1024 768))))\n" % (x, y, keys, x, y))


def lines_template(on_click="", width=300):
    """The lines of a list, each width units wide; on_click, when given, the Lua function a click on a line
    calls (after the list's own choice)."""
    return (" (alignTags center)\n"
            " (memoTmp (size %d 40) (fontSize 0.5) (fontColor 1 0.92 0.78 1) (alignV center)%s\n"
            "  (imgIn (size 32 32) (pos 0 32) (alpha 255)))\n"
            % (width, " (onClick %s)" % on_click if on_click else ""))


def windows():
    gui = os.path.join(DATA, "gui")
    windows = {
        # A speaker's text: his face and the title above, the text below, his voice.
        # The panel's frame takes 40 pixels at each edge: the title centred and the text at the font's own size
        # inside it, with room for the lines the texts need at 800 x 600 too.
        "text_view": "(screenPos 152 248) (size 720 400)\n" + frame(720, 400) +
                     memo("caption", 52, 84, 616, 40, 0.5, centred=True) + memo("memo", 52, 320, 616, 226, 0.5) +
                     "(field BUTTON_SOUND (name bSound) (pos 52 356) (size 24 24))\n" + close_button(558, 356),
        # What the speaker offers: quests, dialogs, trade, healing.
        # The close button stands 28 units above the foot, clear of the frame's band at both screen sizes.
        "actor_list": "(screenPos 312 336) (size 400 320)\n" + frame(400, 320) +
                      memo("caption", 40, 60, 320, 40, 0.5, centred=True) + close_button(270, 292) +
                      "(field ACTOR_LIST (name list) (pos 20 252) (size 360 180)\n" + tags() +
                      lines_template("TalkChoice") + ")\n",
        # The hero's tasks under their title, below the key hints: the quests taken, the speakers heard, a
        # line that says so while there are none, and at the foot what a click on a line does (the script
        # shows it once there is a task to click). Wide enough that a title such as "Relight the forge" stays
        # clear of the frame at 800 x 600, where the window shrinks and the letters keep their size.
        "tasks": "(screenPos 16 360) (size 400 272)\n" + frame(400, 272) +
                 "(field LABEL (name caption) (pos 20 52) (size 360 24) (text tasks.caption) (align center)"
                 " (fontColor 1 0.92 0.78 1))\n"
                 "(field LABEL (name none) (pos 20 84) (size 360 24) (text tasks.none) (align center)"
                 " (fontColor 0.8 0.8 0.9 1))\n"
                 "(field TASK_LIST (name tasks) (pos 10 150) (size 380 100)\n" + tags() + lines_template(width=360) +
                 ")\n" +
                 "(field DIALOG_FROM_LIST (name dialogs) (pos 10 220) (size 380 60)\n" + tags() +
                 lines_template(width=360) + ")\n"
                 "(field LABEL (name read) (pos 20 250) (size 360 22) (fontSize 0.35) (text tasks.read) (align center)"
                 " (fontColor 0.8 0.8 0.9 1))\n",
        # A speaker's quests or dialogs, opened from his offers: over them, in their place and frame, with a
        # close button of their own (Esc) that leads back to the offers; the longer caption ("Tasks from ...")
        # smaller, clear of the face at its left.
        "quests_list": "(screenPos 312 336) (size 400 320)\n" + frame(400, 320) +
                       memo("caption", 20, 60, 360, 40, 0.325, centred=True) + close_button(270, 292, "esc") +
                       "(field TASK_LIST (name list) (pos 20 252) (size 360 180)\n" + tags() + lines_template() +
                       ")\n",
        "dialogs_list": "(screenPos 312 336) (size 400 320)\n" + frame(400, 320) +
                        memo("caption", 20, 60, 360, 40, 0.325, centred=True) + close_button(270, 292, "esc") +
                        "(field DIALOG_LIST (name list) (pos 20 252) (size 360 180)\n" + tags() + lines_template() +
                        ")\n",
    }
    # The order the windows stand in, for the mouse as on the screen (data/lua_scripts/menu.lua draws them by
    # it): the tasks under the hero's sheet and pack (2), a speaker's offers under the lists and texts they open,
    # all under the HUD (5) and the engine's menus (6).
    levels = {"tasks": 1, "actor_list": 3, "quests_list": 4, "dialogs_list": 4, "text_view": 4}
    for name, level in levels.items():
        windows[name] = "(renderLevel %d) " % level + windows[name]
    for name, body in sorted(windows.items()):
        write(os.path.join(gui, name + ".gui"),
              "// The window \"%s\": made by tools/forge_quest/make_forge_quest.py.\n"
              "(name %s) (screenSize 1024 768) (fontSize 0.5)\n%s" % (name, name, body))
    # The frame the engine's own menus (the teleports' destinations, the shop's buy, repair, charge and identify
    # boxes) copy: an opaque dark ground under the light ink of the talk windows, drawn over the panels and the
    # HUD that opened them (nothing of the ware under a buy box shows through), in a brass border (the pop-ups'
    # border picture of tools/menu/make_menu_assets.py at every corner and along every edge) that sets the box
    # off from the windows under it.
    border = ""
    for part in ("fr_lt", "fr_lb", "fr_rt", "fr_rb", "fr_l", "fr_r", "fr_t", "fr_b"):
        border += ("(%s (size 8 8) (alpha 255) (def (fileName \"data\\gui\\frame\") (screenSize 1024 768)))\n"
                   % part)
    write(os.path.join(gui, "sizeable.gui"),
          "// The template \"sizeable\": made by tools/forge_quest/make_forge_quest.py.\n"
          "(name sizeable) (screenSize 1024 768) (renderLevel 6)\n(bkgColor 0.16 0.11 0.08 1) (fontColor 1 0.92 0.78 1)\n"
          "(frameSize 8)\n" + border)
    magick("-size", "64x64", "xc:#281c14", "-fill", "none", "-stroke", "#b08040", "-strokewidth", "3",
           "-draw", "rectangle 1,1 62,62", *tga(os.path.join(gui, "talk_panel.tga")))
    magick("-size", "110x28", "xc:#5a3a20", "-fill", "none", "-stroke", "#e0a040", "-strokewidth", "2",
           "-draw", "rectangle 1,1 108,26", "-stroke", "#f0d0a0", "-draw", "line 48,8 62,20", "-draw", "line 62,8 48,20",
           *tga(os.path.join(gui, "close.tga")))
    magick("-size", "16x16", "xc:none", "-fill", "#e0a040", "-draw", "circle 8,8 8,3", *tga(os.path.join(gui, "tag.tga")))
    magick("-size", "16x16", "xc:none", "-fill", "#40c060", "-draw", "polygon 2,8 6,13 14,3 14,6 6,16 2,11",
           *tga(os.path.join(gui, "tag_red.tga")))


def roar():
    """The forge's fire taking: a deep rushing roar that swells and settles."""
    path = os.path.join(DATA, "sounds", "forge_yard", "roar.wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", path,
        "synth", "3.0", "brownnoise", "synth", "3.0", "sine", "amod", "0.5", "lowpass", "500", "gain", "-3",
        "fade", "0.6", "3.0", "1.2")


def main():
    smith()
    coal()
    quest_and_dialogs()
    windows()
    roar()


if __name__ == "__main__":
    main()
