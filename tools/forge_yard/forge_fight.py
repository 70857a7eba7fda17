"""The Quiet Forge's fight: the definitions of the apprentice as the hero, the ash hound and its AI, the
items, the ward charm's gadget and layer, the effects and the random item table, the walking-point models
and the objects the yard and the path place. tools/forge_yard/make_forge_yard.py calls it; the models,
pictures and sounds these files name come from tools/models and their generators.

Every number is written here as text, so each run gives the same bytes.
"""
import os
import struct

from mdl2 import box, face, model_bytes
from sample_files import header, write

HEADER = header(__file__)

# The apprentice's panels. The inventory, on the 1024 x 768 design screen right of the middle: the hand (the
# weapon is equipped there) and the charm's place side by side under the caption, the backpack "pMain" of
# four by two cells below, each place on a dark slot, the cells 64 units square; the key "I" shows it
# (data/lua_scripts/yard.lua), and a trader's shop opens beside it. The letters keep their size on a smaller
# screen while the frame shrinks: the caption and the places' names are written small enough to fit at 800 x 600.
# Then the gadget's quick slot on the key "1".
def slot(kind, name, x, y, width, height, keys):
    return (" (field %s (name %s) (pos %d %d) (size %d %d) %s\n"
            "  (img (name slot) (pos %d %d) (size %d %d) (alpha 200) (def (fileName \"data\\gui\\slot\") "
            "(screenSize 1024 768))))\n" % (kind, name, x, y, width, height, keys, x, y, width, height))


def label(name, x, y, width, key, size=""):
    return " (field LABEL (name %s) (pos %d %d) (size %d 22)%s (text %s) (align center))\n" % (
        name, x, y, width, size and " (fontSize %s)" % size, key)


# The apprentice's characteristics at the left: his level and experience, the points a new level gives him to
# spend, the four characteristics each with its "+" button (lit while points wait), and what they make of his
# life, energy and fight. The letters keep their size on a smaller screen while the window shrinks: the rows
# are written small, their names kept short. The key "C" or the HUD's button shows it (data/lua_scripts/yard.lua).
def value_row(title_key, keyword, name, y):
    return (" (field LABEL (name %sTitle) (pos 26 %d) (size 180 22) (fontSize 0.375) (text %s))\n"
            " (%s (name %s) (pos 196 %d) (size 60 22) (fontSize 0.375) (align right))\n"
            % (name, y, title_key, keyword, name, y))


# A "+" button is as high as its picture (32 texels), so that its outline keeps both edges; its row's words
# stand level with its middle.


def point_row(title_key, characteristic, y):
    name = characteristic.lower()
    image = ("  (img (name %%s) (pos 270 %d) (size 60 32) (alpha 255) (def (fileName \"data\\gui\\%%s\") "
             "(screenSize 1024 768)))\n" % y)
    return (value_row(title_key, "labPoints %s NOW" % characteristic, name, y - 5)
            + " (addPointBut %s (name %sAdd) (pos 270 %d) (size 60 32) (text char.add) (align center)"
            " (hint char.hint.add)\n" % (characteristic, name, y)
            + image % ("off", "slot") + image % ("on", "button") + image % ("on_over", "button_lit") + " )\n")


CHARACTERISTICS = (
    "(characteristics\n"
    " (name characteristics) (screenSize 1024 768) (fontSize 0.5) (screenPos 16 220) (size 360 420) (renderLevel 2)\n"
    " (fontColor 1 0.92 0.78 1) (fontColorBase 1 0.92 0.78 1) (fontColorNow 0.6 1 0.6 1)"
    " (fontColorInactive 0.7 0.66 0.6 1)\n"
    " (img (name bkg) (size 360 420) (pos 0 420) (alpha 255) (def (fileName \"data\\gui\\talk_panel\") "
    "(screenSize 1024 768)))\n"
    + label("caption", 20, 40, 320, "char.caption", "0.45")
    + value_row("char.level", "labLevelVal", "level", 76) + value_row("char.exp", "labExpVal", "experience", 100)
    + value_row("char.next", "labExpNextVal", "nextLevel", 124)
    + value_row("char.points", "labFreePoints", "points", 156)
    + point_row("char.strength", "STRENGTH", 194) + point_row("char.dexterity", "DEXTERITY", 230)
    + point_row("char.knowledge", "KNOWLEDGE", 266) + point_row("char.endurance", "ENDURANCE", 302)
    + value_row("char.life", "labLifeVal NOW", "life", 336) + value_row("char.energy", "labEnergyVal NOW", "energy", 360)
    + value_row("char.fight", "labFightVal", "fight", 384)
    + ")\n")


