#!/usr/bin/env python3
"""Draws the icons and mouse cursors of the distribution (dist/NAVORA/ICONS/*.ICO, in
ICONPATH, and dist/NAVORA/CURSORS/*.ICO, in CURSORPATH).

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
INK = {"#": 0, "o": 15, "s": 11, "r": 9, "b": 12}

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

# The pictures of each directory below dist/NAVORA.
PICTURES = {
    "ICONS": {
        "WAIT01.ICO": WAIT01,
        "WAIT02.ICO": WAIT02,
        "STOP.ICO": STOP,
        "B.ICO": BANG,
        "Q.ICO": QUESTION,
    },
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
