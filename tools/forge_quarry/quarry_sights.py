"""The quarry's sights, written by tools/forge_quarry/make_forge_quarry.py with the quarry: the flume over the
west wall that feeds the race (its water running), the fall it spills into the race and the ring of foam
where the fall lands, a jet spurting from a crack of the flume (the sluice's lever turns the flume's water
away, and all three stop), two torches at the way in, and the quarrymen's brazier with its fire; and the
trails of the quarry's missiles and the blasting charge's burst.

    location_lines() gives the quarry source's entries; main(DATA, HEADER) writes the definitions, models
    and pictures they name.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from mdl2 import box, face, model_bytes  # noqa: E402
from sample_files import magick, tga, write  # noqa: E402

# The flume stands on the west wall's top over the race's middle row, its lip out over the race; the fall
# drops from the lip to the race's water (the pit's level) and lands a little further east.
FLUME = (-600, 182, 240)
FALL_FOOT = (-522, -20, 240)
FALL_SIZE = (50, 214, 20)          # width, height, and how far east the water carries while it falls
LEAK = (-572, 190, 272)            # the crack in the flume's south side, the jet spurting out over the race
LEAK_DIR = (0.45, 0, 1)
TORCHES = ((-110, -360), (110, -360))  # either side of the cart track, past the way home
BRAZIER = (-270, -420)

# Placed ids (make_forge_quarry.py's run up to 983) and the developer object's own.
FLUME_ID, FALL_ID, FOAM_ID, LEAK_ID, BRAZIER_ID, FIRE_ID = 990, 991, 992, 993, 994, 995
TORCH_IDS = (996, 997)
LEAK_DEV_ID = 63


def fmt(value):
    if value == int(value):
        return "%d" % value
    return ("%.2f" % value).rstrip("0")


def vector(values):
    return " ".join(fmt(v) for v in values)


def entry(kind, file, name, obj_id, pos, direction=None, scale=None, extra="", tilt=None):
    lines = ["(obj %s (init \"data\\effects\\%s\"%s)" % (kind, file, extra), " (_name \"%s\")" % name,
             " (_id %d)" % obj_id]
    if tilt is not None:
        lines.append(" (_angUp %s)" % fmt(tilt))
    lines.append(" (pos %s)" % vector(pos))
    if direction:
        lines.append(" (dir %s)" % vector(direction))
    if scale:
        lines.append(" (scale %s)" % vector(scale))
    return lines + [")"]


def location_lines():
    """The quarry source's entries of the sights; the sluice's script (quarry_sights.lua) finds the fall
    and the foam by their names, the jet as the quarry's one fx point."""
    fx, fy, fz = FALL_FOOT
    lines = entry("TE_MDL_ANIM", "quarry_flume.txt", "flume", FLUME_ID, FLUME, (-1, 0, 0))
    lines += entry("WATERFALL", "quarry_fall.txt", "flume_fall", FALL_ID, FALL_FOOT, (1, 0, 0), FALL_SIZE)
    lines += entry("TE_SHOCKWAVE", "quarry_foam.txt", "fall_foam", FOAM_ID, (fx, fy + 2, fz))
    lines += ["(obj DEV_MODEL (init \"data\\models\\forge_yard\\marker.mdl\")", " (_name \"flume_leak\")",
              " (_id %d)" % LEAK_ID, " (pos %s)" % vector(LEAK), " (dir %s)" % vector(LEAK_DIR),
              " (devObj FX_POINT", "  (id %d)" % LEAK_DEV_ID,
              "  (fxFileName \"data\\fx_class\\forge_quarry\\flume_leak.fxwelder\")", "  (enabled 1)", " )", ")"]
    for n, (x, z) in enumerate(TORCHES):
        lines += entry("TORCH", "quarry_torch.txt", "way_torch_%d" % (n + 1), TORCH_IDS[n], (x, 0, z),
                       (0, 0, 1), (160, 160, 160))
    bx, bz = BRAZIER
    lines += entry("TE_MDL_ANIM", "quarry_brazier.txt", "brazier", BRAZIER_ID, (bx, 0, bz), (0, 0, 1))
    # The fire's strips stand along the column's axis, which runs against the facing: tilted to face straight
    # down, the column stands up. No strip is stretched.
    lines += entry("TE_WEAPONFIRE", "quarry_brazier_fire.txt", "brazier_fire", FIRE_ID, (bx, 36, bz),
                   (1, 0, 0), (1, 1, 1), " 0 0 0", tilt=-89.9)
    return lines


# ---- models (metres, z up; the sights scale them at 100 units a metre) -----------------------------------

