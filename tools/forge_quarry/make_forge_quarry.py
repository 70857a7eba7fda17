#!/usr/bin/env python3
"""Makes the flooded quarry of the sample game, the third place: the smith's old tools lie there in his chest,
beyond the sluice's race and the plank bridge over it.

Python's standard library writes the location's source texts (terrain, water, developer objects, the game
objects) and the definitions of its objects; ImageMagick paints the loading picture;
tools/mdl2.py writes the static models (the lever, the boulders, the bridge's deck and the quarried blocks
of the extended model's definition). It borrows the yard's ground tiles, water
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
from mdl2 import box, face, model_bytes  # noqa: E402
from sample_files import data_folder, header, write  # noqa: E402
import make_forge_yard as yard  # noqa: E402

DATA = data_folder()
HEADER = header(__file__)

# ---- the quarry's plan -----------------------------------------------------------------------------------
# 32 x 32 squares of 40 units, x and z from -640 to 640; squares named by column (x) and row (z) from 0.

SIDE, SQUARE = 32, yard.SQUARE
PIT = (16.0, 15.0, 5.0)           # the flooded pit: centre column, row and radius in squares
PIT_STEPS = -2
PIT_LEVEL = -1                    # the water's level in steps, below the quarry's floor
WALL_HEIGHT = 180.0               # the quarry's cut faces on the west, north and east: not to be climbed
ARRIVAL = (0, -480)               # where the traveller comes in, and the way home about it
CHEST = (120, 360)                # the smith's tool chest, on the far bank of the race
LEVER = (-320, 40)                # the sluice's lever, on the west bank
BOULDERS = ((-460, 380, 1, 0), (420, 460, 0, 1), (-480, -160, 1, 1), (500, -60, -1, 1))
# The sluice's race: a deep cut across the quarry from wall to wall north of the pit, water in its bottom,
# its banks too steep to climb. The far bank, where the chest lies, is reached over the plank bridge alone.
RACE_ROWS = (21, 23)              # the rows of vertices at its bottom
RACE_STEPS = -3
# The bridge over the race, authored in squares (the engine scales a bridge's parts by the square's size):
# 2 squares wide and 8 long, centred on the grid vertex BRIDGE (column, row); its deck's top stands a few
# units over the banks' ground, so that its ends join the walk area's ground.
BRIDGE = (10, 22)
BRIDGE_SIZE = (2, 8)
BRIDGE_ID = 1
DECK_ID = 970
# Quarried blocks left on the banks: an extended model, each drawn from a few shapes at varied sizes.
BLOCKS = ((-540, 470, 0, 1), (380, 360, 1, 0), (-520, -300, 0.7, 0.7), (420, -320, 2, -0.7))


def world(column, row):
    return (column - SIDE / 2) * SQUARE, (row - SIDE / 2) * SQUARE


def vertex_plan(column, row):
    """(texture code, steps, base height) of a vertex."""
    pc, pr, radius = PIT
    d = math.hypot(column - pc, row - pr)
    if RACE_ROWS[0] <= row <= RACE_ROWS[1] and 1 < column < SIDE - 1:
        return yard.SHORE, RACE_STEPS, 0.0
    if d < radius - 1:
        return yard.SHORE, PIT_STEPS, 0.0
    if d < radius + 0.5:
        return yard.SHORE, -1 if d < radius else 0, 0.0
    if column <= 1 or column >= SIDE - 1 or row >= SIDE - 1:
        return yard.COBBLE, 0, WALL_HEIGHT
    # The cart track from the arrival up to the pit's south shore.
    if abs(column - 16) <= 1 and row <= 12:
        return yard.DIRT, 0, 0.0
    # The way to the bridge and on from its far end: level, so that the deck's ends lie on it.
    if abs(column - BRIDGE[0]) <= 2 and row >= BRIDGE[1] - BRIDGE_SIZE[1] // 2 - 2:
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
    lines += bridge_lines()
    lines += race_lines() + yard.water_lines(SIDE, PIT, PIT_LEVEL)
    lines += dev_objects()
    lines += block_lines()
    lines += __import__("quarry_sights").location_lines()  # the flume, its fall, torches, brazier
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
    # The spring that floods the pit wells up in its middle: a ring of wave emitters sending rings outward.
    px, pz = world(PIT[0], PIT[1])
    out += ["(obj TE_WAVEGEN (init \"data\\effects\\quarry_spring.txt\" 70)", " (_name \"quarry_spring\")",
            " (_id 962)", " (pos %s %s %s)" % (yard.fmt(px), yard.fmt(PIT_LEVEL * yard.STEP + 6), yard.fmt(pz)), ")"]
    cx, cz = CHEST
    out += yard.dev_model(961, "chest_lantern", cx - 60, 160, cz - 60, [
        " (devObj LIGHT_POINT", "  (id 61)", "  (color 255 200 120)", "  (range 300.000)",
        "  (dynamicDisable 0)", " )"])
    return out


def bridge_squares():
    """The squares the bridge covers, with their cover kinds: its two ends (1) and its span (3)."""
    bc, br = BRIDGE
    sx, sz = BRIDGE_SIZE
    for dz in range(sz):
        for dx in range(sx):
            yield bc - sx // 2 + dx, br - sz // 2 + dz, 1 if dz in (0, sz - 1) else 3


def bridge_lines():
    """The bridge's deck, its entry (definition, id, deck, no roof, no pillar base, no segments, no turn,
    even sides) and the half-cell it stands on, at the grid vertex BRIDGE."""
    bc, br = BRIDGE
    x, z = world(bc, br)
    cells = 2 * SIDE + 1
    return ["(obj BRIDGE_MODEL (init \"data\\models\\forge_yard\\bridge_deck.mdl\")",
            " (_name \"race_bridge\")", " (_id %d)" % DECK_ID, " (pos %s 0 %s)" % (yard.fmt(x), yard.fmt(z)),
            " (dir 0 0 1)", " (scale %d %d %d)" % (SQUARE, SQUARE, SQUARE), ")",
            "(brid \"data\\objects\\race_bridge.bridge\" %d %d 0 0 0 0 0 0)" % (BRIDGE_ID, DECK_ID),
            "(oVert %d 0 0 0 0 0 0 0 %d)" % (2 * br * cells + 2 * bc, BRIDGE_ID)]


def race_lines():
    """Water in the race over its bottom and its banks' faces, at the pit's level; the bridge's squares
    name the bridge and their cover kinds."""
    covered = {(c, r): kind for c, r, kind in bridge_squares()}
    lines = []
    for row in range(SIDE):
        for column in range(SIDE):
            wet = RACE_ROWS[0] - 1 <= row <= RACE_ROWS[1] and 1 < column < SIDE - 2
            kind = covered.get((column, row), 0)
            if wet or kind:
                lines.append("(rect %d -1 0 -1 0 -1 0 -1 0 -1 0 %d %d %d %d)" % (
                    row * SIDE + column, 1 if wet else 0, PIT_LEVEL if wet else 0, kind, BRIDGE_ID if kind else 0))
    return lines


def block_lines():
    """The quarried blocks: each the extended model's variant of its place, turned its own way."""
    lines = []
    for n, (x, z, dx, dz) in enumerate(BLOCKS):
        lines += ["(obj EXTENDED_MODEL (init \"data\\models\\forge_yard\\quarry_block.ext\" %d)" % (n % 3),
                  " (_id %d)" % (980 + n), " (pos %s 0 %s)" % (yard.fmt(x), yard.fmt(z)),
                  " (dir %s 0 %s)" % (yard.fmt(dx), yard.fmt(dz)), ")"]
    return lines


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


