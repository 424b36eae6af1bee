#!/usr/bin/env python3
"""Draws the Movella icon: a shape gliding in under a fade, in the 16 standard
colours, as a 32 x 32 image with a 16 x 16 one beside it.

    python3 ui/make_icon.py ui/movella.ico
"""
import struct
import sys

# The 16 standard colours, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, SILVER, BLUE, AQUA, YELLOW, WHITE = 0, 4, 8, 7, 12, 14, 11, 15
CLEAR = None


def picture32():
    """Rows top to bottom; None is transparent."""
    px = [[CLEAR] * 32 for _ in range(32)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # Three fading copies of the shape trailing to the left: the motion.
    box(2, 12, 7, 23, SILVER)
    box(7, 10, 12, 25, GREY)
    box(12, 8, 17, 27, NAVY)
    # The shape itself, a framed square with a highlight.
    box(15, 6, 29, 29, BLACK)
    box(16, 7, 28, 28, BLUE)
    box(17, 8, 27, 9, AQUA)
    box(17, 8, 18, 27, AQUA)
    # A bright "M" on the shape.
    for y in range(12, 25):
        px[y][19] = px[y][20] = WHITE
        px[y][25] = px[y][26] = WHITE
    for k in range(6):
        px[12 + k][21 + k // 2] = WHITE
        px[12 + k][24 - k // 2] = WHITE
    # A spark where it lands.
    for x, y in [(29, 3), (30, 4), (28, 4), (29, 5), (29, 4)]:
        px[y][x] = YELLOW
    return px


def half(px):
    """Every other pixel, favouring any opaque one of each 2 x 2 block."""
    out = []
    for y in range(0, len(px), 2):
        row = []
        for x in range(0, len(px[0]), 2):
            block = [px[y][x + 1], px[y + 1][x + 1], px[y][x], px[y + 1][x]]
            opaque = [c for c in block if c is not CLEAR]
            row.append(opaque[0] if opaque else CLEAR)
        out.append(row)
    return out


def image(px):
    size = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colour_row = (size * 4 + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    colour = b""
    mask = b""
    for row in reversed(px):  # bottom-up
        nibbles = [0 if c is CLEAR else c for c in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        colour += line.ljust(colour_row, b"\0")
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is CLEAR else 0)
        mask += bits.to_bytes(size // 8, "big").ljust(mask_row, b"\0")
    return header + palette + colour + mask


def icon(pictures):
    images = [image(px) for px in pictures]
    offset = 6 + 16 * len(images)
    data = struct.pack("<HHH", 0, 1, len(images))
    for px, img in zip(pictures, images):
        size = len(px)
        data += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    return data + b"".join(images)


if __name__ == "__main__":
    large = picture32()
    with open(sys.argv[1] if len(sys.argv) > 1 else "movella.ico", "wb") as out:
        out.write(icon([large, half(large)]))
