#!/usr/bin/env python3
"""Draws the icons, the screen saver's logo and the mouse cursors of the distribution
(dist/NAVORA/ICONS/*.ICO, in ICONPATH, dist/NAVORA/SCRSAVE/*.ICO, in SCRSVPATH, and
dist/NAVORA/CURSORS/*.ICO, in CURSORPATH).

An icon file holds one 32x32 picture in 16 colours: a 6-byte directory header, one 16-byte
entry, a 40-byte bitmap header (height 64: the pixels and the mask), a 16-colour palette,
the pixels at 4 bits each (left pixel in the high nibble) and a 1-bit mask (1 = transparent),
both stored bottom row first. The shell reads only the pixels and the mask.

Each picture is drawn below as rows of characters, top row first; rows and columns that are
not drawn are transparent. A mouse cursor shows only the top-left 16x16 pixels, and its hot
spot is the picture's top-left corner.
"""
import pathlib
import struct

SIZE = 32

# Colour indices: bit 0 red, bit 1 green, bit 2 blue, bit 3 intensity.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# What a character of a drawing paints; "." is transparent.
INK = {"#": 0, "o": 15, "s": 11, "r": 9, "b": 12, "g": 7, "d": 8, "y": 3, "c": 14, "n": 4, "G": 10}

# The wait cursor's two turns: an hourglass with its sand above, then run through.
WAIT01 = [
    ".##############.",
    ".#oooooooooooo#.",
    "..#ssssssssss#..",
    "..#ssssssssss#..",
    "...#ssssssss#...",
    "....#ssssss#....",
    ".....#ssss#.....",
    "......#ss#......",
    "......#oo#......",
    ".....#oooo#.....",
    "....#oooooo#....",
    "...#oooooooo#...",
    "..#oooooooooo#..",
    "..#oooooooooo#..",
    ".#oooooooooooo#.",
    ".##############.",
]
WAIT02 = [
    ".##############.",
    ".#oooooooooooo#.",
    "..#oooooooooo#..",
    "..#oooooooooo#..",
    "...#oooooooo#...",
    "....#oooooo#....",
    ".....#oooo#.....",
    "......#ss#......",
    "......#ss#......",
    ".....#osso#.....",
    "....#oossoo#....",
    "...#ssssssss#...",
    "..#ssssssssss#..",
    "..#ssssssssss#..",
    ".#oooooooooooo#.",
    ".##############.",
]


# The default pointer: a white arrow with a black edge, its tip on the hot spot.
ARROW = [
    "#...............",
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o#.#oo#........",
    "##..#oo#........",
    "#....#oo#.......",
    ".....####.......",
]

# The message boxes' icons: a stop sign for a box without buttons, an exclamation mark for
# one with OK, a question mark for one that asks.
STOP = [
    "................................",
    "..........############..........",
    ".........##############.........",
    "........##rrrrrrrrrrrr##........",
    ".......##rrrrrrrrrrrrrr##.......",
    "......##rrrrrrrrrrrrrrrr##......",
    ".....##rrrrrrrrrrrrrrrrrr##.....",
    "....##rrrrrrrrrrrrrrrrrrrr##....",
    "...##rrrrrrrrrrrrrrrrrrrrrr##...",
    "..##rrrrrrrrrrrrrrrrrrrrrrrr##..",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrroooooooooooooooooooorrr##.",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    ".##rrrrrrrrrrrrrrrrrrrrrrrrrr##.",
    "..##rrrrrrrrrrrrrrrrrrrrrrrr##..",
    "...##rrrrrrrrrrrrrrrrrrrrrr##...",
    "....##rrrrrrrrrrrrrrrrrrrr##....",
    ".....##rrrrrrrrrrrrrrrrrr##.....",
    "......##rrrrrrrrrrrrrrrr##......",
    ".......##rrrrrrrrrrrrrr##.......",
    "........##rrrrrrrrrrrr##........",
    ".........##############.........",
    "..........############..........",
    "................................",
]