def flume_model():
    """A plank trough along y, from inside the wall (y -0.5) out over the race (y 0.6), its water running
    along it: the water its second mesh, for the flume's definition to animate."""
    floor = box(-0.3, -0.5, -0.1, 0.3, 0.6, 0.0, bottom=True, repeat=0.5)
    sides = box(-0.3, -0.5, 0.0, -0.24, 0.6, 0.2, repeat=0.5) + box(0.24, -0.5, 0.0, 0.3, 0.6, 0.2, repeat=0.5)
    # A trestle under the lip, down the cut's face.
    leg = box(-0.26, 0.42, -0.9, -0.2, 0.5, -0.1, repeat=0.5) + box(0.2, 0.42, -0.9, 0.26, 0.5, -0.1, repeat=0.5)
    water = [face([(-0.24, -0.5, 0.12), (0.24, -0.5, 0.12), (0.24, 0.6, 0.12), (-0.24, 0.6, 0.12)],
                  (0.0, 0.0, 1.0), [(0.0, 0.0), (0.5, 0.0), (0.5, 1.1), (0.0, 1.1)])]
    return model_bytes([("wood", floor + sides + leg), ("water0", water)])


def fall_model():
    """The fall's sheet: a metre wide and high at its placing's scale, its foot at the origin, its top
    leaning back (+y) as water does that left the lip moving out; the water's texture three times down."""
    rows = 6
    faces = []
    for i in range(rows):
        z0, z1 = i / rows, (i + 1) / rows
        y0, y1 = 1 - math.sqrt(1 - z0), 1 - math.sqrt(1 - z1)
        faces.append(face([(-0.5, round(y0, 4), z0), (0.5, round(y0, 4), z0), (0.5, round(y1, 4), z1),
                           (-0.5, round(y1, 4), z1)], (0.0, -1.0, 0.0),
                          [(0.0, 3 * z0), (1.0, 3 * z0), (1.0, 3 * z1), (0.0, 3 * z1)]))
    return model_bytes([("water0", faces)])


def torch_model():
    """A post with an iron cup at its head, the flame's seat."""
    post = box(-0.035, -0.035, 0.0, 0.035, 0.035, 0.4, repeat=0.5)
    cup = box(-0.07, -0.07, 0.38, 0.07, 0.07, 0.46, bottom=True, repeat=0.3)
    return model_bytes([("wood", post), ("metal", cup)])


def brazier_model():
    """An iron fire basket on three legs, full of glowing coals: the coals its second mesh."""
    legs = []
    for k in range(3):
        a = 2 * math.pi * k / 3
        x, y = round(0.22 * math.cos(a), 4), round(0.22 * math.sin(a), 4)
        legs += box(x - 0.025, y - 0.025, 0.0, x + 0.025, y + 0.025, 0.4, repeat=0.5)
    basket = box(-0.3, -0.3, 0.4, 0.3, 0.3, 0.6, bottom=True, repeat=0.3)
    coals = [face([(-0.27, -0.27, 0.61), (0.27, -0.27, 0.61), (0.27, 0.27, 0.61), (-0.27, 0.27, 0.61)],
                  (0.0, 0.0, 1.0))]
    return model_bytes([("metal", legs + basket), ("ember", coals)])


# ---- definitions ---------------------------------------------------------------------------------------------

