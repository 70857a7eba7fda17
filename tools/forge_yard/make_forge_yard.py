#!/usr/bin/env python3
"""Makes the forge yard's and the path's assets of the sample game in data/.

Python's standard library computes the height map and writes the locations' source texts, the definition,
action and particle files; ImageMagick paints the ground tiles, the models' textures and the sprites; sox
and oggenc make the sounds; tools/mdl2.py writes the static models (forge, anvil, fence, well, cottage,
the gate).
Running it again gives the same bytes, under any locale: every number is formatted here, by Python, and
the tools are run in the C locale.

Then the engine itself bakes and saves the two locations:

    python3 tools/forge_yard/make_forge_yard.py [repository root]
    bash tools/forge_yard/build_locations.sh      # runs build/bin/veltrane with tools/forge_yard/build.lua
"""
import math
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from mdl2 import box, gable_roof, model_bytes  # noqa: E402
from sample_files import data_folder, write  # noqa: E402
import forge_fight  # noqa: E402

DATA = data_folder()
ENV = dict(os.environ, LC_ALL="C", LANG="C")

# ---- the yard's plan ------------------------------------------------------------------------------------
# 64 x 64 squares of 40 units (the apprentice is 180 tall), x and z from -1280 to 1280; a height step is
# 20 units. Squares are named by column (x) and row (z) from 0 at -1280.

SIDE, SQUARE, STEP_RATIO = 64, 40, 0.5
STEP = SQUARE * STEP_RATIO


def world(column, row):
    return (column - SIDE / 2) * SQUARE, (row - SIDE / 2) * SQUARE


PLATFORM = (34, 44, 50, 56)      # columns and rows (first, last + 1) of the forge's raised floor
PLATFORM_STEPS = 2               # 40 units above the yard
RAMP_ROWS = 4                    # the ramp rises over the rows in front of the platform
POND = (16.0, 20.0, 6.5)         # centre column, row and radius in squares
POND_STEPS = -2
POND_LEVEL = -1                  # the water's level in steps: below the yard, so the shore rises out of it
FENCE = (28, 30, 52)             # the fence on its stone dyke: column, first row, last row
DYKE_HEIGHT = 150.0              # the dyke cannot be walked over: a walk goes round its ends

# Texture groups of the ground: code = group x 10 + 1.
GRASS, DIRT, COBBLE, SHORE = 1, 11, 21, 31


def vertex_plan(column, row):
    """(texture code, steps, base height) of a vertex."""
    c0, r0, c1, r1 = PLATFORM
    pc, pr, radius = POND
    if c0 <= column <= c1 and r0 <= row <= r1:
        return COBBLE, PLATFORM_STEPS, 0.0
    if c0 <= column <= c1 and r0 - RAMP_ROWS <= row < r0:
        # The ramp: the base height climbs a step's fraction at a time to the platform's edge.
        rise = (row - (r0 - RAMP_ROWS)) / RAMP_ROWS
        return DIRT, 0, round(rise * PLATFORM_STEPS * STEP, 3)
    d = math.hypot(column - pc, row - pr)
    if d < radius - 1:
        return SHORE, POND_STEPS, 0.0
    if d < radius + 0.5:
        return SHORE, -1 if d < radius else 0, 0.0
    if column == FENCE[0] and FENCE[1] <= row <= FENCE[2]:
        return DIRT, 0, DYKE_HEIGHT
    # A path of beaten earth from the gate in the west to the ramp, and round the well.
    if abs(row - 32) <= 1 and column <= 40 or (column - 24) ** 2 + (row - 30) ** 2 <= 5:
        return DIRT, 0, 0.0
    # Gentle swells elsewhere, in whole hundredths so that every run writes the same text.
    swell = 6 * math.sin(column * 0.31) * math.cos(row * 0.23) + 4 * math.sin((column + row) * 0.17)
    return GRASS, 0, round(swell, 2)


def yard_source():
    lines = [
        "// The forge yard before the engine bakes it: made by tools/forge_yard/make_forge_yard.py.",
        "(size %d %d %d %s)" % (SIDE, SIDE, SQUARE, STEP_RATIO),
        "(name \"forge_yard\")",
    ] + tile_entries() + [
        "(waterTxr \"data\\bitmap\\forge_yard\\water0\")",
        "(waterTxr \"data\\bitmap\\forge_yard\\water1\")",
        "(music \"data\\music\\yard.ogg\")",
        "(fog 1200 2600)",
        "(bkgColor 40 52 70 255)",
        "(lightColor 235 225 205)",
        "(waterColor 40 70 110)",
        "(smokeColor 120 115 110)",
        "(standardCamRxPoxY 0.9 900)",
        # From the gate's side, looking north: the forge shows its door and its fire.
        "(cam 0 315 -160 0 -0.634 0.774)",
    ]
    lines += vertex_lines(SIDE, vertex_plan)
    lines += water_lines(SIDE, POND, POND_LEVEL)
    lines += dev_objects()
    lines += terrain_effects()
    return "\n".join(lines) + "\n"



