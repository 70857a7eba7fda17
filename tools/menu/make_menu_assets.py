#!/usr/bin/env python3
"""Makes the pictures, sounds and the movie of the sample game's menus and frame in data/: the panels and
buttons of the menu windows, the HUD's bars, the mouse cursors, the load screen, the outro movie and its
spoken lines in both languages.

ImageMagick paints and sox makes the sounds, run as the forge yard's generator runs them (the C locale, no
comments in the files); the movie is an uncompressed AVI written here with the standard library. Running it
again gives the same bytes.

    python3 tools/menu/make_menu_assets.py [repository root]
"""
import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "forge_yard"))
from make_forge_yard import magick, sox, tga  # noqa: E402

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
DATA = os.path.join(ROOT, "data")


def out(*parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


# ---- window pictures -------------------------------------------------------------------------------------

def panels():
    """The menu windows' back: soot-dark and opaque (nothing of the scene shows through), framed in warm bronze."""
    magick("-size", "128x128", "gradient:#2a2018-#120e0c", "-bordercolor", "#b07a38", "-border", "3",
           "-bordercolor", "#4a3320", "-border", "2", "-resize", "128x128!", "-alpha", "set", "-channel", "A",
           "-evaluate", "set", "100%", "+channel", *tga(out("gui", "panel.tga")))
    # The buttons: dark iron at rest, glowing like hot metal under the mouse; both lit from below, as by the
    # forge's glow.
    magick("-size", "128x32", "gradient:#4a3a2c-#2a2018", "-bordercolor", "#6b5030", "-border", "1",
           "-resize", "128x32!", "-flip", "-alpha", "on", *tga(out("gui", "button.tga")))
    magick("-size", "128x32", "gradient:#e0a050-#8a4a18", "-bordercolor", "#ffd890", "-border", "1",
           "-resize", "128x32!", "-flip", "-alpha", "on", *tga(out("gui", "button_lit.tga")))
    # The HUD's bars: life red, energy blue, each bright at the top, over a dark trough.
    magick("-size", "16x64", "gradient:#ff5040-#a01010", "-alpha", "on", *tga(out("gui", "bar_life.tga")))
    magick("-size", "16x64", "gradient:#60c0ff-#1040a0", "-alpha", "on", *tga(out("gui", "bar_energy.tga")))
    magick("-size", "16x64", "xc:#201814", "-alpha", "set", "-channel", "A", "-evaluate", "set", "80%",
           "+channel", *tga(out("gui", "bar_back.tga")))
    # The framed pop-ups' border, every corner and edge.
    magick("-size", "8x8", "xc:#b07a38", "-fill", "#e0b070", "-draw", "rectangle 2,2 5,5", "-alpha", "on",
           *tga(out("gui", "frame.tga")))


# Each cursor: its shape on a 32 x 32 picture, the hot spot at the top left (the engine draws the picture
# with its corner at the mouse).
CURSORS = {
    "normal": ("#f0e0c0", "polygon 1,1 1,24 7,18 12,29 16,27 11,17 19,17"),
    "select": ("#ffd060", "polygon 1,1 1,24 7,18 12,29 16,27 11,17 19,17"),
    "target": ("#ff6040", "circle 12,12 12,3 line 12,0 12,24 line 0,12 24,12"),
    "go": ("#80e070", "polygon 1,1 22,8 12,12 8,22"),
    "stop": ("#ff4030", "circle 12,12 12,2 line 5,19 19,5"),
    "repair": ("#c0c0c8", "rectangle 1,1 10,8 line 6,8 20,26"),
    "charge": ("#60c0ff", "polygon 10,0 2,14 9,14 6,28 20,10 12,10 16,0"),
    "identify": ("#e8e0a0", "circle 10,10 10,2 line 16,16 26,26"),
}


def cursors():
    for name, (colour, shape) in sorted(CURSORS.items()):
        fill = "none" if name in ("target", "stop", "identify", "repair") else colour
        magick("-size", "32x32", "xc:none", "-fill", fill, "-stroke", colour, "-strokewidth", "2", "-draw", shape,
               "-stroke", "#000000", "-strokewidth", "1", "-fill", "none", "-draw", shape.split(" line")[0],
               *tga(out("gui", "cursors", name + ".tga")))


def load_screen():
    """The picture shown while a game starts, loads or ends: the cold forge's anvil against embers."""
    magick("-size", "256x192", "gradient:#1a1420-#3a2414", "(", "-size", "128x128",
           "radial-gradient:#ff8a30-none", ")", "-geometry", "+64+72", "-compose", "Over", "-composite",
           "-fill", "#0c0a08", "-draw", "polygon 80,150 176,150 160,138 150,138 150,118 188,112 96,112 106,118"
           " 106,138 96,138", *tga(out("bitmap", "load_screen.tga")))


# ---- the outro movie -------------------------------------------------------------------------------------

MOVIE_W, MOVIE_H, MOVIE_FPS, MOVIE_FRAMES = 128, 64, 8, 40


def movie_frame(index):
    """One picture of the outro: night over the village, the forge's chimney smoking and its door burning
    brighter and brighter, embers rising. Rows bottom first, blue-green-red, as AVI keeps them."""
    t = index / (MOVIE_FRAMES - 1)
    rows = []
    for y in range(MOVIE_H):  # y counts from the bottom
        row = bytearray()
        for x in range(MOVIE_W):
            up = y / MOVIE_H
            r, g, b = 20 + 30 * up, 18 + 20 * up, 40 + 50 * up
            if y < 14:  # the ground
                r, g, b = 30, 26, 20
            if 40 <= x < 88 and 14 <= y < 40:  # the forge's walls
                r, g, b = 44, 36, 32
            if 44 <= x < 84 and 40 <= y < 40 + (x - 40 if x < 64 else 88 - x) * 0.5:  # its roof
                r, g, b = 60, 30, 24
            if 72 <= x < 78 and 40 <= y < 56:  # the chimney
                r, g, b = 50, 44, 40
            if 56 <= x < 72 and 14 <= y < 30:  # the door, its fire waking
                glow = 0.3 + 0.7 * t
                flicker = 0.85 + 0.15 * math.sin(index * 1.7 + x * 0.9)
                r, g, b = 255 * glow * flicker, 150 * glow * flicker, 40 * glow
            # embers rising from the chimney, a fixed pattern drifting up
            for k in range(6):
                ex = 74 + int(5 * math.sin(k * 2.1 + index * 0.4))
                ey = 56 + (k * 7 + index * 2) % 24
                if x == ex and y == ey:
                    r, g, b = 255, 200, 90
            row += bytes((int(min(255, b)), int(min(255, g)), int(min(255, r))))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, *parts):
    body = kind + b"".join(parts)
    return b"LIST" + struct.pack("<I", len(body)) + body