def definitions(data, header):
    effects = os.path.join(data, "effects")
    write(os.path.join(effects, "quarry_flume.txt"),
          header % "The flume over the west wall: the spring's water running along it to the lip" +
          "(model \"data\\models\\forge_yard\\flume.mdl\")\n(scale 100 100 100)\n"
          "(subMesh 1 (moveV 0.9) (noTLight 1))\n(alwaysUpdate 1)\n")
    write(os.path.join(effects, "quarry_fall.txt"),
          header % "The fall from the flume's lip into the race" +
          "(model \"data\\models\\forge_yard\\flume_fall.mdl\")\n(img \"data\\bitmap\\forge_yard\\water0\")\n"
          "(speed 1)\n(color 0.85 0.92 1 0.75)\n(telight 1)\n(alwaysUpdate 1)\n")
    write(os.path.join(effects, "quarry_foam.txt"),
          header % "The ring of foam where the fall lands, running outward" +
          "(fileNameMask \"data\\bitmap\\forge_quarry\\foam%d\" 2)\n(frameRate 6)\n(transparent 1)\n"
          "(size 4.2)\n(thickness 3.4)\n(moveDown -0.6)\n(moveSide 0.15)\n"
          "(colorLeftTop 1 1 1 0.85)\n(colorRightTop 1 1 1 0.85)\n(colorRightBottom 1 1 1 0.2)\n"
          "(colorLeftBottom 1 1 1 0.2)\n(telight 1)\n(alwaysUpdate 1)\n")
    write(os.path.join(effects, "quarry_torch.txt"),
          header % "A torch at the quarry's way in" +
          "(model \"data\\models\\forge_yard\\torch.mdl\")\n"
          "(fileNameMask \"data\\bitmap\\forge_yard\\fire%d\" 4)\n(randomanim 1)\n(alwaysUpdate 1)\n")
    write(os.path.join(effects, "quarry_brazier.txt"),
          header % "The quarrymen's fire basket, its coals glowing and shifting" +
          "(model \"data\\models\\forge_yard\\brazier.mdl\")\n(scale 100 100 100)\n"
          "(subMesh 1 (moveU 0.15) (moveV -0.1) (noTLight 1))\n(collide 1)\n")
    write(os.path.join(effects, "quarry_brazier_fire.txt"),
          header % "The fire over the brazier's coals: one strip of flames, crossed three ways" +
          "(fileNameMask \"data\\bitmap\\forge_yard\\fire%d\" 4)\n(width 44)\n(height 90)\n(divisions 3)\n"
          "(frameRate 11 1 1)\n(randomanim 1)\n(transparent 1)\n"
          "(colorLeftTop 1 0.9 0.7 0.9)\n(colorRightTop 1 0.9 0.7 0.9)\n(colorRightBottom 1 1 0.9 1)\n"
          "(colorLeftBottom 1 1 0.9 1)\n")
    fx = os.path.join(data, "fx_class", "forge_quarry")
    write(os.path.join(fx, "flume_leak.fxwelder"),
          header % "The jet spurting from the flume's crack, its end flicking about" +
          "(fileNameMask \"data\\bitmap\\forge_yard\\water%d\" 2)\n(frameRate 8)\n(lifeTime 4)\n"
          "(size 7)\n(width 80)\n(randomRange 6)\n(changeTime 0.1)\n(color 0.8 0.9 1 0.85)\n")
    write(os.path.join(fx, "stone_streak.fxcross"),
          header % "The streak a sling stone leaves in the air" +
          "(fileNameMask \"data\\bitmap\\fx\\spark%d\" 4)\n(frameRate 12)\n(size 7)\n(distance 10)\n"
          "(lifeTime 0.35)\n(color 0.85 0.8 0.7 0.7)\n")
    write(os.path.join(fx, "stone_dust.fxwshaft"),
          header % "The grit shaken off a sling stone: puffs that swell and fade behind it" +
          "(fileNameMask \"data\\bitmap\\forge_quarry\\dust%d\" 1)\n(distance 24)\n(sourceSize 6)\n"
          "(destSize 26)\n(lifeTime 0.7)\n(sourceColor 0.7 0.66 0.6 0.55)\n(destColor 0.8 0.78 0.75 0)\n"
          "(rotate 90)\n")
    write(os.path.join(fx, "splinter_fire.fxcrossEx"),
          header % "A burning splinter's flight" +
          "(fileNameMask \"data\\bitmap\\fx\\spark%d\" 4)\n(size 9)\n(lifeTime 0.45)\n"
          "(sourceColorInside 1 0.95 0.6 1)\n(destColorInside 1 0.45 0.1 0)\n"
          "(sourceColorOutside 1 0.6 0.2 0.7)\n(destColorOutside 0.5 0.3 0.2 0)\n(flyDeviation 1.5)\n")
    write(os.path.join(fx, "splinter_smoke.fxtube"),
          header % "The smoke a burning splinter trails" +
          "(fileNameMask \"data\\bitmap\\forge_quarry\\dust%d\" 1)\n(ringPoints 6)\n(size 5)\n(lifeTime 0.9)\n"
          "(step 0.02)\n(transparent 1)\n(sourceColor 0.45 0.43 0.4 0.6)\n(destColor 0.7 0.7 0.7 0)\n")
    write(os.path.join(fx, "blast.fxgroup"),
          header % "The blasting charge going off: a flash, the burst of fire and smoke, the sparks" +
          "(lifeTime 1.6)\n(Fx \"data\\fx_class\\forge_quarry\\blast_flash.fxanim\")\n"
          "(Fx \"data\\fx_class\\forge_quarry\\blast.fxparticle\")\n"
          "(Fx \"data\\fx_class\\fight\\sparks.fxparticle\")\n")
    write(os.path.join(fx, "blast_flash.fxanim"),
          header % "The charge's flash, a ball of light as tall as a man" +
          "(fileNameMask \"data\\bitmap\\fx\\flash%d\" 4)\n(frameRate 10)\n(lifeTime 0.4)\n(width 260)\n"
          "(height 260)\n(billboard 1)\n(transparent 1)\n")


def pictures(data):
    # Foam: white flecks on clear, in two frames that the ring flips between.
    folder = os.path.join(data, "bitmap", "forge_quarry")
    for frame in range(2):
        magick("-seed", str(90 + frame), "-size", "64x32", "xc:gray50", "+noise", "Random", "-virtual-pixel",
               "tile", "-blur", "0x2", "-colorspace", "Gray", "-auto-level", "-level", "35%,90%", "-alpha", "copy",
               "-fill", "#f4f8ff", "-colorize", "100", *tga(os.path.join(folder, "foam%d.tga" % frame)))


    # A soft grey puff for the trails' dust and smoke.
    magick("-size", "32x32", "radial-gradient:white-black", "-alpha", "copy", "-fill", "#c4c0b8", "-colorize",
           "100", *tga(os.path.join(folder, "dust0.tga")))


def main(data, header):
    models = os.path.join(data, "models", "forge_yard")
    for name, made in (("flume", flume_model()), ("flume_fall", fall_model()), ("torch", torch_model()),
                       ("brazier", brazier_model())):
        with open(os.path.join(models, name + ".mdl"), "wb") as f:
            f.write(made)
    definitions(data, header)
    pictures(data)
