#!/usr/bin/env python3
"""Draws the game's icon: a stack of three cubes, seen from the corner as the game's camera sees them,
on a rounded square shaded from the first palette's background to its gradient colour.

    python3 tools/icon/make_icon.py [OUTPUT_PNG]

OUTPUT_PNG defaults to app/install/vantage.png in this script's repository. The picture is 256 x 256
RGBA and comes out the same byte for byte on every run (plain Python: zlib and struct).
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256
# The first palette (assets/palettes/P0.asset.json): background and gradient, and the sand colour of
# the game's camera background for the cubes' lit faces.
BACKGROUND = (0.1216, 0.2314, 0.302)
GRADIENT = (0.1804, 0.4353, 0.4667)
SAND = (0xF4 / 255, 0xE9 / 255, 0xD8 / 255)
FACES = {"top": 1.0, "left": 0.78, "right": 0.6}


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def inside_rounded_square(x, y, margin, radius):
    lo, hi = margin + radius, SIZE - margin - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def cube_faces(cx, cy, s):
    """The three visible faces of an isometric cube whose top vertex sits at (cx, cy - s)."""
    h = s * math.sin(math.radians(30))
    w = s * math.cos(math.radians(30))
    top = [(cx, cy - s), (cx + w, cy - s + h), (cx, cy - s + 2 * h), (cx - w, cy - s + h)]
    left = [(cx - w, cy - s + h), (cx, cy - s + 2 * h), (cx, cy + 2 * h), (cx - w, cy + h)]
    right = [(cx, cy - s + 2 * h), (cx + w, cy - s + h), (cx + w, cy + h), (cx, cy + 2 * h)]
    return [("top", top), ("left", left), ("right", right)]


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def draw():
    s = 44
    w = s * math.cos(math.radians(30))
    # Back to front: the painter's order keeps the nearer faces on top.
    cubes = [(128, 82), (128 - w, 82 + 1.5 * s), (128 + w, 82 + 1.5 * s)]
    polygons = []
    for cx, cy in cubes:
        for face, pts in cube_faces(cx, cy, s):
            polygons.append((mix(BACKGROUND, SAND, FACES[face]), pts))
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter type: none
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            if not inside_rounded_square(px, py, 8, 40):
                row += bytes((0, 0, 0, 0))
                continue
            colour = mix(BACKGROUND, GRADIENT, py / SIZE)
            for c, pts in polygons:
                if inside_polygon(px, py, pts):
                    colour = c
            row += bytes(round(v * 255) for v in colour) + b"\xff"
        rows.append(bytes(row))
    return b"".join(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "install", "vantage.png")
    with open(out, "wb") as f:
        f.write(png(draw()))


if __name__ == "__main__":
    main()
