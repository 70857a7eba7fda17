#!/usr/bin/env python3
"""Makes the pictures and sounds of the fight in the sample game in data/: the particle dot, the sparks'
and the hit flash's frames with the flash's effect class, the items' ground pictures, the fight's sounds,
the warnings of the hi-tech panel, the embers' crackle and the hero's comments on a kill.

ImageMagick paints, sox makes the sounds, both run as the forge yard's generator runs them (the C locale,
seeded noise, no comments in the files), so running it again gives the same bytes. The models come from
tools/models (make_hound.sh, make_items.sh, make_apprentice.sh).

    python3 tools/fight/make_fight_assets.py [repository root]
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "forge_yard"))
from make_forge_yard import magick, sox, tga, write  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
DATA = os.path.join(ROOT, "data")

FLASH_FRAMES = 4
SPARK_FRAMES = 4


def out(*parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


# ---- effect pictures -------------------------------------------------------------------------------------

def particle_picture():
    """The dot every particle and weather splash draws by default: white, its alpha a soft round fall-off."""
    magick("-size", "32x32", "xc:black", "-fx", "max(0,1-hypot(i-15.5,j-15.5)/16)^1.5", "-alpha", "copy",
           "-fill", "white", "-colorize", "100", *tga(out("bitmap", "fx", "particle.tga")))


def spark_pictures():
    """Sparks off the hammer: a hot four-pointed star, its rays shrinking and cooling frame by frame."""
    colours = ("#fff4c0", "#ffd060", "#ff9a30", "#e05a10")
    for frame in range(SPARK_FRAMES):
        reach = 15.5 - 3 * frame
        star = "max(0,1-abs(i-15.5)/1.6-abs(j-15.5)/%s)+max(0,1-abs(j-15.5)/1.6-abs(i-15.5)/%s)" % (reach, reach)
        magick("-size", "32x32", "xc:black", "-fx", "min(1,%s+max(0,1-hypot(i-15.5,j-15.5)/4))" % star, "-alpha",
               "copy", "-fill", colours[frame], "-colorize", "100", *tga(out("bitmap", "fx", "spark%d.tga" % frame)))


def flash_pictures():
    """The flash of a hit: a yellow-hot burst whose ring widens, cools to orange and fades over four frames.
    Drawn blended over the scene, it is a strong, warm colour so that it reads over grey fur and wet grass."""
    for frame in range(FLASH_FRAMES):
        radius = 10 + 7 * frame
        fade = 1 - 0.2 * frame
        burst = "%s*max(0,1-abs(d-%d)/8)+%s*max(0,1-d/%d)" % (fade, radius, fade, radius)
        magick("-size", "64x64", "xc:black", "-fx", "d=hypot(i-31.5,j-31.5);min(1,1.4*(%s))" % burst, "-alpha",
               "copy", "-fill", "#ffe070" if frame < 2 else "#ffa040", "-colorize", "100",
               *tga(out("bitmap", "fx", "flash%d.tga" % frame)))
    write(out("fx_class", "hound", "hit_flash.fxanim"),
          "// The flash where a blow lands on the hound: made by tools/fight/make_fight_assets.py.\n"
          "(fileNameMask \"data\\bitmap\\fx\\flash%%d\" %d)\n"
          # A third of a second over the hound's body, wider than it: seen at a glance, gone before the
          # next blow.
          "(frameRate 12)\n"
          "(lifeTime 0.33)\n"
          "(width 100)\n"
          "(height 100)\n"
          "(billboard 1)\n"
          "(transparent 1)\n" % FLASH_FRAMES)


# ---- the items' pictures -----------------------------------------------------------------------------------

ICON = ["-size", "64x64", "xc:none", "-stroke", "#1a1410", "-strokewidth", "2"]


def item_pictures():
    """What the inventory shows of each item: its shape on a clear ground, outlined."""
    icons = {
        "hammer": ["-fill", "#8a6238", "-draw", "polygon 14,54 18,58 46,26 42,22",
                   "-fill", "#4a4c52", "-draw", "polygon 30,18 44,4 60,20 46,34"],
        "apron": ["-fill", "#7a4a22", "-draw", "polygon 22,8 42,8 42,24 54,28 50,58 14,58 10,28 22,24",
                  "-fill", "#2a2a2e", "-draw", "rectangle 24,36 40,46"],
        "medkit": ["-fill", "#e8e6e0", "-draw", "roundrectangle 6,16 58,54 6,6",
                   "-fill", "#c02a22", "-stroke", "none", "-draw", "rectangle 28,22 36,48",
                   "-draw", "rectangle 19,31 45,39", "-stroke", "#1a1410", "-fill", "none",
                   "-draw", "rectangle 24,10 40,16"],
        "battery": ["-fill", "#2a2a2e", "-draw", "roundrectangle 20,10 44,58 4,4",
                    "-fill", "#e0c030", "-draw", "rectangle 20,26 44,40", "-fill", "#9a9ca2",
                    "-draw", "rectangle 28,4 36,10"],
        "charm": ["-fill", "#c8a040", "-draw", "polygon 32,8 40,24 56,32 40,40 32,56 24,40 8,32 24,24",
                  "-fill", "#50b0ff", "-draw", "circle 32,32 32,38", "-fill", "none",
                  "-draw", "circle 32,6 32,2"],
    }
    for name, drawing in sorted(icons.items()):
        magick(*ICON, *drawing, *tga(out("bitmap", "items", name + ".tga")))


# ---- sounds ----------------------------------------------------------------------------------------------

def sound(parts, synth, *effects):
    """A mono 22 kHz sample from sox's generator: 18 dB of headroom after the synthesis, so that no filter or
    overdrive clips, and the level set by the effects' last "gain -n"."""
    sox("-n", "-r", "22050", "-c", "1", "-b", "16", out("sounds", *parts), "synth", *synth, "gain", "-18", *effects)