def deck_model():
    """The bridge's deck in squares: planks two squares wide and eight long, their top a twentieth of a square
    over their ends' ground; a rail on each side over the race, on posts, open at the ends."""
    sx, sz = BRIDGE_SIZE
    hx, hz = sx / 2, sz / 2
    planks = box(-hx, -hz, -0.1, hx, hz, 0.05, repeat=0.5)
    rails = []
    for side in (-1, 1):
        x0, x1 = sorted((side * (hx - 0.14), side * (hx - 0.04)))
        rails += box(x0, -hz + 1.2, 0.6, x1, hz - 1.2, 0.68, bottom=True, repeat=0.5)
        for y in (-hz + 1.2, -1.0, 1.0, hz - 1.3):
            rails += box(x0, y, 0.05, x1, y + 0.1, 0.6, repeat=0.5)
    return model_bytes([("wood", planks + rails)])


def block_models():
    """Three quarried blocks: a squared stone, a long one lying, a wedge split off."""
    wedge = box(-0.7, -0.5, 0.0, 0.7, 0.5, 0.35, repeat=1.0) + [
        face([(-0.7, -0.5, 0.35), (0.7, -0.5, 0.35), (0.7, 0.5, 0.9), (-0.7, 0.5, 0.9)], (0.0, -0.74, 0.67)),
        face([(-0.7, 0.5, 0.35), (-0.7, -0.5, 0.35), (-0.7, 0.5, 0.9), (-0.7, 0.5, 0.9)], (-1.0, 0.0, 0.0)),
        face([(0.7, -0.5, 0.35), (0.7, 0.5, 0.35), (0.7, 0.5, 0.9), (0.7, 0.5, 0.9)], (1.0, 0.0, 0.0)),
        face([(0.7, 0.5, 0.35), (-0.7, 0.5, 0.35), (-0.7, 0.5, 0.9), (0.7, 0.5, 0.9)], (0.0, 1.0, 0.0))]
    return [model_bytes([("stone", box(-0.6, -0.6, 0.0, 0.6, 0.6, 1.1, repeat=1.0))]),
            model_bytes([("stone", box(-1.3, -0.45, 0.0, 1.3, 0.45, 0.7, repeat=1.0))]),
            model_bytes([("stone", wedge)])]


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
    write(os.path.join(DATA, "effects", "quarry_spring.txt"),
               HEADER % "The spring in the flooded pit: its wave rings run out from the ring's emitters" +
               "(goOutside 1)\n")
    sx, sz = BRIDGE_SIZE
    kinds = [kind for _, _, kind in sorted(bridge_squares(), key=lambda s: (s[1], s[0]))]
    write(os.path.join(DATA, "objects", "race_bridge.bridge"),
               HEADER % "The plank bridge over the sluice's race: its footprint, ends and span, z by z" +
               "(name \"race_bridge\")\n(model \"data\\models\\forge_yard\\bridge_deck.mdl\")\n"
               "(size %d %d %s)\n(groundType \"GROUND\")\n(mapColor 0.55 0.4 0.25 1)\n" % (
                   sx, sz, " ".join(str(k) for k in kinds)))
    # Each shape at a size of its own, not drawn at random: the bake saves the same bytes every time.
    variants = "".join(
        "(mdl\n (fileName \"data\\models\\forge_yard\\quarry_block%d.mdl\")\n (size %d)\n"
        " (probability %d)\n (shadowFromBox 1)\n)\n" % (n, size, chance)
        for n, (size, chance) in enumerate(((100, 50), (90, 30), (115, 20))))
    write(os.path.join(DATA, "models", "forge_yard", "quarry_block.ext"),
               HEADER % "Quarried blocks: three shapes, the squared stone the likeliest" +
               variants)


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
    blocks = block_models()
    for name, data in (("lever", lever_model()), ("boulder", boulder_model()), ("bridge_deck", deck_model()),
                       ("quarry_block0", blocks[0]), ("quarry_block1", blocks[1]), ("quarry_block2", blocks[2])):
        with open(os.path.join(DATA, "models", "forge_yard", name + ".mdl"), "wb") as f:
            f.write(data)
    write(os.path.join(DATA, "locations", "src", "forge_quarry.trn"), quarry_source())
    write(os.path.join(DATA, "locations", "src", "forge_quarry.dyn"), quarry_objects())
    definitions()
    pictures()
    sounds()
    __import__("quarry_fight").main(DATA, HEADER)  # the quarry's fighting (quarry_fight.py)
    __import__("quarry_sights").main(DATA, HEADER)  # the quarry's sights and trails (quarry_sights.py)


if __name__ == "__main__":
    main()