BANG = [
    "................................",
    "................................",
    "...............##...............",
    "..............####..............",
    "..............####..............",
    ".............######.............",
    ".............######.............",
    "............###ss###............",
    "............##ssss##............",
    "...........###ssss###...........",
    "...........##ssssss##...........",
    "..........###ssssss###..........",
    "..........##ss####ss##..........",
    ".........###ss####ss###.........",
    ".........##sss####sss##.........",
    "........###sss####sss###........",
    "........##ssss####ssss##........",
    ".......###ssss####ssss###.......",
    ".......##sssss####sssss##.......",
    "......###sssss####sssss###......",
    "......##ssssss####ssssss##......",
    ".....###ssssss####ssssss###.....",
    ".....##ssssssssssssssssss##.....",
    "....###ssssssssssssssssss###....",
    "....##ssssssss####ssssssss##....",
    "...###ssssssss####ssssssss###...",
    "...##sssssssss####sssssssss##...",
    "..###ssssssssssssssssssssss###..",
    "..############################..",
    ".##############################.",
    "................................",
    "................................",
]

QUESTION = [
    "................................",
    "............########............",
    ".........####bbbbbb####.........",
    "........##bbbbbbbbbbbb##........",
    "......##bbbbbbbbbbbbbbbb##......",
    ".....##bbbbbbbbbbbbbbbbbb##.....",
    "....##bbbbbbbbbbbbbbbbbbbb##....",
    "....#bbbbbbbbbbbbbbbbbbbbbb#....",
    "...#bbbbbbbbboooooobbbbbbbbb#...",
    "..##bbbbbbbboooooooobbbbbbbb##..",
    "..#bbbbbbbbooobbbbooobbbbbbbb#..",
    "..#bbbbbbbboobbbbbboobbbbbbbb#..",
    ".##bbbbbbbbbbbbbbbboobbbbbbbb##.",
    ".#bbbbbbbbbbbbbbbbooobbbbbbbbb#.",
    ".#bbbbbbbbbbbbbbbooobbbbbbbbbb#.",
    ".#bbbbbbbbbbbbbbooobbbbbbbbbbb#.",
    ".#bbbbbbbbbbbbbooobbbbbbbbbbbb#.",
    ".#bbbbbbbbbbbbboobbbbbbbbbbbbb#.",
    ".#bbbbbbbbbbbbboobbbbbbbbbbbbb#.",
    ".##bbbbbbbbbbbbbbbbbbbbbbbbbb##.",
    "..#bbbbbbbbbbbboobbbbbbbbbbbb#..",
    "..#bbbbbbbbbbbboobbbbbbbbbbbb#..",
    "..##bbbbbbbbbbbbbbbbbbbbbbbb##..",
    "...#bbbbbbbbbbbbbbbbbbbbbbbb#...",
    "....#bbbbbbbbbbbbbbbbbbbbbb#....",
    "....##bbbbbbbbbbbbbbbbbbbb##....",
    ".....##bbbbbbbbbbbbbbbbbb##.....",
    "......##bbbbbbbbbbbbbbbb##......",
    "........##bbbbbbbbbbbb##........",
    ".........####bbbbbb####.........",
    "............########............",
    "................................",
]


# The frame procedure's shapes over a caption (move) and over the corner cell (resize).
MOVE_SHAPE = [
    "......####......",
    ".....##oo##.....",
    "....##oooo##....",
    "....#oooooo#....",
    "..#####oo#####..",
    ".##o#.#oo#.#o##.",
    "##oo###oo###oo##",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "##oo###oo###oo##",
    ".##o#.#oo#.#o##.",
    "..#####oo#####..",
    "....#oooooo#....",
    "....##oooo##....",
    ".....##oo##.....",
    "......####......",
]

RESIZE_SHAPE = [
    "########........",
    "#oooooo#........",
    "#ooooo##........",
    "#oooo##.........",
    "#ooooo##........",
    "#oo#ooo##.......",
    "#o###ooo##......",
    "###.##ooo##.....",
    ".....##ooo##.###",
    "......##ooo###o#",
    ".......##ooo#oo#",
    "........##ooooo#",
    ".........##oooo#",
    "........##ooooo#",
    "........#oooooo#",
    "........########",
]
def canvas():
    return [["."] * SIZE for _ in range(SIZE)]