def outro_movie():
    frame_bytes = MOVIE_W * MOVIE_H * 3
    frames = [movie_frame(i) for i in range(MOVIE_FRAMES)]
    avih = struct.pack("<14I", 1000000 // MOVIE_FPS, frame_bytes * MOVIE_FPS, 0, 0x10, MOVIE_FRAMES, 0, 1,
                       frame_bytes, MOVIE_W, MOVIE_H, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, MOVIE_FPS, 0, MOVIE_FRAMES,
                                            frame_bytes, 0xFFFFFFFF, 0, 0, 0, MOVIE_W, MOVIE_H)
    strf = struct.pack("<IiiHHIIiiII", 40, MOVIE_W, MOVIE_H, 1, 24, 0, frame_bytes, 0, 0, 0, 0)
    hdrl = riff_list(b"hdrl", chunk(b"avih", avih), riff_list(b"strl", chunk(b"strh", strh), chunk(b"strf", strf)))
    movi_parts = [chunk(b"00db", f) for f in frames]
    movi = riff_list(b"movi", *movi_parts)
    index = b""
    offset = 4
    for part in movi_parts:
        index += b"00db" + struct.pack("<III", 0x10, offset, frame_bytes)
        offset += len(part)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    with open(out("movies", "outro.avi"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def outro_speech():
    """The narrator's lines over the outro, one file a language: a low voice's vowels, rising and falling
    like speech, in short phrases (the language's own rhythm)."""
    for folder, phrases in (("local", (0.7, 0.5, 0.9, 0.6)), (os.path.join("local", "pl"), (0.6, 0.8, 0.5, 0.9))):
        parts = []
        for n, length in enumerate(phrases):
            part = out(folder, "outro_part%d.wav" % n)
            sox("-n", "-r", "22050", "-c", "1", "-b", "16", part, "synth", str(length), "sawtooth",
                "%d-%d" % (110 + 12 * n, 95 + 9 * n), "synth", str(length), "sine", "amod", "6", "40", "gain", "-10",
                "lowpass", "1400", "highpass", "90", "gain", "-n", "-4", "fade", "q", "0.08", str(length), "0.12",
                "pad", "0", "0.25")
            parts.append(part)
        sox(*parts, out(folder, "outro.wav"))
        for part in parts:
            os.remove(part)


def main():
    panels()
    cursors()
    load_screen()
    outro_movie()
    outro_speech()


if __name__ == "__main__":
    main()