def vertex_lines(side, plan):
    """The vertices of a location side squares across, row by row: plan(column, row) gives each one's tile
    code, height in steps and height in units above them; then the tiles and normals that follow from them."""
    lines = []
    for row in range(side + 1):
        for column in range(side + 1):
            code, steps, base = plan(column, row)
            lines.append("(vert %d %d 0 %s %d 0)" % (row * (side + 1) + column, code, fmt(base), steps))
    return lines + ["(randomTextures)", "(computeNormals)"]


def water_lines(side, pool, level):
    """Water over the squares whose centres lie within the pool (centre column, row and radius in squares),
    its level in steps below the ground about it: the shore's ground above it is where the waves are sent
    from. The tiles come from the vertices' codes, so the rect's own slots are left empty."""
    pc, pr, radius = pool
    lines = []
    for row in range(side):
        for column in range(side):
            if math.hypot(column + 0.5 - pc, row + 0.5 - pr) < radius:
                lines.append("(rect %d -1 0 -1 0 -1 0 -1 0 -1 0 1 %d 0 0)" % (row * side + column, level))
    return lines + ["(randomTextures)", "(setWaterWavesGenerators)"]


PATH_SIDE = 24


def path_vertex(column, row):
    """The track winds north through the grass; the grass swells gently about it."""
    track = 12 + 4 * math.sin(row * 0.35)
    code = DIRT if abs(column - track) <= 1.5 else GRASS
    return code, 0, 0 if code == DIRT else round(8 * math.sin(column * 0.5) * math.sin(row * 0.4), 2)


def path_source():
    """The path beyond the yard: a winding track of beaten earth through grass, and at its start the teleport
    that brings the traveller in and offers the way back (no fixed destination: it offers the places the
    game has made available, as the yard's gate does)."""
    lines = [
        "// The path beyond the yard before the engine bakes it: made by tools/forge_yard/make_forge_yard.py.",
        "(size %d %d %d %s)" % (PATH_SIDE, PATH_SIDE, SQUARE, STEP_RATIO),
        "(name \"forge_path\")",
    ] + tile_entries() + [
        "(music \"data\\music\\yard.ogg\")",
        "(fog 900 1800)",
        "(bkgColor 60 50 40 255)",
        "(lightColor 255 220 170)",
        "(standardCamRxPoxY 0.9 900)",
    ]
    lines += vertex_lines(PATH_SIDE, path_vertex)
    half = PATH_SIDE * SQUARE / 2
    ax, az = 0, -half + 120
    lines += dev_model(921, "path_arrival", ax, 0, az, [
        " (devObj TELEPORT", "  (id 21)", "  (fileName \"data\\actions\\teleport.txt\")",
        "  (active 1)", "  (quick 0)", " )"])
    # The way home: the ground about the arrival, five squares across as before the yard's gate. The
    # apprentice who steps off it and walks back on goes through the teleport (the gate's handlers in
    # data\lua_scripts\yard.lua). After the teleport, so that it stays the path's first developer object.
    lines += way_home_area(922, "path_end_area", 22, ax, az)
    return "\n".join(lines) + "\n"


def way_home_area(obj_id, name, dev_id, x, z):
    """A square area of four corners, 200 units across about (x, z), that sends the apprentice walking in
    through the location's way out: the developer object obj_id with its corners at the four ids after it."""
    corners = [(x - 100, z - 100), (x + 100, z - 100), (x + 100, z + 100), (x - 100, z + 100)]
    out = []
    for i, (cx, cz) in enumerate(corners):
        out += dev_model(obj_id + 1 + i, "%s_%d" % (name, i), cx, 0, cz,
                         [" (devObj AREA_POINT", "  (id %d)" % (dev_id + 1 + i), " )"])
    out += dev_model(obj_id, name, x, 0, z, [
        " (devObj AREA", "  (id %d)" % dev_id, "  (pointFileName \"data\\models\\forge_yard\\marker.mdl\")",
        "  (actionFileName \"data\\actions\\gate_area.txt\")",
        "  (points %s)" % " ".join(str(obj_id + 1 + i) for i in range(4)), " )"])
    return out


def fmt(value):
    """A number as the location text holds it: whole numbers without a point, others to the hundredth."""
    if value == int(value):
        return "%d" % value
    return ("%.2f" % value).rstrip("0")


GROUPS = [("grass", GRASS), ("dirt", DIRT), ("cobble", COBBLE), ("shore", SHORE)]
# The overlay masks by the corners they cover; the engine turns them for the other three quarters.
MASKS = [("c1", (1, 0, 0, 0)), ("c2", (1, 1, 0, 0)), ("cd", (1, 0, 1, 0)), ("c3", (1, 1, 1, 0))]