def box(c, x1, y1, x2, y2, fill, edge="#"):
    """A rectangle from (x1, y1) to (x2, y2) inclusive, its edge in edge."""
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            c[y][x] = edge if edge and (x in (x1, x2) or y in (y1, y2)) else fill


def rows(c):
    return ["".join(r) for r in c]


def folder_picture():
    c = canvas()
    box(c, 2, 6, 13, 10, "s")  # the tab
    box(c, 2, 9, 29, 27, "s")
    box(c, 3, 12, 28, 12, "y", None)  # the fold
    return rows(c)


def program_picture():
    c = canvas()
    box(c, 2, 4, 29, 27, "g")
    box(c, 3, 5, 28, 9, "b", None)  # the caption bar
    box(c, 5, 12, 26, 25, "o")
    for y in (14, 17, 20, 23):
        box(c, 7, y, 20 if y % 2 else 24, y, "d", None)
    return rows(c)


def drive_body(c, fill, light):
    """A drive seen from the front: its case, a slot and a lamp."""
    box(c, 1, 10, 30, 24, fill)
    box(c, 4, 15, 23, 16, "#", None)
    box(c, 26, 20, 27, 21, light, None)


def floppy_picture():
    c = canvas()
    box(c, 4, 3, 27, 28, "n")
    box(c, 10, 4, 21, 11, "g")  # the shutter
    box(c, 17, 5, 19, 10, "n", None)
    box(c, 8, 16, 23, 27, "o")  # the label
    for y in (19, 22, 25):
        box(c, 10, y, 21, y, "d", None)
    return rows(c)


def hard_disk_picture():
    c = canvas()
    drive_body(c, "g", "G")
    return rows(c)


def scsi_picture():
    c = canvas()
    drive_body(c, "g", "G")
    box(c, 1, 25, 30, 28, "c")  # the bus cable below
    return rows(c)


def ram_picture():
    c = canvas()
    box(c, 1, 10, 30, 22, "G")
    for x in (4, 12, 20):
        box(c, x, 12, x + 6, 18, "#", None)
    for x in range(3, 29, 3):
        box(c, x, 23, x + 1, 25, "s", None)  # the contacts
    return rows(c)


def subst_picture():
    c = canvas()
    drive_body(c, "g", "G")
    box(c, 14, 1, 20, 3, "s")  # a folder standing on the drive
    box(c, 14, 3, 29, 11, "s")
    return rows(c)


def network_picture():
    c = canvas()
    drive_body(c, "g", "G")
    box(c, 15, 25, 16, 28, "c", None)  # the line to the network
    box(c, 4, 28, 27, 29, "c", None)
    return rows(c)


