"""The quarry's fighting, written by tools/forge_quarry/make_forge_quarry.py after the quarry itself: a stone
thrower on the east bank (his sling and its stones), a quarryman's blasting charge left on the cart track
(a mine, with its splinters and blast), three gadgets for the apprentice's quick slots (a glass decoy and a
tin of flare powder lying near the arrival, a way-stone the thrower guards: the town portal home), the panel of
the gadgets running, and the portal's arch that the way-stone sets down.

    main(DATA, HEADER) writes the definitions, models and pictures, and appends the game objects to the
    quarry's source list of objects (data/locations/src/forge_quarry.dyn).
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from mdl2 import box, model_bytes  # noqa: E402
from sample_files import magick, sox, tga, write  # noqa: E402

# Where they stand in the quarry (x, z): the charge on the track between the arrival and the east bank,
# the decoy and the flare powder beside the arrival on the west, the thrower on the east bank short of the chest,
# guarding the way-stone he found there: his walk and his ears stay out of reach of the far bank, where the
# apprentice takes the tongs (the race lies between).
CHARGE = (200, -320)
DECOY = (-120, -430)
FLARE = (-170, -380)
WAY_STONE = (480, 120)
THROWER = (320, -60)
THROWER_WALK = ((320, -60), (360, 20))

# The apprentice's figure the thrower borrows, read from the repository's own data.
FIGURES = os.path.join(HERE, "..", "..", "data", "models", "apprentice")
ITEMS = os.path.join(HERE, "..", "..", "data", "models", "items")
ICON = ["-size", "64x64", "xc:none", "-stroke", "#1a1410", "-strokewidth", "2"]


def objects():
    """The game objects the quarry's list gains: the charge, the gadgets on the ground, the thrower."""
    cx, cz = CHARGE
    dx, dz = DECOY
    fx, fz = FLARE
    wx, wz = WAY_STONE
    tx, tz = THROWER
    points = "".join(
        "   (point\n    (pos %d 0 %d)\n    (dir 0.000 0.000 -1.000)\n    (setDir 1)\n"
        "    (waitMin 1.5)\n    (waitMax 3.0)\n   )\n" % p for p in THROWER_WALK)
    return ("(obj \"data\\objects\\blasting_charge.mine\"\n (pos %d 0 %d)\n)\n" % (cx, cz) +
            "(obj \"data\\items\\glass_decoy.hiTech\"\n (pos %d 0 %d)\n)\n" % (dx, dz) +
            "(obj \"data\\items\\flare_powder.hiTech\"\n (pos %d 0 %d)\n)\n" % (fx, fz) +
            "(obj \"data\\items\\way_stone.hiTech\"\n (pos %d 0 %d)\n)\n" % (wx, wz) +
            "(obj \"data\\objects\\stone_thrower.enemy\"\n (pos %d 0 %d)\n (ai\n  (walkingPath\n%s"
            "   (randomPoints 0)\n  )\n )\n)\n" % (tx, tz, points))