HERO_PANELS = (
    "(inventory\n"
    " (name inv) (screenSize 1024 768) (fontSize 0.5) (screenPos 700 300) (size 300 320) (renderLevel 2)\n"
    " (fontColor 1 0.92 0.78 1)\n"
    " (img (name bkg) (size 300 320) (pos 0 320) (alpha 255) (def (fileName \"data\\gui\\talk_panel\") "
    "(screenSize 1024 768)))\n"
    + label("caption", 20, 40, 260, "inv.caption", "0.3")
    + label("handLabel", 14, 70, 72, "inv.hand", "0.4") + label("charmLabel", 96, 70, 182, "inv.charm", "0.4")
    + slot("PLACE", "pWeapon", 22, 140, 56, 56, "(acceptClass WEAPON) (cells 1 1 1)")
    + "".join(slot("HITECHPLACE", name, x, 140, 56, 56, "(acceptClass HITECH) (cells 1 1 1)")
              for name, x in (("pHiTech", 96), ("pHiTech2", 159), ("pHiTech3", 222)))
    + label("packLabel", 22, 172, 256, "inv.pack")
    + slot("PLACE", "pMain", 22, 304, 256, 128, "(acceptClass ALL) (inventory 1) (cells 4 2 1 1 1 1 1 1 1 1)")
    + ")\n"
    + CHARACTERISTICS +
    "(hiTech\n"
    + "".join(" (field HITECHPLACE (name q%d) (acceptClass HITECH) (cells 1 1 1) (on) (off) (shortcutKey %d))\n"
              % (n, n) for n in (1, 2, 3)) +
    ")\n")


def picture(key, name, item_class):
    """An item's picture in the panels: its icon (tools/fight/make_fight_assets.py), 56 units square, so that
    it fits a cell."""
    return ("(%s (name %s) (dClass %s) (pos 0 56) (size 56 56)\n"
            " (img (name icon) (pos 0 56) (size 56 56) (alpha 255) (def (fileName \"data\\bitmap\\items\\%s\") "
            "(screenSize 1024 768))))\n" % (key, name, item_class, name))


def actors(data):
    write(os.path.join(data, "objects", "apprentice.hero"),
          HEADER % "The apprentice, the player's figure" +
          "(name \"apprentice\")\n(codeName \"apprentice\")\n(model \"data\\models\\apprentice\\apprentice.mdl\")\n"
          # The hammer in the right hand: its handle's bone on the hand's grip (after the model, whose bones
          # the grip names).
          "(itemChuck WEAPON_HIT_MACE (mainModel grip_r))\n"
          "(walkSpeed 160)\n(runSpeed 320)\n(energy 100)\n(damage 2 4)\n(fightSkill 12)\n(freePoints 0)\n"
          + HERO_PANELS)
    # The hound hears the hero within a metre and a half, walks its round about the coal and bites; it scales
    # with the game (charFactors) and leaves the tongs when it dies. Its bites are light and slow and the
    # hammer heavy, so that a newcomer wins his first fight with most of his life; its life takes the
    # hammer's three or four blows, so that it is seen to flinch under the first ones before it falls.
    write(os.path.join(data, "objects", "hound.enemy"),
          HEADER % "The ash hound, the path's enemy" +
          "(name \"hound\")\n(codeName \"hound\")\n(model \"data\\models\\hound\\hound.mdl\")\n"
          "(walkSpeed 140)\n(runSpeed 300)\n(boundingRadius 35)\n(fightSkill 8)\n(damage 2 4)\n"
          "(charFactors 1.0 5.0 0.6 0)\n"
          "(ai \"data\\ai\\hound.ai\")\n"
          "(standardWeapon \"data\\items\\bite.weapon\")\n"
          "(dieSound \"data\\sounds\\fight\\death.wav\")\n"
          # The smith's old tongs, snatched from the carrier (tools/forge_services/make_forge_services.py): what
          # it leaves, always (a drop chance above 0 would roll a random item in their place).
          "(itemOnDie \"data\\items\\tongs.weapon\")\n"
          "(timeRemoveAfterDie 30)\n")
    write(os.path.join(data, "ai", "hound.ai"),
          HEADER % "The ash hound's mind" +
          "(enemy HERO)\n(hearDist 160)\n(updateTime 0.25)\n(timeLeaveTarget 6)\n(breakAfterAttack 1.6)\n"
          "(breakAfterMiss 0.4)\n")


