#!/usr/bin/env python3
"""Makes the flooded quarry of the sample game, the third place: the smith's old tools lie there in his chest.

Python's standard library writes the location's source texts (terrain, water, developer objects, the game
objects) and the definitions of its objects; ImageMagick paints the loading picture;
tools/mdl2.py writes the lever's and the boulders' static models. It borrows the yard's ground tiles, water
and material pictures (tools/forge_yard/make_forge_yard.py makes them). Running it again gives the same bytes.
The chest's figure comes from tools/models/make_items.sh; the tongs it holds are the services' own
(tools/forge_services/make_forge_services.py: worn, their virtue unknown).

    python3 tools/forge_quarry/make_forge_quarry.py [repository root]
    bash tools/forge_quarry/build_quarry.sh      # the engine bakes and saves the quarry
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "forge_yard"))
from mdl2 import box, model_bytes  # noqa: E402
from sample_files import data_folder, header, write  # noqa: E402
import make_forge_yard as yard  # noqa: E402

DATA = data_folder()
HEADER = header(__file__)

# ---- the quarry's plan -----------------------------------------------------------------------------------
# 32 x 32 squares of 40 units, x and z from -640 to 640; squares named by column (x) and row (z) from 0.

SIDE, SQUARE = 32, yard.SQUARE
PIT = (16.0, 18.0, 5.5)           # the flooded pit: centre column, row and radius in squares
PIT_STEPS = -2
PIT_LEVEL = -1                    # the water's level in steps, below the quarry's floor
WALL_HEIGHT = 180.0               # the quarry's cut faces on the west, north and east: not to be climbed
ARRIVAL = (0, -480)               # where the traveller comes in, and the way home about it
CHEST = (360, 200)                # the smith's tool chest, on the east bank
LEVER = (-320, 40)                # the sluice's lever, on the west bank
BOULDERS = ((-460, 380, 1, 0), (420, 460, 0, 1), (-480, -160, 1, 1), (500, -60, -1, 1))


def world(column, row):
    return (column - SIDE / 2) * SQUARE, (row - SIDE / 2) * SQUARE


def vertex_plan(column, row):
    """(texture code, steps, base height) of a vertex."""
    pc, pr, radius = PIT
    d = math.hypot(column - pc, row - pr)
    if d < radius - 1:
        return yard.SHORE, PIT_STEPS, 0.0
    if d < radius + 0.5:
        return yard.SHORE, -1 if d < radius else 0, 0.0
    if column <= 1 or column >= SIDE - 1 or row >= SIDE - 1:
        return yard.COBBLE, 0, WALL_HEIGHT
    # The cart track from the arrival up to the pit's south shore.
    if abs(column - 16) <= 1 and row <= 12:
        return yard.DIRT, 0, 0.0
    # The quarry's floor: broken stone, in whole hundredths so that every run writes the same text.
    rough = 3 * math.sin(column * 0.7) * math.cos(row * 0.5)
    return yard.COBBLE if (column * 7 + row * 3) % 5 else yard.GRASS, 0, round(rough, 2)


def quarry_source():
    lines = [
        "// The flooded quarry before the engine bakes it: made by tools/forge_quarry/make_forge_quarry.py.",
        "(size %d %d %d %s)" % (SIDE, SIDE, SQUARE, yard.STEP_RATIO),
        "(name \"forge_quarry\")",
    ] + yard.tile_entries() + [
        "(waterTxr \"data\\bitmap\\forge_yard\\water0\")",
        "(waterTxr \"data\\bitmap\\forge_yard\\water1\")",
        "(music \"data\\music\\yard.ogg\")",
        "(fog 900 2000)",
        "(bkgColor 150 160 175 255)",
        "(lightColor 210 220 235)",
        "(waterColor 50 80 105)",
        "(standardCamRxPoxY 0.9 900)",
    ]
    lines += yard.vertex_lines(SIDE, vertex_plan)
    lines += yard.water_lines(SIDE, PIT, PIT_LEVEL)
    lines += dev_objects()
    return "\n".join(lines) + "\n"


def dev_objects():
    """The teleport the quarry is entered by (its first developer object), the ground about it that leads
    home, the lever's clickable spot, and a lantern over the chest."""
    ax, az = ARRIVAL
    out = yard.dev_model(951, "quarry_arrival", ax, 0, az, [
        " (devObj TELEPORT", "  (id 51)", "  (fileName \"data\\actions\\teleport.txt\")",
        "  (active 1)", "  (quick 0)", " )"])
    out += yard.way_home_area(952, "quarry_end_area", 52, ax, az)
    lx, lz = LEVER
    lever = yard.dev_model(960, "sluice_lever", lx, 0, lz, [
        " (devObj MOUSE_ACTION", "  (id 60)", "  (fileName \"data\\actions\\quarry_lever.txt\")", " )"])
    # The spot takes the lever's own shape, at the lever's size: a click on the lever is a click on it.
    lever[0] = "(obj DEV_MODEL (init \"data\\models\\forge_yard\\lever.mdl\")"
    lever.insert(4, " (scale 100 100 100)")
    out += lever
    cx, cz = CHEST
    out += yard.dev_model(961, "chest_lantern", cx - 60, 160, cz - 60, [
        " (devObj LIGHT_POINT", "  (id 61)", "  (color 255 200 120)", "  (range 300.000)",
        "  (dynamicDisable 0)", " )"])
    return out


