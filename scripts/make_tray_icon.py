#!/usr/bin/env python3
"""Draws the menu-bar icon (icons/tray.png): a 36x36 RGBA template image.

A solid rounded square 30 px across, centred, with the mark's glyph (two
straight strokes with round caps, on the mark's 24-unit grid) cut out of it.
Only the alpha channel carries the picture; the colour is black. Edges are
anti-aliased by sampling every pixel on a 8x8 grid.
"""
import struct
import sys
import zlib

SIZE = 36
SQUARE = 30.0                     # the rounded square, in pixels
ORIGIN = (SIZE - SQUARE) / 2      # its top-left corner
UNIT = SQUARE / 24.0              # one unit of the mark's 24x24 view box
RADIUS = 6.5 * UNIT
STROKE = 2.5 * UNIT
# The glyph, the page mark's path "M8 8h8L8 16" in view-box units: a stroke
# across the top and one back down to the left, meeting in a round join.
STROKES = [((8.0, 8.0), (16.0, 8.0)), ((16.0, 8.0), (8.0, 16.0))]
SAMPLES = 8


def in_rounded_square(x, y):
    lo, hi = ORIGIN, ORIGIN + SQUARE
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + RADIUS), hi - RADIUS)
    cy = min(max(y, lo + RADIUS), hi - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def near_stroke(x, y):
    for (ax, ay), (bx, by) in STROKES:
        ax, ay = ORIGIN + ax * UNIT, ORIGIN + ay * UNIT
        bx, by = ORIGIN + bx * UNIT, ORIGIN + by * UNIT
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        if (x - px) ** 2 + (y - py) ** 2 <= (STROKE / 2) ** 2:
            return True
    return False


def alpha(px, py):
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = px + (i + 0.5) / SAMPLES
            y = py + (j + 0.5) / SAMPLES
            if in_rounded_square(x, y) and not near_stroke(x, y):
                hits += 1
    return round(255 * hits / (SAMPLES * SAMPLES))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row += [0, 0, 0, alpha(x, y)]
        rows.append(row)
    with open(sys.argv[1], "wb") as out:
        out.write(png(rows))


if __name__ == "__main__":
    main()