def sounds():
    # The hammer through the air: a noise sweep rising and falling.
    sound(("fight", "swing.wav"), ("0.35", "pinknoise"), "sinc", "300-2500", "fade", "h", "0.12", "0.35", "0.2",
          "gain", "-n", "-4")
    # A blow landing: a dull thump with a short crack on top.
    sound(("fight", "hit.wav"), ("0.3", "sine", "90", "brownnoise"), "remix", "-", "fade", "p", "0", "0.3", "0.27",
          "gain", "-n", "-2")
    # The bite: a snarl's growl and the jaws' snap.
    sound(("fight", "bite.wav"), ("0.45", "sawtooth", "110", "synth", "0.45", "whitenoise", "amod"), "tremolo", "38",
          "80", "lowpass", "1400", "fade", "q", "0.01", "0.45", "0.12", "gain", "-n", "-3")
    # The hound's howl: a voice gliding up and down, with a slow vibrato.
    sound(("fight", "howl.wav"), ("2.2", "sine", "330-520", "synth", "2.2", "sine", "fmod", "5"), "bend",
          "1.1,-500,1.0", "overdrive", "6", "lowpass", "2000", "fade", "q", "0.3", "2.2", "0.8", "gain", "-n", "-4")
    # The hound's death: a whine falling away.
    sound(("fight", "death.wav"), ("1.2", "sawtooth", "600-180"), "lowpass", "1200", "tremolo", "9", "40", "fade",
          "q", "0.02", "1.2", "0.6", "gain", "-n", "-5")
    # The panel's warnings: life low (two low beeps), energy low (three high ones).
    sound(("gui", "alarm_life.wav"), ("0.16", "square", "440"), "pad", "0", "0.1", "repeat", "1", "lowpass", "3000",
          "gain", "-n", "-8")
    sound(("gui", "alarm_energy.wav"), ("0.1", "square", "880"), "pad", "0", "0.06", "repeat", "2", "lowpass",
          "4000", "gain", "-n", "-8")
    # The gadget's hum as it starts: glassy partials that bend upwards and ring out.
    sound(("gui", "waterphone.wav"), ("1.6", "sine", "740", "sine", "1110", "sine", "1667"), "remix", "-", "bend",
          "0,300,1.4", "tremolo", "6", "40", "reverb", "40", "fade", "q", "0.05", "1.6", "1.0", "gain", "-n", "-6")
    # The embers: a loop of soft noise broken into chunks, breathing slowly.
    sound(("forge_yard", "crackle.wav"), ("3", "brownnoise", "synth", "3", "square", "amod", "13"), "lowpass",
          "1800", "tremolo", "2.7", "70", "gain", "-n", "-10")
    # The hero's comments on a kill: two short voiced grunts of different pitch and shape.
    for number, (pitch, length, bend) in ((1, (150, 0.45, -200)), (2, (185, 0.6, 300))):
        sound(("speak", "kill%d.wav" % number), (str(length), "sawtooth", str(pitch)), "sinc", "-1200",
              "bandreject", "1800", "400h", "bend", "0.05,%d,%s" % (bend, length - 0.1), "fade", "q", "0.04",
              str(length), "0.15", "gain", "-n", "-4")


def main():
    particle_picture()
    spark_pictures()
    flash_pictures()
    item_pictures()
    sounds()


if __name__ == "__main__":
    main()