# Items: (file, text). A weapon's ranges are gaps between the fighters' outlines: it strikes from
# attackRange, still hits out to attackRangeMax, and its bearer walks in to bestAttackDist. Names show through "obDyn.<name>" in data/local/strings.txt; every picture lists its
# class so that the hero's places take it.
def items(data):
    folder = os.path.join(data, "items")
    write(os.path.join(folder, "hammer.weapon"),
          HEADER % "The smith's hammer: close combat" +
          "(name \"hammer\")\n(model \"data\\models\\items\\hammer.mdl\")\n(itemType WEAPON_HIT_MACE)\n"
          + picture("guiObject", "hammer", "WEAPON") +
          "(attackRange 50)\n(attackRangeMax 80)\n(bestAttackDist 35)\n(damageMin 25)\n(damageMax 35)\n(speedFactor 1)\n(value 40)\n"
          "(dropGroundSnd \"data\\sounds\\fight\\hit.wav\")\n")
    # The hound's teeth: its standard weapon, never on the ground.
    write(os.path.join(folder, "bite.weapon"),
          HEADER % "The ash hound's bite" +
          "(name \"bite\")\n(itemType WEAPON_HIT_MACE)\n(attackRange 40)\n(attackRangeMax 70)\n(bestAttackDist 25)\n(damageMin 3)\n(damageMax 5)\n"
          "(speedFactor 1)\n(save 0)\n")
    write(os.path.join(folder, "apron.armour"),
          HEADER % "The leather apron" +
          "(name \"apron\")\n(model \"data\\models\\items\\apron.mdl\")\n(itemType ARMOUR_ARMOUR)\n"
          + picture("guiObject", "apron", "ARMOUR") + "(armour 3)\n(value 25)\n")
    write(os.path.join(folder, "medkit.item"),
          HEADER % "A stack of two medkits" +
          "(name \"medkit\")\n(model \"data\\models\\items\\medkit.mdl\")\n(itemType MEDKIT)\n"
          + picture("guiObject", "medkit", "MEDKIT") + "(randomQuantity 2 2)\n(value 15)\n")
    write(os.path.join(folder, "battery.item"),
          HEADER % "Batteries" +
          "(name \"battery\")\n(model \"data\\models\\items\\battery.mdl\")\n(itemType BATTERY)\n"
          + picture("guiObject", "battery", "BATTERY") + "(randomQuantity 20 20)\n(value 1)\n")
    # The ward charm: a shield gadget shown by the layer "shield" while it runs, paid from the energy: one
    # point a second while it stands, and half of each bite it takes, so that the apprentice's energy holds it
    # through a fight.
    write(os.path.join(folder, "charm.hiTech"),
          HEADER % "The ward charm: a shield" +
          "(name \"charm\")\n(model \"data\\models\\items\\charm.mdl\")\n(itemType HITECH_SHIELD)\n"
          + picture("guiObject", "charm", "HITECH") + "(guiObjectQuick (name charm) (dClass HITECH))\n"
          "(hiTechObject SHIELD (shieldType all) (wearEn 0.5) (requireEnergy 1) (chargeCost 1 1))\n(value 120)\n")
    # The iron ward: the charm's heavy elder, an iron plate the smith forged for his own arm. Worn, it takes one
    # point of strength more than the apprentice has (15 at his first level): a strength the smith's old tongs
    # give him in hand once they are known.
    write(os.path.join(folder, "iron_ward.hiTech"),
          HEADER % "The iron ward: a heavy shield" +
          "(name \"iron_ward\")\n(model \"data\\models\\items\\iron_ward.mdl\")\n(itemType HITECH_SHIELD)\n"
          + picture("guiObject", "iron_ward", "HITECH") + "(guiObjectQuick (name iron_ward) (dClass HITECH))\n"
          "(hiTechObject SHIELD (shieldType all) (wearEn 0.8) (requireEnergy 6) (chargeCost 1 1))\n"
          "(require STRENGTH 16)\n(value 160)\n")
    # What a killed hound leaves: medkits more often than batteries. Items placed in a location take their
    # template's roll when it loads, so the medkits come in pairs there too. The prices are also what the
    # smith's shop asks: a pair of medkits costs less than the fewest batteries the yard's batteries roll, and those
    # pay for the charm's charge and two of the smith's wares.
    write(os.path.join(folder, "random_items.txt"),
          HEADER % "The random items" +
          "(identifyPrice 2)\n(priceModifier STRENGTH 6)\n"
          "(child MEDKIT (file \"data\\items\\medkit.item\") (probability 3) (quantity 2 2) (price 8))\n"
          "(child BATTERY (file \"data\\items\\battery.item\") (probability 2) (quantity 12 20) (price 1))\n"
          # Asked for by name only, never drawn at random (no weight): the charm the yard places holds three
          # charges and comes with one; the iron ward holds two, and its roll keeps the strength it asks (a roll
          # replaces the requirement of the item's file); the old tongs the hound leaves are worn and hide a point
          # of strength until identified, which raises their price (priceModifier). Their price keeps a repair
          # from costing nothing (it costs half their price, rounded down to fives, for the share of wear mended;
          # they roll a third of it worn at least).
          "(child HITECH_SHIELD (file \"data\\items\\charm.hiTech\") (probability 0) (property HITECH 3 3)"
          " (price 60))\n"
          "(child HITECH_SHIELD (file \"data\\items\\iron_ward.hiTech\") (probability 0) (property HITECH 2 2)"
          " (require STRENGTH 16 16) (price 80))\n"
          "(child WEAPON_HIT_MACE (file \"data\\items\\tongs.weapon\") (probability 0) (durablity 6 6)"
          " (special STRENGTH 1 1) (specialProbability 1) (price 10))\n"
          # The smith's leather goods, on his shelf only (tools/forge_services/make_forge_services.py).
          "(child ARMOUR_ARMOUR (file \"data\\items\\jerkin.armour\") (probability 0) (price 6))\n"
          "(child ARMOUR_SHIELD (file \"data\\items\\kite_shield.armour\") (probability 0) (price 6))\n")