def sack(c, x, top, bottom, width):
    """A sack tied at its neck: the neck at top, the body widening to width below it."""
    box(c, x - 2, top, x + 1, top + 2, "d")  # the tied neck
    height = bottom - top - 3
    for i in range(height + 1):
        half = max(2, min(width // 2, 2 + (width // 2) * (i + 1) * 3 // (2 * (height + 1))))
        y = top + 3 + i
        for px in range(x - half, x + half):
            edge = px in (x - half, x + half - 1) or i == height
            c[y][px] = "#" if edge else "y"


def scraps(c, points):
    for n, (x, y) in enumerate(points):
        box(c, x, y, x + 1, y + 1, "rcoG"[n % 4], None)


def dust_full_picture():
    c = canvas()
    sack(c, 16, 3, 29, 26)
    return rows(c)


def dust_empty_picture():
    c = canvas()
    sack(c, 16, 18, 29, 22)  # slack and low
    return rows(c)


# The emptying: the sack shaken, its contents falling out and away.
def dust_frame(n):
    c = canvas()
    if n == 2:
        sack(c, 14, 2, 28, 26)
    elif n == 3:
        sack(c, 18, 2, 24, 22)
        scraps(c, [(8, 26), (14, 27), (22, 28)])
    elif n == 4:
        sack(c, 16, 2, 20, 18)
        scraps(c, [(4, 24), (10, 28), (16, 25), (22, 29), (27, 26)])
    elif n == 5:
        sack(c, 16, 2, 16, 14)
        scraps(c, [(2, 29), (7, 27), (12, 29), (18, 28), (23, 29), (28, 27)])
    else:
        sack(c, 16, 10, 22, 18)
        scraps(c, [(1, 30), (29, 30)])
    return rows(c)


# The screen saver's logo: one letter a file, in a 5 x 7 font of our own. The shell lays them
# out as "VELMOR SHELL" over "VER 2.00"; where a file stands in its place decides where the
# letter sits in the file.
FONT = {
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    ".": [".....", ".....", ".....", ".....", ".....", ".....", "..#.."],
}


def letter(ch, scale, left, top, ink, shadow=None):
    """The letter ch of FONT, each dot scale pixels square, from (left, top); a shadow two
    pixels to the right and below."""
    c = canvas()

    def paint(dx, dy, colour):
        for y, line in enumerate(FONT[ch]):
            for x, dot in enumerate(line):
                if dot == "#":
                    box(c, left + dx + x * scale, top + dy + y * scale,
                        left + dx + x * scale + scale - 1, top + dy + y * scale + scale - 1, colour, None)

    if shadow:
        paint(2, 2, shadow)
    paint(0, 0, ink)
    return rows(c)


# The name in large cyan letters, then "SHELL" in small yellow ones on the same base line,
# and the version below in white.
def name(ch, left):
    return letter(ch, 4, left, 0, "c", "n")


def shell(ch, left):
    return letter(ch, 2, left, 14, "s")


def version(ch, left):
    return letter(ch, 2, left, 9, "o")


LOGO = [
    name("V", 2), name("E", 2), name("L", 2), name("M", 2), name("O", 2), name("R", 10),
    shell("S", 16), shell("H", 8), shell("E", 0), shell("L", 0),
    version("V", 8), version("E", 8), version("R", 8), version("2", 8), version(".", 2), version("0", 8),
]


# The pictures of each directory below dist/NAVORA.
PICTURES = {
    "ICONS": {
        "WAIT01.ICO": WAIT01,
        "WAIT02.ICO": WAIT02,
        "STOP.ICO": STOP,
        "B.ICO": BANG,
        "Q.ICO": QUESTION,
        "FOLDER.ICO": folder_picture(),
        "APL.ICO": program_picture(),
        "FDD.ICO": floppy_picture(),
        "HDD.ICO": hard_disk_picture(),
        "SCSI.ICO": scsi_picture(),
        "RAM.ICO": ram_picture(),
        "SUBST.ICO": subst_picture(),
        "NET.ICO": network_picture(),
        "DUST03.ICO": dust_empty_picture(),
        "DUST11.ICO": dust_full_picture(),
        **{f"DUST1{n}.ICO": dust_frame(n) for n in range(2, 7)},
    },
    "SCRSAVE": {f"LOGO{n + 1:02}.ICO": picture for n, picture in enumerate(LOGO)},
    "CURSORS": {
        "ARROW.ICO": ARROW,
        "MOVE.ICO": MOVE_SHAPE,
        "RESIZE.ICO": RESIZE_SHAPE,
    },
}


def icon_file(drawing):
    pixels = [[0] * SIZE for _ in range(SIZE)]
    clear = [[True] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(drawing):
        for x, ch in enumerate(row):
            if ch != ".":
                pixels[y][x] = INK[ch]
                clear[y][x] = False
    pixel_bytes = b""
    mask_bytes = b""
    for y in reversed(range(SIZE)):
        pixel_bytes += bytes(pixels[y][x] << 4 | pixels[y][x + 1] for x in range(0, SIZE, 2))
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | clear[y][x]
        mask_bytes += bits.to_bytes(4, "big")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(pixel_bytes) + len(mask_bytes), 0, 0, 0, 0)
    image += palette + pixel_bytes + mask_bytes
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


def main():
    navora = pathlib.Path(__file__).resolve().parent.parent / "dist" / "NAVORA"
    for directory, drawings in PICTURES.items():
        (navora / directory).mkdir(parents=True, exist_ok=True)
        for name, drawing in drawings.items():
            (navora / directory / name).write_bytes(icon_file(drawing))


if __name__ == "__main__":
    main()