def definitions(data, header):
    items = os.path.join(data, "items")
    write(os.path.join(items, "stone.missile"),
          header % "A sling stone: the lump flies straight at its mark and knocks sparks where it strikes" +
          "(model \"data\\models\\items\\coal.mdl\")\n(speed 380 440)\n(lifeTime 2.5)\n(raduis 8)\n"
          "(maxDamageCount 1)\n(fxHit \"data\\fx_class\\fight\\sparks.fxparticle\")\n"
          "(fxFly \"data\\fx_class\\forge_quarry\\stone_streak.fxcross\")\n"
          "(fxFly \"data\\fx_class\\forge_quarry\\stone_dust.fxwshaft\")\n"
          "(fxBlock \"data\\fx_class\\fight\\sparks.fxparticle\")\n")
    write(os.path.join(items, "sling.weapon"),
          header % "The stone thrower's sling: it throws from afar" +
          "(name \"sling\")\n(itemType WEAPON_THROW_SLING)\n(attackRange 330)\n(attackRangeMax 420)\n"
          "(bestAttackDist 280)\n(damageMin 2)\n(damageMax 4)\n(speedFactor 0.6)\n"
          "(missile \"data\\items\\stone.missile\")\n(save 0)\n")
    write(os.path.join(items, "splinter.missile"),
          header % "A splinter of the blasting charge's casing, thrown up in an arc" +
          "(model \"data\\models\\items\\coal.mdl\")\n(speed 1.2 1.6)\n(skew 1 60)\n(lifeTime 2)\n"
          "(raduis 10)\n(fxStop \"data\\fx_class\\fight\\sparks.fxparticle\")\n"
          "(fxFly \"data\\fx_class\\forge_quarry\\splinter_fire.fxcrossEx\")\n"
          "(fxFly \"data\\fx_class\\forge_quarry\\splinter_smoke.fxtube\")\n")
    write(os.path.join(data, "objects", "blasting_charge.mine"),
          header % "The quarrymen's blasting charge left on the track: whoever comes near sets it off" +
          "(name \"blasting_charge\")\n(codeName \"blasting_charge\")\n"
          "(model \"data\\models\\items\\blasting_charge.mdl\")\n(boundingRadius 30)\n(hp 1)\n"
          "(targetHeight 30)\n(hearDist 80)\n(attackRange 150)\n(attackMisRange 220)\n(detectType HERO)\n"
          "(targetType HERO ENEMY)\n(damage 10 30)\n(updateTime 0.25)\n"
          "(missile \"data\\items\\splinter.missile\" fuse)\n(missile \"data\\items\\splinter.missile\" fuse)\n"
          "(missile \"data\\items\\splinter.missile\" fuse)\n"
          "(fxExplode \"data\\fx_class\\forge_quarry\\blast.fxgroup\" 20)\n"
          "(fxDamage \"data\\fx_class\\fight\\sparks.fxparticle\" 30)\n"
          "(timeRemoveAfterDie 2)\n(onDie \"BlastingChargeGone\")\n")
    write(os.path.join(data, "ai", "stone_thrower.ai"),
          header % "The stone thrower's mind: he keeps his distance and throws" +
          "(enemy HERO)\n(hearDist 340)\n(updateTime 0.25)\n(timeLeaveTarget 8)\n(breakAfterAttack 1.5)\n"
          "(breakAfterMiss 0.5)\n")
    write(os.path.join(data, "objects", "stone_thrower.enemy"),
          header % "The stone thrower who guards the way-stone he found by the sunken chest" +
          "(name \"stone_thrower\")\n(codeName \"stone_thrower\")\n"
          "(model \"data\\models\\apprentice\\stone_thrower.mdl\")\n(walkSpeed 110)\n(runSpeed 240)\n"
          "(boundingRadius 40)\n(fightSkill 6)\n(damage 2 3)\n(charFactors 1.0 5.0 0.8 0)\n"
          "(ai \"data\\ai\\stone_thrower.ai\")\n(standardWeapon \"data\\items\\sling.weapon\")\n"
          "(dieSound \"data\\sounds\\fight\\death.wav\")\n(timeRemoveAfterDie 30)\n")
    # The apprentice's figure in a dust-grey smock; the throw lets the stone go at its end.
    write(os.path.join(data, "models", "apprentice", "stone_thrower.mdl"),
          "# The stone thrower: the apprentice's figure in a grey smock.\n"
          "(skeleton apprentice.csf)\n(mesh apprentice.cmf (material stone_thrower.tga))\n"
          "(animation idle.caf idle)\n(animation walk.caf walk)\n(animation run.caf run)\n"
          "(animation bore.caf bore)\n"
          "(animation attack.caf attack (sound 0.2 \"data\\sounds\\fight\\swing.wav\") (attack 0.42))\n"
          "(animation hit.caf hit)\n(animation guard.caf guard)\n(animation die.caf die (die 1.45))\n"
          "(animationGroup stand idle 1)\n(rotate90 1)\n(scale 100)\n")
    gadget_picture = ("(guiObject (name %s) (dClass HITECH) (pos 0 56) (size 56 56)\n"
                      " (img (name icon) (pos 0 56) (size 56 56) (alpha 255) (def (fileName "
                      "\"data\\bitmap\\items\\%s\") (screenSize 1024 768))))\n(guiObjectQuick (name %s) (dClass HITECH))\n")
    write(os.path.join(items, "glass_decoy.hiTech"),
          header % "The glass decoy: a pane of old quarry glass that shows its bearer where he points" +
          "(name \"glass_decoy\")\n(model \"data\\models\\items\\glass_decoy.mdl\")\n(itemType HITECH_HOLOGRAM)\n" +
          gadget_picture % ("glass_decoy", "glass_decoy", "glass_decoy") +
          "(hiTechObject HOLOGRAM (lifeTime 15 25) (missilesCollide 1) (requireEnergy 1) (chargeCost 6 20)\n"
          " (fxStart \"data\\fx_class\\fight\\sparks.fxparticle\" 40))\n(value 90)\n")
    # The powder smoulders for a moment (the panel shows it running), then flares and scorches the foes
    # about the apprentice.
    write(os.path.join(items, "flare_powder.hiTech"),
          header % "The flare powder: a tin of the smith's green powder that flares and scorches the foes about" +
          "(name \"flare_powder\")\n(model \"data\\models\\items\\flare_powder.mdl\")\n(itemType HITECH_FLASH)\n" +
          gadget_picture % ("flare_powder", "flare_powder", "flare_powder") +
          "(hiTechObject FLASH (dist 450) (startingTime 1.5) (chargeCost 8 25)\n"
          " (fxStartHero \"data\\fx_class\\fight\\sparks.fxparticle\" 60)\n"
          " (fxRunHero \"data\\fx_class\\forge_quarry\\blast.fxparticle\" 40))\n(value 70)\n")
    write(os.path.join(items, "way_stone.hiTech"),
          header % "The way-stone: it opens a door home to the village and back" +
          "(name \"way_stone\")\n(model \"data\\models\\items\\way_stone.mdl\")\n(itemType HITECH_TOWN_PORTAL)\n" +
          gadget_picture % ("way_stone", "way_stone", "way_stone") +
          "(hiTechObject PORTAL (chargeCost 10 30) (fxStartHero \"data\\fx_class\\fight\\sparks.fxparticle\" 60))\n"
          "(value 150)\n")
    # The panel of the gadgets running, down the screen's left side under the worn-item warning.
    place = ("(place (name run%d) (pos 0 %d) (size 56 56) (acceptClass HITECH) (cells 1 1 1))\n")
    write(os.path.join(data, "gui", "hitech_running.gui"),
          header % "The gadgets running, one slot each: a click stops one" +
          "(name hitech_running) (screenSize 1024 768) (screenPos 20 340) (size 56 184) (renderLevel 5)\n" +
          "".join(place % (i + 1, 56 + 64 * i) for i in range(3)))
    # The town portal: the arch the way-stone sets down where it is used, its teleport in the middle (named,
    # so that the scripts know it for a teleport of a group).
    write(os.path.join(data, "locations", "town_portal.grp"),
          header % "The town portal's arch and its teleport, as the way-stone sets them down" +
          "(obj MODEL (init \"data\\models\\forge_yard\\portal_arch.mdl\")\n (_id 990)\n (pos 0 0 0)\n"
          " (scale 100 100 100)\n)\n"
          "(obj DEV_MODEL (init \"data\\models\\forge_yard\\marker.mdl\")\n (_name \"town_portal\")\n"
          " (_id 991)\n (pos 0 0 0)\n (devObj TELEPORT\n  (id 90)\n"
          "  (fileName \"data\\actions\\teleport.txt\")\n  (active 1)\n  (quick 1)\n )\n)\n")
    # The blast: a burst of fire and grey smoke.
    write(os.path.join(data, "fx_class", "forge_quarry", "blast.fxparticle"),
          header % "The blasting charge's burst" +
          "(name \"data\\particles\\blast.txt\")\n(width 3)\n(height 3)\n"
          "(texture \"data\\bitmap\\fx\\particle\")\n(lifeTime 1.2)\n(gravity 1)\n")
    write(os.path.join(data, "particles", "blast.txt"),
          "# The blasting charge's burst: made by tools/forge_quarry/quarry_fight.py.\n"
          "generator\ngenblend , 302 , 1\ngenaccel , 0 , -120 , 0\nflow , 0 , 0 , 1400\nflow , 300 , 0 , 0\n"
          "radius , 0 , 0 , 30\nradius , 1000 , 0 , 80\nalpha , 0 , 0 , 255\nalpha , 1000 , 0 , 0\n"
          "color , 0 , 0 , ffc050\ncolor , 600 , 0 , ff7020\ncolor , 1000 , 0 , 605040\n"
          "angle , 0 , 0 , 0 , 180\ninitvel , 0 , 0 , 150 , 420\n")