def quarry_objects():
    cx, cz = CHEST
    return ("(obj \"data\\objects\\tool_chest.chest\"\n (pos %s 0 %s)\n)\n" % (yard.fmt(cx), yard.fmt(cz)))


# ---- models (metres, z up; the build script places them at 100 units a metre) ------------------------------

def lever_model():
    """A stone block with an iron slot, the wooden lever standing out of it leaning back, a brass knob."""
    block = box(-0.35, -0.3, 0.0, 0.35, 0.3, 0.6, repeat=0.7)
    slot = box(-0.06, -0.22, 0.6, 0.06, 0.22, 0.64)
    handle = box(-0.05, -0.05, 0.6, 0.05, 0.05, 1.6)
    knob = box(-0.09, -0.09, 1.6, 0.09, 0.09, 1.75)
    return model_bytes([("stone", block), ("metal", slot + knob), ("wood", handle)])


def boulder_model():
    """A quarried block left lying: two stones, one on the other."""
    return model_bytes([("stone", box(-0.9, -0.6, 0.0, 0.9, 0.6, 1.0, repeat=1.0) +
                         box(-0.5, -0.4, 1.0, 0.4, 0.5, 1.6, repeat=1.0))])


# ---- definitions ----------------------------------------------------------------------------------------------

def definitions():
    write(os.path.join(DATA, "objects", "tool_chest.chest"),
               HEADER % "The smith's tool chest, sunk by the flood; the hammer breaks it open" +
               "(name \"tool_chest\")\n(codeName \"tool_chest\")\n"
               "(model \"data\\models\\items\\tool_chest.mdl\")\n(boundingRadius 45)\n(hp 6)\n"
               "(targetHeight 40)\n(itemOnDie \"data\\items\\tongs.weapon\")\n(timeRemoveAfterDie 0.5)\n"
               "(fxDieFull \"data\\fx_class\\fight\\sparks.fxparticle\")\n"
               "(fxDieEmpty \"data\\fx_class\\fight\\sparks.fxparticle\")\n"
               "(onDie \"ToolChestBroken\")\n")
    write(os.path.join(DATA, "actions", "quarry_lever.txt"),
               HEADER % "The quarry's sluice lever, a spot of the world the mouse works" +
               "(onClick \"QuarryLeverClick\")\n(onOver \"QuarryLeverOver\")\n")


def pictures():
    # The load screen: a grey winter sky over dark water, with pale flecks of snow.
    yard.magick("-size", "256x192", "gradient:#8a96a8-#24364a", "(", "-seed", "73", "-size", "256x192",
                "xc:black", "+noise", "Random", "-colorspace", "Gray", "-threshold", "97%", "-blur", "0x0.6", ")",
                "-compose", "Screen", "-composite", *yard.tga(os.path.join(DATA, "locations", "forge_quarry.tga")))


def sounds():
    # The sluice: the gate's iron grinding, then the water rushing through the race.
    folder = os.path.join(DATA, "sounds", "forge_quarry")
    os.makedirs(folder, exist_ok=True)
    yard.sox("-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(folder, "sluice.wav"), "synth", "2.5",
             "brownnoise", "sawtooth", "48", "remix", "-", "lowpass", "1400", "tremolo", "9", "50", "gain", "-n", "-4", "fade", "q", "0.1", "2.5", "0.8")


def main():
    for folder in (("locations", "src"), ("models", "forge_yard"), ("bitmap", "items")):
        os.makedirs(os.path.join(DATA, *folder), exist_ok=True)
    for name, data in (("lever", lever_model()), ("boulder", boulder_model())):
        with open(os.path.join(DATA, "models", "forge_yard", name + ".mdl"), "wb") as f:
            f.write(data)
    write(os.path.join(DATA, "locations", "src", "forge_quarry.trn"), quarry_source())
    write(os.path.join(DATA, "locations", "src", "forge_quarry.dyn"), quarry_objects())
    definitions()
    pictures()
    sounds()
    __import__("quarry_fight").main(DATA, HEADER)  # the quarry's fighting (quarry_fight.py)


if __name__ == "__main__":
    main()