def tile_entries():
    entries = []
    for name, code in GROUPS:
        entries.append("(txr \"data\\bitmap\\forge_yard\\%s\" %d %d %d %d)" % ((name,) + (code,) * 4))
        for mask, corners in MASKS:
            entries.append("(txr \"data\\bitmap\\forge_yard\\%s_%s\" %s)" % (
                name, mask, " ".join(str(code if c else 0) for c in corners)))
    for n, (name, code) in enumerate(GROUPS):
        entries.append("(grTxr %d \"trnTxr.%s\"%s)" % ((code - 1) // 10 + 1, name, " 1" if n == 0 else ""))
    entries.append("(groundType 0 \"grass\")")
    return entries


# ---- the developer objects the source places: sound points, light points, the forge's area -----------

def dev_model(obj_id, name, x, y, z, body):
    return ["(obj DEV_MODEL (init \"data\\models\\forge_yard\\marker.mdl\")",
            " (_name \"%s\")" % name, " (_id %d)" % obj_id, " (pos %s %s %s)" % (fmt(x), fmt(y), fmt(z))] + \
        body + [")"]


# The forge as the build script places it: its centre on the platform, its door (two metres before the
# centre) facing the ramp, its chimney at the back on the west side.
FORGE = (400, 740)
FORGE_DOOR_Z = FORGE[1] - 200
CHIMNEY = (FORGE[0] - 210, FORGE[1] + 170)


# Clumps of reeds on the pond's shore towards the yard: their angles about the pond's centre, in degrees
# from +x towards +z, at a distance just inside the water's edge.
REED_ANGLES = (18, 34, 47, 63, 78)
REED_REACH = 0.98


def terrain_effects():
    """The forge's fire in its door (TE_ANIM), the chimney's smoke (TE_PARTICLE), mist over the pond (TE_FOG),
    reeds on the pond's shore (TE_PLANT) and the light falling in through the forge's door (SHAFT)."""
    platform = PLATFORM_STEPS * STEP
    px, pz = world(POND[0], POND[1])
    reach = POND[2] * SQUARE * REED_REACH
    effects = [
        (930, "TE_ANIM", "forge_fire", "forge_fire", (FORGE[0], platform + 75, FORGE_DOOR_Z - 8)),
        (931, "TE_PARTICLE", "chimney_smoke", "chimney_smoke", (CHIMNEY[0], platform + 600, CHIMNEY[1])),
        (932, "TE_FOG", "pond_mist", "pond_mist", (px, 25, pz)),
        (933, "SHAFT", "forge_shaft", "forge_shaft", (FORGE[0] - 60, platform + 180, FORGE_DOOR_Z - 60)),
    ]
    for n, degrees in enumerate(REED_ANGLES):
        a = math.radians(degrees)
        effects.append((940 + n, "TE_PLANT", "pond_reeds_%d" % (n + 1), "pond_reeds",
                        (round(px + reach * math.cos(a), 1), -8, round(pz + reach * math.sin(a), 1))))
    entries = []
    for obj_id, kind, name, file, (x, y, z) in effects:
        entries += ["(obj %s (init \"data\\effects\\%s.txt\")" % (kind, file), " (_name \"%s\")" % name,
                    " (_id %d)" % obj_id, " (pos %s %s %s)" % (fmt(x), fmt(y), fmt(z)), ")"]
    return entries


def dev_objects():
    door_x, door_z = FORGE[0], FORGE_DOOR_Z
    px, pz = world(POND[0], POND[1])
    platform = PLATFORM_STEPS * STEP
    out = []
    out += dev_model(901, "water_sound", px, 0, pz, [
        " (devObj SOUND_POINT", "  (id 1)", "  (soundFileName \"data\\sounds\\forge_yard\\water.wav\")",
        "  (loop 1)", "  (volume 0.700)", "  (reach 700.0)", "  (enabled 1)", " )"])
    out += dev_model(902, "forge_sound", door_x, platform + 60, door_z - 20, [
        " (devObj SOUND_POINT", "  (id 2)", "  (soundFileName \"data\\sounds\\forge_yard\\forge.wav\")",
        "  (loop 1)", "  (volume 1.000)", "  (reach 900.0)", "  (enabled 1)", " )"])
    out += dev_model(903, "forge_glow", door_x, platform + 120, door_z - 60, [
        " (devObj LIGHT_POINT", "  (id 3)", "  (color 255 140 40)", "  (range 420.000)",
        "  (dynamicDisable 0)", " )"])
    wx, wz = world(24, 30)
    out += dev_model(904, "well_lantern", wx + 60, 150, wz, [
        " (devObj LIGHT_POINT", "  (id 4)", "  (color 255 210 120)", "  (range 260.000)",
        "  (dynamicDisable 0)", " )"])
    gx, gz = world(3, 32)
    out += dev_model(920, "yard_gate", gx, 0, gz, [
        " (devObj TELEPORT", "  (id 20)", "  (fileName \"data\\actions\\teleport.txt\")",
        "  (active 1)", "  (quick 0)", " )"])
    # The villagers' named points, two for each (data\lua_scripts\yard.lua walks them to and fro).
    for n, (name, points) in enumerate(sorted(VILLAGER_POINTS.items())):
        for k, (column, row) in enumerate(points):
            vx, vz = world(column, row)
            point = "%s_%s" % (name, "ab"[k])
            out += dev_model(921 + 2 * n + k, point, vx, 0, vz,
                             [" (devObj POINT", "  (id %d)" % (21 + 2 * n + k), "  (name \"%s\")" % point, " )"])
    # The area before the forge's door: four corners, its handler in data\lua_scripts\yard.lua.
    corners = [(door_x - 160, door_z - 200), (door_x + 160, door_z - 200), (door_x + 160, door_z + 20),
               (door_x - 160, door_z + 20)]
    for i, (cx, cz) in enumerate(corners):
        out += dev_model(911 + i, "forge_area_%d" % i, cx, platform, cz,
                         [" (devObj AREA_POINT", "  (id %d)" % (11 + i), " )"])
    out += dev_model(910, "forge_area", door_x, platform, door_z - 90, [
        " (devObj AREA", "  (id 10)", "  (pointFileName \"data\\models\\forge_yard\\marker.mdl\")",
        "  (actionFileName \"data\\actions\\forge_area.txt\")", "  (points 911 912 913 914)", " )"])
    # Last, so that the objects before keep the ids the engine gives them in order.
    out += forge_fight.embers(dev_model, door_x, platform + 20, door_z - 30)
    # The ground before the gate, five squares across round its teleport: the apprentice walking in leaves
    # for the path (its handler in data\lua_scripts\yard.lua).
    return out + way_home_area(940, "gate_area", 40, gx, gz)


# ---- the yard's game objects: the apprentice the camera follows, two villagers at their first points ------

VILLAGER_POINTS = {"villager1": [(10, 40), (19, 40)], "villager2": [(19, 38), (10, 38)]}


def yard_objects():
    gx, gz = world(32, 36)  # between the fence and the ramp up to the cold forge
    text = "(obj \"data\\objects\\apprentice.hero\"\n (pos %s 0 %s)\n (trace)\n)\n" % (fmt(gx), fmt(gz))
    for name, points in sorted(VILLAGER_POINTS.items()):
        x, z = world(*points[0])
        text += "(obj \"data\\objects\\%s.actor\"\n (pos %s 0 %s)\n)\n" % (name, fmt(x), fmt(z))
    # The old smith after the first items and the iron ward after him, so that the objects before each keep
    # their ids: the smith beside the anvil, below the forge's ramp.
    text += forge_fight.yard_items(fmt)
    text += "(obj \"data\\objects\\smith.npc\"\n (pos %s 0 %s)\n)\n" % (fmt(SMITH[0]), fmt(SMITH[1]))
    return text + forge_fight.yard_items(fmt, forge_fight.LATE_YARD_ITEMS)


# Where the smith stands in the yard, and the coal his quest asks for lies on the path: (x, z).
SMITH = (900, 300)
PATH_COAL = (40, 120)


def path_objects():
    """The path's hound, then the sack of coal on the track."""
    return forge_fight.path_objects(fmt) + "(obj \"data\\items\\coal.item\"\n (pos %s 0 %s)\n)\n" % (
        fmt(PATH_COAL[0]), fmt(PATH_COAL[1]))


# ---- models -------------------------------------------------------------------------------------------
# Authored in metres, z up; the build script places them at 100 units a metre.

def forge_model():
    stone = box(-3.0, -2.0, 0.0, 3.0, 2.5, 3.0, repeat=1.5)
    door = box(-0.7, -2.06, 0.0, 0.7, -2.0, 2.1)           # the dark doorway in the front wall
    chimney = box(1.6, 1.2, 0.0, 2.6, 2.2, 6.0, repeat=1.5)
    roof = gable_roof(-3.3, -2.3, 3.3, 2.8, 3.0, 1.6)
    return model_bytes([("stone", stone + chimney),
                        ("ember", door),
                        ("roof", roof)])


def anvil_model():
    stump = box(-0.3, -0.3, 0.0, 0.3, 0.3, 0.5)
    body = box(-0.15, -0.4, 0.5, 0.15, 0.4, 0.75) + box(-0.08, 0.4, 0.62, 0.08, 0.62, 0.75)
    return model_bytes([("wood", stump),
                        ("metal", body)])


def fence_model():
    """Four metres of fence along y: three posts and two rails."""
    posts = []
    for y in (-2.0, 0.0, 2.0):
        posts += box(-0.08, y - 0.08, 0.0, 0.08, y + 0.08, 1.3)
    rails = box(-0.04, -2.0, 0.45, 0.04, 2.0, 0.6, repeat=2.0) + box(-0.04, -2.0, 0.95, 0.04, 2.0, 1.1, repeat=2.0)
    return model_bytes([("wood", posts + rails)])


def well_model():
    ring = box(-0.8, -0.8, 0.0, 0.8, -0.55, 0.8) + box(-0.8, 0.55, 0.0, 0.8, 0.8, 0.8) + \
        box(-0.8, -0.55, 0.0, -0.55, 0.55, 0.8) + box(0.55, -0.55, 0.0, 0.8, 0.55, 0.8)
    water = box(-0.55, -0.55, 0.0, 0.55, 0.55, 0.3)
    posts = box(-0.75, -0.1, 0.8, -0.6, 0.1, 2.2) + box(0.6, -0.1, 0.8, 0.75, 0.1, 2.2)
    roof = gable_roof(-1.0, -0.9, 1.0, 0.9, 2.2, 0.6)
    return model_bytes([("stone", ring),
                        ("water0", water),
                        ("wood", posts),
                        ("roof", roof)])


def cottage_model():
    walls = box(-2.5, -2.0, 0.0, 2.5, 2.0, 2.5, repeat=2.5)
    door = box(-0.5, -2.04, 0.0, 0.5, -2.0, 1.9)
    roof = gable_roof(-2.8, -2.3, 2.8, 2.3, 2.5, 1.8)
    return model_bytes([("plaster", walls),
                        ("wood", door),
                        ("roof", roof)])


def gate_model():
    """The yard's gate across y: two stone posts wide of the way through and a stone lintel over them, grey
    against the grass and the beaten earth so that the way out shows from the yard."""
    posts = box(-0.2, -2.5, 0.0, 0.2, -2.1, 3.0, repeat=1.5) + box(-0.2, 2.1, 0.0, 0.2, 2.5, 3.0, repeat=1.5)
    lintel = box(-0.25, -2.8, 3.0, 0.25, 2.8, 3.4, bottom=True, repeat=1.5)
    return model_bytes([("stone", posts + lintel)])


def marker_model():
    """What the editor shows developer objects with: a small post."""
    return model_bytes([("metal", box(-0.1, -0.1, 0.0, 0.1, 0.1, 0.6))])


# ---- pictures (ImageMagick) --------------------------------------------------------------------------

def out(*parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def loading_pictures():
    """What the load screen shows while a location loads: the path without its extension, fitted to the
    screen; dusk over the yard's grass, with a glow where the forge stands."""
    for name, glow, seed in (("forge_yard", "+620+250", 71), ("forge_path", "+180+300", 72)):
        magick("-size", "256x192", "gradient:#2a3550-#3f6b2a", "(", "-seed", str(seed), "-size", "256x192",
               "xc:gray50", "+noise", "Random", "-blur", "0x6", "-colorspace", "Gray", "-auto-level", ")",
               "-compose", "SoftLight", "-composite", "(", "-size", "96x96", "radial-gradient:#ff9a40-none", ")",
               "-geometry", "+%d+%d" % (int(glow[1:].split("+")[0]) // 4, int(glow.split("+")[2]) // 4 - 30),
               "-compose", "Over", "-composite", *tga(out("locations", name + ".tga")))


def map_picture():
    """The yard's map, as the game's map window shows it (the key M): 256 pixels for the yard's 2560 units each
    way, laid out as the yard lies before the camera when a game begins: x to the left and z down the picture
    (drawn x to the right, then mirrored). The grass, the pond, the forge's raised floor and its ramp, the fence,
    the well and the cottages, the beaten path from the gate; the smith a bright ring, the gate a brass bar,
    the forge's door a glow."""
    def px(x, z):
        return int((x + 1280) / 10), int((z + 1280) / 10)

    def square(column, row):
        return px(*world(column, row))

    pcx, pcz = square(POND[0], POND[1])
    pond_r = int(POND[2] * SQUARE / 10)
    c0, r0 = square(PLATFORM[0], PLATFORM[1])
    c1, r1 = square(PLATFORM[2], PLATFORM[3])
    ramp = square(PLATFORM[0], PLATFORM[1] - RAMP_ROWS)[1]
    fx, fz = square(FENCE[0], FENCE[1])
    fz1 = square(FENCE[0], FENCE[2])[1]
    gx, gz = square(3, 32)
    path_x1 = square(40, 32)[0]
    wx, wz = px(-320, -80)
    sx, sz = px(*SMITH)
    dx, dz = px(FORGE[0], FORGE_DOOR_Z)
    draw = []
    draw += ["-fill", "#8a6d48", "-draw", "rectangle %d,%d %d,%d" % (gx, gz - 4, path_x1, gz + 4)]
    draw += ["-fill", "#7a6d4e", "-draw", "circle %d,%d %d,%d" % (pcx, pcz, pcx + pond_r + 2, pcz)]
    draw += ["-fill", "#3a6a9a", "-draw", "circle %d,%d %d,%d" % (pcx, pcz, pcx + pond_r - 2, pcz)]
    draw += ["-fill", "#8a6d48", "-draw", "rectangle %d,%d %d,%d" % (c0, ramp, c1, r0)]
    draw += ["-fill", "#86868c", "-draw", "rectangle %d,%d %d,%d" % (c0, r0, c1, r1)]
    fx0, fz0 = px(FORGE[0] - 300, FORGE[1] - 200)
    fx1, fz1b = px(FORGE[0] + 300, FORGE[1] + 250)
    draw += ["-fill", "#4a3a30", "-draw", "rectangle %d,%d %d,%d" % (fx0, fz0, fx1, fz1b)]
    draw += ["-fill", "#ff9a40", "-draw", "rectangle %d,%d %d,%d" % (dx - 7, dz - 3, dx + 7, dz + 1)]
    draw += ["-fill", "#c8b89a", "-draw", "rectangle %d,%d %d,%d" % (fx - 1, fz, fx + 1, fz1)]
    draw += ["-fill", "#9a9aa0", "-draw", "circle %d,%d %d,%d" % (wx, wz, wx + 5, wz)]
    for cx, cz in ((-720, 640), (-1040, 1000)):
        x0, z0 = px(cx - 250, cz - 200)
        x1, z1 = px(cx + 250, cz + 200)
        draw += ["-fill", "#a05a3a", "-draw", "rectangle %d,%d %d,%d" % (x0, z0, x1, z1)]
    draw += ["-fill", "#e0b070", "-draw", "rectangle %d,%d %d,%d" % (gx - 3, gz - 14, gx + 3, gz + 14)]
    draw += ["-fill", "none", "-stroke", "#ffe080", "-strokewidth", "3",
             "-draw", "circle %d,%d %d,%d" % (sx, sz, sx + 9, sz)]
    magick("-size", "256x256", "xc:#4a7a34", *draw, "-flop", "-alpha", "set",
           *tga(out("bitmap", "forge_yard", "map.tga")))


def magick(*args):
    subprocess.run(["convert"] + list(args), check=True, env=ENV)


def tga(path):
    """Output options that keep the bytes the same: 32-bit uncompressed TGA, no comment. The rows are written top
    row first, and the header must say so (ImageMagick leaves that bit clear unless told the orientation, and a
    reader that follows the header then shows the picture upside down)."""
    return ["-strip", "-depth", "8", "-type", "TrueColorAlpha", "-compress", "None", "-orient", "TopLeft", path]


GROUND_COLOURS = {"grass": ("#3f6b2a", "#5c8a3a"), "dirt": ("#6b5334", "#8a6d48"),
                  "cobble": ("#5a5a60", "#86868c"), "shore": ("#7a6d4e", "#9c8e68")}


def ground_tiles(folder):
    for seed, (name, (dark, light)) in enumerate(sorted(GROUND_COLOURS.items())):
        base = os.path.join(folder, name + ".tga")
        # Seeded noise blurred into patches, shaded between the group's two colours.
        pattern = ["-seed", str(101 + seed), "-size", "64x64", "xc:gray50", "+noise", "Random",
                   "-virtual-pixel", "tile", "-blur", "0x2", "-colorspace", "Gray", "-auto-level"]
        if name == "cobble":
            pattern += ["(", "-size", "64x64", "pattern:bricks", "-negate", ")", "-compose", "Multiply",
                        "-composite"]
        magick(*pattern, "(", "-size", "1x2", "xc:" + dark, "xc:" + light, "-append", ")", "-clut",
               "-alpha", "on", *tga(base))
        for mask, corners in MASKS:
            # Corners 0..3 are the tile's (0,0), (1,0), (1,1), (0,1) in u and v: the covered corners are
            # opaque, fading over the middle of the tile with a ragged edge.
            a, b, c, d = corners
            fx = "cover=%d*(1-i/w)*(1-j/h)+%d*(i/w)*(1-j/h)+%d*(i/w)*(j/h)+%d*(1-i/w)*(j/h);" \
                 "min(1,max(0,(cover-0.42)*5+(u-0.5)*0.8))" % (a, b, c, d)
            magick(base, "(", "-seed", str(201 + seed), "-size", "64x64", "xc:gray50", "+noise", "Random",
                   "-blur", "0x3", "-colorspace", "Gray", "-auto-level", "-fx", fx, ")",
                   "-alpha", "off", "-compose", "CopyOpacity", "-composite", *tga(
                       os.path.join(folder, "%s_%s.tga" % (name, mask))))


def material_pictures(folder):
    textures = {"stone": ("#6e6a64", "#9a958c", 11), "roof": ("#5a2e22", "#7e4632", 12),
                "wood": ("#5b4026", "#86603a", 13), "metal": ("#2c2e33", "#5a5e66", 14),
                "plaster": ("#b9ad93", "#d8ccb2", 15), "ember": ("#2a0800", "#b03a08", 16)}
    for name, (dark, light, seed) in sorted(textures.items()):
        pattern = ["-seed", str(seed), "-size", "64x64", "xc:gray50", "+noise", "Random", "-virtual-pixel",
                   "tile", "-blur", "0x1", "-colorspace", "Gray", "-auto-level"]
        if name == "wood":
            pattern += ["-motion-blur", "0x12+90"]
        if name == "stone":
            pattern += ["(", "-size", "64x64", "pattern:bricks", "-negate", ")", "-compose", "Multiply",
                        "-composite"]
        magick(*pattern, "(", "-size", "1x2", "xc:" + dark, "xc:" + light, "-append", ")", "-clut",
               "-alpha", "on", *tga(os.path.join(folder, name + ".tga")))


def water_pictures(folder):
    for frame, shade in ((0, "#2d4f73"), (1, "#35597e")):
        magick("-seed", str(20 + frame), "-size", "64x64", "xc:gray50", "+noise", "Random", "-virtual-pixel",
               "tile", "-blur", "0x4", "-colorspace", "Gray", "-auto-level", "(", "-size", "1x2",
               "xc:" + shade, "xc:#6f9cc4", "-append", ")", "-clut", "-alpha", "on",
               *tga(os.path.join(folder, "water%d.tga" % frame)))


def sprite_pictures(folder):
    # The forge's fire: four frames of a flame tongue that flickers (TE_ANIM).
    for frame in range(4):
        magick("-size", "64x96", "gradient:#ffe080-#ff4000", "(", "-seed", str(40 + frame), "-size", "64x96",
               "radial-gradient:white-black", "(", "-size", "64x96", "xc:gray50", "+noise", "Random", "-blur",
               "0x3", "-colorspace", "Gray", "-auto-level", ")", "-compose", "Multiply", "-composite", "-level",
               "5%,35%", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite",
               *tga(os.path.join(folder, "fire%d.tga" % frame)))
    # The ring the shore's waves draw, where the engine looks for it (-fx reads a variable named r as the red
    # channel: the distance is d).
    magick("-size", "64x64", "radial-gradient:black-black", "-fx", "d=hypot(i-31.5,j-31.5)/32;"
           "max(0,1-abs(d-0.75)*8)", "-alpha", "copy", "-fill", "white", "-colorize", "100",
           *tga(out("bitmap", "fx", "wave1.tga")))
    # The bar of life the engine draws over the figures.
    magick("-size", "64x8", "gradient:#e04030-#801810", "-rotate", "-90", "-resize", "64x8!", "-bordercolor",
           "#200808", "-border", "1", "-resize", "64x8!", *tga(out("bitmap", "hpbar.tga")))
    # A puff of smoke for the chimney (TE_PARTICLE) and a sheet of mist for the pond (TE_FOG).
    magick("-size", "32x32", "radial-gradient:white-black", "-alpha", "copy", "-fill", "#bcb8b0",
           "-colorize", "100", *tga(os.path.join(folder, "smoke.tga")))
    magick("-seed", "61", "-size", "128x128", "xc:gray50", "+noise", "Random", "-virtual-pixel", "tile",
           "-blur", "0x8", "-colorspace", "Gray", "-auto-level", "-level", "30%,100%", "-alpha", "copy",
           "-fill", "#d8e0e8", "-colorize", "100", *tga(os.path.join(folder, "mist.tga")))
    # Reeds (TE_PLANT): a few tapering blades, each leaning its own way, dark at the foot and pale at the tip.
    # The sway slides the picture's top sideways, so the blades keep clear of its side edges. A plant shows
    # its picture's last row at the blades' tips: the picture is painted feet up.
    blades = "+".join("max(0,1-abs(i-(%s+%s*(1-j/h)*w))/(3.6*(j/h)+0.6))" % (x, lean)
                      for x, lean in ((9, 0.1), (15, -0.12), (20, 0.05), (25, 0.14)))
    magick("-size", "32x128", "gradient:#b8c878-#2e4a1c", "(", "-size", "32x128", "xc:black", "-fx",
           "min(1,%s)" % blades, ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite",
           *tga(os.path.join(folder, "reeds.tga")))
    # The light before the forge's door (SHAFT): warm, fading along the picture; the shaft's corners take the
    # picture's corners and edges, so no edge is left clear.
    magick("-size", "64x64", "xc:black", "-fx", "0.45+0.55*(1-j/h)", "-alpha", "copy", "-fill",
           "#fff0c8", "-colorize", "100", *tga(os.path.join(folder, "shaft.tga")))


# ---- sounds (sox, oggenc) ------------------------------------------------------------------------------

def sox(*args):
    # -R: the same dither and noise on every run.
    subprocess.run(["sox", "-R"] + list(args), check=True, env=ENV)


def sounds(folder, music):
    # The pond: brown noise lapping in slow waves.
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(folder, "water.wav"), "synth", "4",
        "brownnoise", "tremolo", "0.7", "60", "lowpass", "900", "gain", "-n", "-6", "fade", "q", "0.05", "4",
        "0.05")
    # The forge: the fire's roar with the bellows breathing through it.
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(folder, "forge.wav"), "synth", "4",
        "pinknoise", "lowpass", "500", "tremolo", "0.5", "40", "gain", "-n", "-3", "fade", "q", "0.05", "4",
        "0.05")
    # The hammer on the anvil, for the script that lights the forge.
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(folder, "anvil.wav"), "synth", "0.6",
        "sine", "1210", "sine", "2630", "remix", "-", "fade", "p", "0", "0.6", "0.55", "gain", "-n", "-3")
    with tempfile.TemporaryDirectory() as work:
        tune = os.path.join(work, "yard.wav")
        # A slow drone of fifths over a soft wind: the yard by night.
        sox("-n", "-r", "22050", "-c", "2", "-b", "16", tune, "synth", "12", "sine", "110", "sine", "165",
            "tremolo", "0.25", "30", "gain", "-n", "-12", "fade", "t", "1", "12", "1")
        subprocess.run(["oggenc", "-Q", "--serial", "4545", "-q", "1", "-o", music, tune], check=True, env=ENV)


# ---- definitions and action files --------------------------------------------------------------------

def definitions():
    forge_fight.definitions(DATA)
    forge_fight.iron_ward_pictures(DATA, magick, tga)
    for n in (1, 2):
        write(os.path.join(DATA, "objects", "villager%d.actor" % n),
              "// A villager who walks between the yard's named points: made by tools/forge_yard/make_forge_yard.py.\n"
              "(name \"villager%d\")\n(codeName \"villager%d\")\n"
              "(model \"data\\models\\apprentice\\apprentice.mdl\")\n(walkSpeed 110)\n(energy 60)\n(boundingRadius 40)\n" % (n, n))
    # The area before the forge: a figure coming in calls the yard script's handler, which waits for the
    # apprentice.
    write(os.path.join(DATA, "actions", "forge_area.txt"),
          "// The area before the forge's door: made by tools/forge_yard/make_forge_yard.py.\n"
          "(objects ACTOR)\n(dist 400 RECT)\n(funcIn \"ForgeAreaIn\")\n(funcOutLast \"ForgeAreaOut\")\n")
    # The ground before the yard's gate and about the path's arrival: the apprentice coming in is sent through
    # the location's way out.
    write(os.path.join(DATA, "actions", "gate_area.txt"),
          "// The ground before the yard's gate: made by tools/forge_yard/make_forge_yard.py.\n"
          "(objects ACTOR)\n(dist 400 RECT)\n(funcIn \"GateAreaIn\")\n(funcOutLast \"GateAreaOut\")\n")
    # Both teleports stage the journey through the yard script's handlers.
    write(os.path.join(DATA, "actions", "teleport.txt"),
          "// The yard's gate and the path's end: made by tools/forge_yard/make_forge_yard.py.\n"
          "(onIn \"TeleportIn\")\n(onOut \"TeleportOut\")\n(active 1)\n")
    # The terrain effects' definitions.
    write(os.path.join(DATA, "effects", "forge_fire.txt"),
          "// The fire in the forge's door, cold until the apprentice comes: made by tools/forge_yard/make_forge_yard.py.\n"
          "(billboard 1)\n(transparent 1)\n(width 70)\n(height 100)\n(frameRate 11)\n(enabled 0)\n"
          "(fileNameMask \"data\\bitmap\\forge_yard\\fire%d\" 4)\n")
    write(os.path.join(DATA, "effects", "chimney_smoke.txt"),
          "// The forge chimney's smoke: made by tools/forge_yard/make_forge_yard.py.\n"
          "(name \"data\\particles\\chimney_smoke.txt\")\n(width 30)\n(height 80)\n"
          "(texture \"data\\bitmap\\forge_yard\\smoke\")\n(useSmokeColor 1)\n(alwaysUpdate 1)\n")
    write(os.path.join(DATA, "effects", "pond_mist.txt"),
          "// The mist over the pond: made by tools/forge_yard/make_forge_yard.py.\n"
          "(width 260)\n(divisions 3)\n(bitmap \"data\\bitmap\\forge_yard\\mist\")\n"
          "(colorLeftTop 0.85 0.9 0.95 0.35)\n(colorRightTop 0.85 0.9 0.95 0.35)\n"
          "(colorRightBottom 0.85 0.9 0.95 0.35)\n(colorLeftBottom 0.85 0.9 0.95 0.35)\n")
    write(os.path.join(DATA, "effects", "pond_reeds.txt"),
          "// A clump of reeds on the pond's shore, swaying at their tips: made by tools/forge_yard/make_forge_yard.py.\n"
          "(frame \"data\\bitmap\\forge_yard\\reeds\")\n(width 22)\n(height 95)\n(divisions 3)\n"
          "(moveTop 1)\n(moveSpeed 2.5)\n(angle 3)\n(transparent 1)\n(telight 1)\n")
    write(os.path.join(DATA, "effects", "forge_shaft.txt"),
          "// The light falling in through the forge's door: made by tools/forge_yard/make_forge_yard.py.\n"
          "(img \"data\\bitmap\\forge_yard\\shaft\")\n(height 260)\n(telight 1)\n")
    # The chimney's smoke: puffs that rise, spread and fade.
    write(os.path.join(DATA, "particles", "chimney_smoke.txt"),
          "# The forge's chimney: made by tools/forge_yard/make_forge_yard.py.\n"
          "generator\n"
          "genblend , 302 , 303\n"
          "genaccel , 4 , 0 , 12\n"
          "flow , 0 , 0 , 6\n"
          "radius , 0 , 0 , 18\n"
          "radius , 3000 , 0 , 70\n"
          "alpha , 0 , 0 , 150\n"
          "alpha , 3000 , 0 , 0\n"
          "color , 0 , 0 , bcb8b0\n"
          "angle , 0 , 0 , 0 , 25\n"
          "initvel , 0 , 0 , 40 , 60\n")


def main():
    bitmaps = os.path.join(DATA, "bitmap", "forge_yard")
    for folder in (bitmaps, os.path.join(DATA, "sounds", "forge_yard"), os.path.join(DATA, "models", "forge_yard"),
                   os.path.join(DATA, "locations", "src"), os.path.join(DATA, "music")):
        os.makedirs(folder, exist_ok=True)
    models = {"forge": forge_model(), "anvil": anvil_model(), "fence": fence_model(), "well": well_model(),
              "cottage": cottage_model(), "gate": gate_model(), "marker": marker_model()}
    for name, data in sorted(models.items()):
        with open(os.path.join(DATA, "models", "forge_yard", name + ".mdl"), "wb") as f:
            f.write(data)
    write(os.path.join(DATA, "locations", "src", "forge_yard.trn"), yard_source())
    write(os.path.join(DATA, "locations", "src", "forge_path.trn"), path_source())
    write(os.path.join(DATA, "locations", "src", "forge_yard.dyn"), yard_objects())
    write(os.path.join(DATA, "locations", "src", "forge_path.dyn"), path_objects())
    ground_tiles(bitmaps)
    material_pictures(os.path.join(DATA, "models", "forge_yard"))
    water_pictures(bitmaps)
    water_pictures(os.path.join(DATA, "models", "forge_yard"))
    sprite_pictures(bitmaps)
    sounds(os.path.join(DATA, "sounds", "forge_yard"), os.path.join(DATA, "music", "yard.ogg"))
    definitions()
    loading_pictures()
    map_picture()


if __name__ == "__main__":
    main()
