#!/usr/bin/env python3
"""Makes the title screen's pictures, font, sounds and random table of the sample game in data/.

Everything is drawn or computed here with Python's standard library; only the music goes through
oggenc (vorbis-tools). Running it again gives the same bytes.

    python3 tools/title/make_title.py [repository root]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
DATA = os.path.join(ROOT, "data")


def out(*parts):
    path = os.path.join(DATA, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


class Lcg:
    """A small fixed generator, so that every run draws the same stars and noise."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def write_tga(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a); written top row first, 32 bits with 8 bits of alpha."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(header + bytes(body))


# ---- the background: the forge at night, with a depth layer per pixel ----------------------------------

BKG_W, BKG_H, TILE = 1024, 768, 64


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def ridge(x, base, amps):
    return base + sum(a * math.sin(x * f + p) for a, f, p in amps)


def background_pixels():
    """Each pixel as (r, g, b, layer): layer 0 is farthest, 255 nearest."""
    rng = Lcg(1907)
    stars = {(int(rng.next() * BKG_W), int(rng.next() * 420)) for _ in range(260)}
    rows = []
    for y in range(BKG_H):
        row = []
        sky = lerp((8, 10, 40), (70, 40, 90), y / 560.0) if y < 560 else (70, 40, 90)
        for x in range(BKG_W):
            colour, layer = sky, 0
            if (x, y) in stars:
                colour = (230, 230, 255)
            far = ridge(x, 430, ((40, 0.006, 0.3), (18, 0.021, 1.7)))
            near = ridge(x, 540, ((30, 0.004, 2.1), (10, 0.033, 0.4)))
            if y >= far:
                colour, layer = lerp((34, 30, 70), (24, 20, 46), (y - far) / 200.0), 40
            if y >= near:
                colour, layer = lerp((30, 34, 30), (18, 22, 18), min(1.0, (y - near) / 150.0)), 110
            # The forge: a house with a chimney, a lit door and a glowing window.
            if 620 <= x < 860 and 470 <= y < 650:
                colour, layer = (40, 28, 24), 170
            roof = 470 - (120 - abs(x - 740)) * 0.6
            if 600 <= x < 880 and roof <= y < 470:
                colour, layer = (52, 30, 26), 170
            if 800 <= x < 830 and 360 <= y < roof + 4:
                colour, layer = (46, 34, 30), 168
            if 700 <= x < 760 and 560 <= y < 650:
                glow = 1.0 - abs(x - 730) / 40.0
                colour, layer = lerp((120, 50, 10), (255, 170, 60), max(0.0, glow)), 172
            if 790 <= x < 830 and 520 <= y < 550:
                colour, layer = (230, 140, 40), 172
            if y >= 650:
                colour, layer = lerp((52, 40, 30), (30, 22, 16), (y - 650) / 118.0), 200 + (y - 650) * 55 // 118
            row.append((colour[0], colour[1], colour[2], layer))
        rows.append(row)
    return rows