def layers(data):
    folder = os.path.join(data, "layers")
    write(os.path.join(folder, "layers.txt"),
          HEADER % "The model layers the game uses" + "(layers \"shield.layer\" \"poss.layer\")\n")
    # A pale blue skin over the figure, fading in and out.
    write(os.path.join(folder, "shield.layer"),
          HEADER % "The ward charm's shield" +
          "(color 0.45 0.7 1.0 0.55)\n(dist 2)\n(timeStart 0.4)\n(timeStop 0.3)\n(state FORCE_ALPHA)\n")
    write(os.path.join(folder, "poss.layer"),
          HEADER % "A possessed figure" + "(color 0.7 0.3 0.9 0.5)\n(dist 1)\n(timeStart 0.3)\n(timeStop 0.3)\n")


def effects(data):
    folder = os.path.join(data, "fx_class")
    # The sparks of the hammer's blow.
    write(os.path.join(folder, "fight", "sparks.fxparticle"),
          HEADER % "The hammer's sparks" +
          "(name \"data\\particles\\sparks.txt\")\n(width 3)\n(height 3)\n"
          "(texture \"data\\bitmap\\fx\\particle\")\n(lifeTime 0.6)\n(gravity 1)\n")
    # The embers of the cold forge: a low red glow that flickers.
    write(os.path.join(folder, "forge", "embers.fxlight"),
          HEADER % "The embers of the cold forge" +
          "(color 1.0 0.98 0.9)\n(range 260)\n(attenuation0 0.4)\n(attenuation1 0.6)\n(blink 1)\n")
    # The possession gadget's sparks circling the possessed figure.
    write(os.path.join(folder, "hiTech", "poss", "poss_tech.fxstech"),
          HEADER % "The possession's circling sparks" +
          "(lifeTime 1000)\n(Fx \"data\\fx_class\\hiTech\\poss\\poss_spark.fxanim\")\n(quantity 6)\n"
          "(rotateSpeed 180)\n(startRadius 30)\n(endRadius 45)\n(radiusSpeed 15)\n"
          "(startHeight 60)\n(endHeight 150)\n(heightSpeed 45)\n(moveWithModel 1)\n")
    write(os.path.join(folder, "hiTech", "poss", "poss_spark.fxanim"),
          HEADER % "One spark of the possession" +
          "(lifeTime 1000)\n(width 14)\n(height 14)\n(billboard 1)\n(transparent 1)\n"
          "(fileNameMask \"data\\bitmap\\fx\\flash%d\" 4)\n(frameRate 12)\n")
    write(os.path.join(data, "particles", "sparks.txt"),
          "# The hammer's sparks: made by tools/forge_yard/forge_fight.py.\n"
          # Each value follows a separator token, as the generator files have it: "key , value , value".
          "generator\n"
          # Source alpha and one: the sparks add their glow (alpha on both sides would dim what is behind).
          "genblend , 302 , 1\n"
          "genaccel , 0 , -400 , 0\n"
          "flow , 0 , 0 , 240\n"
          "flow , 300 , 0 , 0\n"
          # Large enough to read as sparks across the screen: the dot's soft edge leaves a bright core of
          # about half the radius.
          "radius , 0 , 0 , 12\n"
          "radius , 500 , 0 , 5\n"
          "alpha , 0 , 0 , 255\n"
          "alpha , 500 , 0 , 0\n"
          "color , 0 , 0 , ffe890\n"
          "color , 500 , 0 , ff7020\n"
          "angle , 0 , 0 , 10 , 70\n"
          "initvel , 0 , 0 , 120 , 260\n")