def models(data):
    folder = os.path.join(data, "models", "forge_yard")
    # The portal's arch: two posts and a lintel of stone, a shimmer of glowing glass between them.
    posts = box(-0.9, -0.15, 0.0, -0.6, 0.15, 2.4, repeat=1.0) + box(0.6, -0.15, 0.0, 0.9, 0.15, 2.4, repeat=1.0)
    lintel = box(-1.0, -0.2, 2.4, 1.0, 0.2, 2.8, repeat=1.0)
    shimmer = box(-0.6, -0.03, 0.0, 0.6, 0.03, 2.4, repeat=2.4)
    for name, meshes in (("portal_arch", [("stone", posts + lintel), ("portal_glow", shimmer)]),):
        with open(os.path.join(folder, name + ".mdl"), "wb") as f:
            f.write(model_bytes(meshes))


def pictures(data):
    # The portal's glass: pale blue light in bands.
    magick("-seed", "31", "-size", "64x128", "gradient:#c8f0ff-#3a88e0", "-attenuate", "0.4", "+noise", "Uniform",
           *tga(os.path.join(data, "models", "forge_yard", "portal_glow.tga")))
    # The gadgets on the ground: the charm's plate in pale glass, the charm's plate as a green-lidded tin, the
    # lump of coal as a blue-veined stone (the items' shapes with pictures of their own). The blasting charge:
    # the charcoal sack's shape, dark with powder and red with its warning paint. A game object's figure, as every
    # figure is; a static model would leave it unseen and its blast nowhere to go off.
    items = os.path.join(data, "models", "items")
    for name, shape, look, modulate in (("glass_decoy", "charm", "The glass decoy: a pane in a wooden frame", "130,40,160"),
                                        ("blasting_charge", "coal", "The blasting charge: a sack of powder painted red",
                                         "90,220,83"),
                                        ("flare_powder", "charm", "The flare powder: a tin with a green lid", "100,80,60"),
                                        ("way_stone", "coal", "The way-stone: a squat stone, tinted grey-blue", "110,60,40")):
        # Put down, a gadget falls onto its spot and lies there as its shape does (without a "drop" it would be
        # thrown, and its straight fall would stand it on end).
        moves = ("(animation %s_drop.caf drop)\n(animation %s_ground.caf ground)\n" % (shape, shape)
                 if name != "blasting_charge" else "")
        write(os.path.join(items, name + ".mdl"),
              "# %s.\n(skeleton %s.csf)\n(mesh %s.cmf (material %s.tga))\n%s(rotate90 1)\n(scale 100)\n"
              % (look, shape, shape, name, moves))
        magick(os.path.join(ITEMS, "items.tga"), "-modulate", modulate, *tga(os.path.join(items, name + ".tga")))
        shutil.copyfile(os.path.join(ITEMS, shape + ".box"), os.path.join(items, name + ".box"))
    # The thrower's hit boxes are the apprentice's (a model's boxes lie beside it under its own name).
    figures = os.path.join(data, "models", "apprentice")
    os.makedirs(figures, exist_ok=True)
    shutil.copyfile(os.path.join(FIGURES, "apprentice.box"), os.path.join(figures, "stone_thrower.box"))
    # The thrower's smock: the apprentice's texture turned dust grey.
    magick(os.path.join(FIGURES, "apprentice.tga"), "-modulate", "85,30,100",
           *tga(os.path.join(figures, "stone_thrower.tga")))
    icons = {
        "glass_decoy": ["-fill", "#8a6238", "-draw", "roundrectangle 12,6 52,58 6,6",
                        "-fill", "#a8e0ff", "-draw", "roundrectangle 18,12 46,52 4,4",
                        "-fill", "#ffffff", "-stroke", "none", "-draw", "polygon 22,44 40,16 44,20 26,48"],
        "flare_powder": ["-fill", "#7a7068", "-draw", "roundrectangle 8,22 56,54 8,8",
                       "-fill", "#38d048", "-draw", "roundrectangle 6,12 58,28 6,6",
                       "-fill", "#ff8830", "-stroke", "none", "-draw", "ellipse 32,40 10,6 0,360"],
        "way_stone": ["-fill", "#6a6a72", "-draw", "ellipse 32,34 24,20 0,360",
                      "-fill", "#60c8ff", "-stroke", "none", "-draw", "polygon 32,18 36,30 48,34 36,38 32,50 "
                      "28,38 16,34 28,30"],
    }
    for name, drawing in sorted(icons.items()):
        magick(*ICON, *drawing, *tga(os.path.join(data, "bitmap", "items", name + ".tga")))


def sounds(data):
    # The blast: a thump of low noise dying away.
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", os.path.join(data, "sounds", "forge_quarry", "blast.wav"),
        "synth", "1.6", "brownnoise", "lowpass", "600", "gain", "-n", "-2", "fade", "q", "0.01", "1.6", "1.4")


def main(data, header):
    definitions(data, header)
    models(data)
    pictures(data)
    sounds(data)
    with open(os.path.join(data, "locations", "src", "forge_quarry.dyn"), "a", newline="\n") as f:
        f.write(objects())