def write_tile_data(path, rows):
    tiles_x = (BKG_W + TILE - 1) // TILE
    tiles_y = (BKG_H + TILE - 1) // TILE
    with open(path, "wb") as f:
        f.write(struct.pack("<6i", BKG_W, BKG_H, TILE, TILE, tiles_x, tiles_y))
        for ty in range(tiles_y):
            for tx in range(tiles_x):
                pixels = bytearray()
                lo, hi, mask = 255, 0, [0] * 8
                for y in range(ty * TILE, ty * TILE + TILE):
                    for x in range(tx * TILE, tx * TILE + TILE):
                        if x < BKG_W and y < BKG_H:
                            r, g, b, layer = rows[y][x]
                            layer &= 0xFC  # 64 layers, as the engine's own builder keeps them
                        else:
                            r = g = b = layer = 0
                        pixels += bytes((b, g, r, layer))
                        lo, hi = min(lo, layer), max(hi, layer)
                        mask[layer // 32] |= 1 << (layer % 32)
                f.write(struct.pack("<2i8I", lo, hi, *mask))
                f.write(bytes(pixels))


# ---- the bitmap font ---------------------------------------------------------------------------------------

# 5 x 7 glyphs, drawn here; "#" is ink.
GLYPHS = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...#####.#...##...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....####.#....#....#....#####", "F": "######....####.#....#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...#######...##...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....#.#..#..##..",
    "K": "#...##..#.###..#.#..#..#.#...##...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##...##...##...##...#", "N": "#...###..##.#.##..###...##...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".#####....#.....###.....#....#####.",
    "T": "#####..#....#....#....#....#....#..", "U": "#...##...##...##...##...##...#.###.",
    "V": "#...##...##...##...##...#.#.#...#..", "W": "#...##...##...##.#.##.#.##.#.#.#.#.",
    "X": "#...##...#.#.#...#...#.#.#...##...#", "Y": "#...##...#.#.#...#....#....#....#..",
    "Z": "#####....#...#...#...#...#....#####",
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "####.....#....#.###.....#....#####.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "######....####.....#....##...#.###.",
    "6": "..##..#...#....####.#...##...#.###.", "7": "#####....#...#...#...#....#....#...",
    "8": ".###.#...##...#.###.#...##...#.###.", "9": ".###.#...##...#.####....#...#..##..",
    ".": "..............................##...", ",": "..........................##...##..",
    ":": "......##...##........##...##.......", "!": "..#....#....#....#....#.........#..",
    "?": ".###.#...#....#...#....#.........#.", "-": "...............###.................",
    "'": "..#....#...#.......................", "+": ".......#....#..#####..#....#.......",
    "(": "...#...#...#....#....#.....#.....#.", ")": ".#.....#.....#....#....#...#...#...",
    "/": "....#....#...#...#...#...#....#....",
    " ": "...................................",
}
# The rows below the line that a glyph's tail reaches into.
TAILS = {",": ("..#..", ".#...")}
# Glyphs of their own 11 rows (the accents' rows, the letter's, the tails'): the brackets, which stand round a
# box's button word ("[ Buy ]") as the button's edges, a row above and below its letters; the cell's first and
# last rows stay blank, a gap between two such buttons one above the other.
TALL = {
    "[": [".....", "..###"] + ["..#.."] * 7 + ["..###", "....."],
    "]": [".....", "###.."] + ["..#.."] * 7 + ["###..", "....."],
}
assert all(len(rows) == 11 and all(len(r) == 5 for r in rows) for rows in TALL.values())
assert all(len(rows) == 35 for rows in GLYPHS.values()), [c for c, r in GLYPHS.items() if len(r) != 35]
# Polish letters: a mark over or under the base letter, drawn in the rows above and below it.
MARKS = {"acute": ("...#.", "..#.."), "dot": ("..#..", "....."), "ogonek": ("...#.", "....#")}
POLISH = [  # (Windows-1250 code, base letter, mark)
    (0xA5, "A", "ogonek"), (0xC6, "C", "acute"), (0xCA, "E", "ogonek"), (0xA3, "L", "stroke"),
    (0xD1, "N", "acute"), (0xD3, "O", "acute"), (0x8C, "S", "acute"), (0x8F, "Z", "acute"), (0xAF, "Z", "dot"),
]
SCALE_BIG, SCALE_SMALL = 4, 2


def glyph_rows(char):
    """11 rows of 5: two rows above the letter for accents, the letter, two rows below for ogonki."""
    if char in TALL:
        return list(TALL[char])
    body = GLYPHS[char]
    rows = ["....."] * 2 + [body[i * 5:i * 5 + 5] for i in range(7)] + list(TAILS.get(char, ["....."] * 2))
    return rows


def polish_rows(base, mark):
    rows = glyph_rows(base)
    if mark == "stroke":  # the bar across the stem of the L
        rows[5], rows[6] = ".##..", "##..."
        return rows
    top, bottom = MARKS[mark]
    if mark == "ogonek":
        rows[9], rows[10] = top, bottom
    else:
        rows[0], rows[1] = top, bottom
    return rows


def lower_code(code):
    """The Windows-1250 code of a Polish capital's small letter."""
    return {0xA5: 0xB9, 0xC6: 0xE6, 0xCA: 0xEA, 0xA3: 0xB3, 0xD1: 0xF1, 0xD3: 0xF3, 0x8C: 0x9C, 0x8F: 0x9F,
            0xAF: 0xBF}[code]