# ---- the walking-point models of the AI path editor ---------------------------------------------------

def tga_bytes(width, height, colour):
    """An uncompressed 32-bit TGA of one colour (r, g, b, a)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    r, g, b, a = colour
    return header + bytes([b, g, r, a]) * (width * height)


def walk_point_models(data):
    """A post a unit tall (the editor scales it by 30), and the same with an arrow along its facing."""
    folder = os.path.join(data, "models", "dev", "walk_point")
    os.makedirs(folder, exist_ok=True)
    post = box(-0.12, -0.12, 0.0, 0.12, 0.12, 1.0)
    head = box(-0.2, -0.2, 1.0, 0.2, 0.2, 1.3)
    arrow = box(-0.06, 0.12, 0.55, 0.06, 0.9, 0.67) + [
        face([(-0.2, 0.9, 0.61), (0.2, 0.9, 0.61), (0.0, 1.2, 0.61), (0.0, 1.2, 0.61)], (0.0, 0.0, 1.0))]
    models = {"walk_point.mdl": [("walk_point", post + head)],
              "walk_point_a.mdl": [("walk_point", post + head), ("walk_point_dir", arrow)]}
    for name, meshes in models.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(model_bytes(meshes))
    with open(os.path.join(folder, "walk_point.tga"), "wb") as f:
        f.write(tga_bytes(4, 4, (80, 200, 255, 255)))
    with open(os.path.join(folder, "walk_point_dir.tga"), "wb") as f:
        f.write(tga_bytes(4, 4, (255, 200, 60, 255)))


def slot_picture(data):
    """The dark ground of an item place in the panels."""
    folder = os.path.join(data, "gui")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "slot.tga"), "wb") as f:
        f.write(tga_bytes(4, 4, (46, 34, 26, 255)))


def iron_ward_pictures(data, magick, tga):
    """The iron ward on the ground (the charm's plate in plain dark iron) and in the panels (a round iron plate
    crossed by a violet band, the glow of its ward)."""
    folder = os.path.join(data, "models", "items")
    write(os.path.join(folder, "iron_ward.mdl"),
          "# The iron ward: the charm's plate in dark iron.\n(skeleton charm.csf)\n"
          "(mesh charm.cmf (material iron_ward.tga))\n(animation charm_drop.caf drop)\n"
          "(animation charm_ground.caf ground)\n(rotate90 1)\n(scale 100)\n")
    with open(os.path.join(folder, "iron_ward.tga"), "wb") as f:
        f.write(tga_bytes(4, 4, (84, 88, 98, 255)))
    # Its boxes are the charm's (a model's boxes lie beside it under its own name).
    here = os.path.dirname(os.path.abspath(__file__))
    charm = os.path.join(here, "..", "..", "data", "models", "items", "charm.box")
    with open(charm, "rb") as source, open(os.path.join(folder, "iron_ward.box"), "wb") as f:
        f.write(source.read())
    os.makedirs(os.path.join(data, "bitmap", "items"), exist_ok=True)
    magick("-size", "64x64", "xc:none", "-stroke", "#1a1410", "-strokewidth", "2",
           "-fill", "#5a5e66", "-draw", "circle 32,32 32,4", "-fill", "#8a8e96", "-draw", "circle 32,32 32,14",
           "-stroke", "none", "-fill", "#a060e0", "-draw", "rectangle 8,26 56,38",
           *tga(os.path.join(data, "bitmap", "items", "iron_ward.tga")))


def definitions(data):
    actors(data)
    slot_picture(data)
    items(data)
    layers(data)
    effects(data)
    walk_point_models(data)


# ---- what the yard and the path place ------------------------------------------------------------------

# The items on the yard's ground, between the apprentice and the forge's ramp: (file, x, z).
YARD_ITEMS = [("hammer.weapon", 120, 260), ("apron.armour", -60, 320), ("medkit.item", 160, 120),
              ("battery.item", 60, 40), ("charm.hiTech", 200, 200)]
# The iron ward lies apart, east of the batteries: placed after the smith, so that the objects before keep their
# ids.
LATE_YARD_ITEMS = [("iron_ward.hiTech", 240, 40)]

# The hound's round on the path's track about the coal, and where it starts: the first point. Every point lies
# well beyond its hearing of the path's arrival (0, -360): a newcomer has the time to look about before it comes.
HOUND_ROUND = [(-140, 0), (110, 40), (3, 240)]


def yard_items(fmt, items=YARD_ITEMS):
    return "".join("(obj \"data\\items\\%s\"\n (pos %s 0 %s)\n)\n" % (name, fmt(x), fmt(z))
                   for name, x, z in items)


def path_objects(fmt):
    x, z = HOUND_ROUND[0]
    text = "(obj \"data\\objects\\hound.enemy\"\n (pos %s 0 %s)\n (ai\n  (walkingPath\n" % (fmt(x), fmt(z))
    for n, (px, pz) in enumerate(HOUND_ROUND):
        nx, nz = HOUND_ROUND[(n + 1) % len(HOUND_ROUND)]
        length = ((nx - px) ** 2 + (nz - pz) ** 2) ** 0.5
        text += ("   (point\n    (pos %s 0 %s)\n    (dir %.3f 0.000 %.3f)\n    (setDir 0)\n"
                 "    (waitMin 1.0)\n    (waitMax 2.5)\n   )\n") % (fmt(px), fmt(pz), (nx - px) / length,
                                                                    (nz - pz) / length)
    return text + "   (randomPoints 0)\n  )\n )\n)\n"


def embers(dev_model, x, y, z):
    """The embers' light point in the forge's door and the crackle beside it: developer objects."""
    return dev_model(905, "forge_embers", x, y, z, [
        " (devObj FX_POINT", "  (id 5)", "  (fxFileName \"data\\fx_class\\forge\\embers.fxlight\")",
        "  (enabled 1)", " )"]) + dev_model(906, "forge_crackle", x, y, z + 10, [
        " (devObj SOUND_POINT", "  (id 6)", "  (soundFileName \"data\\sounds\\forge_yard\\crackle.wav\")",
        "  (loop 1)", "  (volume 0.800)", "  (reach 600.0)", "  (enabled 1)", " )"])