def font_cells():
    """The characters of the forge fonts in the order of their cells, each with its rows."""
    cells = []
    for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!?-'()/+[] ":
        cells.append((ord(c), glyph_rows(c)))
    for code, base, mark in POLISH:
        cells.append((code, polish_rows(base, mark)))
        cells.append((lower_code(code), polish_rows(base, mark)))
    return cells


def stamp(img, rows, left, top, scale, ink):
    """Inks a glyph's "#" pixels into the picture from (left, top), each as a square of scale pixels."""
    for gy, line in enumerate(rows):
        for gx, ch in enumerate(line):
            if ch == "#":
                for sy in range(scale):
                    for sx in range(scale):
                        img[top + gy * scale + sy][left + gx * scale + sx] = ink


def write_font(path, scale, list_path):
    """Cells in rows of 16: a ruler in column 0 gives the cell height, a separator pixel closes each cell."""
    cells = font_cells()
    per_row = 16
    cell_w, cell_h = 5 * scale + scale, 11 * scale
    width = 1 + per_row * (cell_w + 1) + 1
    rows_of_cells = (len(cells) + per_row - 1) // per_row
    height = 1 + rows_of_cells * (cell_h + 1) + 1
    clear, ruler, ink = (0, 0, 0, 0), (255, 0, 255, 255), (255, 255, 255, 255)
    img = [[clear] * width for _ in range(height)]
    for k in range(rows_of_cells):
        top = 1 + k * (cell_h + 1)
        for y in range(top, top + cell_h):
            if k == 0:
                img[y][0] = ruler
        x = 1 if k == 0 else 0
        for i in range(per_row):
            n = k * per_row + i
            if n >= len(cells):
                break
            _, rows = cells[n]
            stamp(img, rows, x, top, scale, ink)
            x += cell_w
            img[top][x] = ruler  # the separator closes the cell
            x += 1
    write_tga(path, width, height, img)
    # The character list for the scripts, Windows-1250 codes written as Lua's decimal escapes.
    text = "".join(chr(code) if 32 < code < 127 and chr(code) not in "\\\"" else "\\%d" % code
                   for code, _ in cells)
    with open(list_path, "w", newline="\n") as f:
        f.write("-- Made by tools/title/make_title.py: the characters of the cells of the forge fonts, in order.\n")
        f.write('forgeFontChars = "%s"\n' % text)
        f.write("-- The windows' font (forge_gui.tga): its cells of the same characters, the first three pixels and the\n"
                "-- six after each character's cell blank cells of the code 1 (written \\001: a digit may follow).\n")
        f.write('forgeGuiFontChars = "\\001%s"\n' % "".join(
            (chr(code) if 32 < code < 127 and chr(code) not in "\\\"" else "\\%d" % code) + "\\001" for code, _ in cells))


def write_gui_font(path):
    """The font the windows write in: the small font's letters at twice its size, drawn by the windows at half
    their size, so that a window's words look as in the small font while the engine's own boxes, labels and
    counts, written at half a window's size and less, stay readable. One row of cells on an even line, each
    character's cell 26 pixels wide (twice the small font's 13) and starting every 32 pixels from the fourth
    column: drawn at half size, every pixel of the small font is two by two here and one texel of the texture's
    next smaller level, so the words stay as sharp; the blank cells between keep a smaller level's texels from
    taking ink of the next character."""
    cells = font_cells()
    scale, cell_w, cell_h, pitch = 4, 26, 11 * 4, 32
    width = 4 + len(cells) * pitch + 2  # the last column is never read
    top = 2
    height = top + cell_h + 2
    clear, ruler, ink = (0, 0, 0, 0), (255, 0, 255, 255), (255, 255, 255, 255)
    img = [[clear] * width for _ in range(height)]
    for y in range(top, top + cell_h):
        img[y][0] = ruler
    img[top][3] = ruler  # a blank cell of three pixels
    x = 4
    for _, rows in cells:
        stamp(img, rows, x, top, scale, ink)
        img[top][x + cell_w - 1] = ruler  # the separator closes the character's cell
        img[top][x + pitch - 1] = ruler  # and the blank cell after it
        x += pitch
    write_tga(path, width, height, img)


# ---- sprites ------------------------------------------------------------------------------------------

def write_flame_frames():
    """Four frames of the forge fire, 64 x 64, alpha falling off from the middle."""
    for frame in range(4):
        size = 64
        img = []
        for y in range(size):
            row = []
            for x in range(size):
                dx = (x - 32) / 20.0
                height = 0.75 + 0.2 * math.sin(frame * math.pi / 2 + x * 0.3)
                dy = (63 - y) / (60.0 * height)
                inside = dy <= 1.0 and abs(dx) <= (1.0 - dy) ** 0.6
                if inside:
                    heat = max(0.0, 1.0 - dy)
                    row.append((255, int(80 + 170 * heat), int(30 * heat), int(255 * min(1.0, 0.4 + heat))))
                else:
                    row.append((0, 0, 0, 0))
            img.append(row)
        write_tga(out("bitmap", "title", "flame%d.tga" % frame), size, size, img)
    # A spark: a small bright disc.
    img = [[(255, 220, 120, max(0, 255 - int(255 * math.hypot(x - 7.5, y - 7.5) / 7.5)))
            for x in range(16)] for y in range(16)]
    write_tga(out("bitmap", "title", "spark.tga"), 16, 16, img)


# ---- sounds -------------------------------------------------------------------------------------------

def write_wav(path, rate, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def write_click():
    """The hammer's ring on the anvil: 1320 Hz with an overtone, a fast decay, 0.3 s."""
    rate = 22050
    n = int(rate * 0.3)
    write_wav(out("sounds", "click.wav"), rate,
              [12000 * math.exp(-t / (rate * 0.05)) * (math.sin(2 * math.pi * 1320 * t / rate) +
                                                     0.4 * math.sin(2 * math.pi * 3170 * t / rate))
               for t in range(n)])


def write_music():
    """Eight seconds of a slow arpeggio in A minor, looped by the game; Ogg Vorbis through oggenc."""
    rate = 22050
    notes = [220.0, 261.63, 329.63, 261.63, 196.0, 246.94, 293.66, 246.94,
             174.61, 220.0, 261.63, 220.0, 164.81, 207.65, 246.94, 207.65]
    step = rate // 2
    samples = []
    for i, f in enumerate(notes):
        for t in range(step):
            env = math.exp(-t / (rate * 0.35))
            samples.append(7000 * env * (math.sin(2 * math.pi * f * t / rate) +
                                         0.3 * math.sin(2 * math.pi * f * 2 * t / rate)) +
                           2500 * math.sin(2 * math.pi * notes[i - i % 4] / 2 * t / rate))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "title.wav")
        write_wav(wav, rate, samples)
        subprocess.run(["oggenc", "-Q", "-q", "2", "--serial", "1907", "-o", out("music", "title.ogg"), wav],
                       check=True)


# ---- the random table ---------------------------------------------------------------------------------

def write_random_table():
    rng = Lcg(20030529)
    with open(out("config", "random.bin"), "wb") as f:
        for _ in range(4096):
            f.write(struct.pack("<f", rng.next()))


def main():
    write_tile_data(out("bkg", "title.dat"), background_pixels())
    write_tga(out("bkg", "title_base.tga"), 4, 4, [[(0, 0, 0, 255)] * 4] * 4)
    # The title stage's load picture: black, as the title begins.
    write_tga(out("locations", "title_stage.tga"), 4, 4, [[(0, 0, 0, 255)] * 4] * 4)
    write_font(out("fonts", "forge_big.tga"), SCALE_BIG, out("lua_scripts", "font_chars.lua"))
    write_font(out("fonts", "forge_small.tga"), SCALE_SMALL, out("lua_scripts", "font_chars.lua"))
    write_gui_font(out("fonts", "forge_gui.tga"))
    write_flame_frames()
    write_click()
    write_music()
    write_random_table()


if __name__ == "__main__":
    main()
