#!/usr/bin/env python3
"""Draws the intro's built-in graffiti (assets/textures/graffiti_default.png): the word FREERUN
in rounded, slanted capsule strokes with a hot gradient, a dark outline, an offset shadow, drips
and spray dots, on a transparent background (the wall shows through). Pure Python, no libraries:
run it from the repository root to redraw the picture."""
import math
import random
import struct
import zlib

W, H = 1024, 384
random.seed(7)

# Letters as stroke lists in a 0..1 box (x right, y down), drawn as capsules.
LETTERS = {
    "F": [((0.1, 0.05), (0.1, 0.95)), ((0.1, 0.05), (0.85, 0.05)), ((0.1, 0.48), (0.68, 0.48))],
    "R": [((0.1, 0.05), (0.1, 0.95)), ((0.1, 0.05), (0.62, 0.05)), ((0.62, 0.05), (0.85, 0.27)),
          ((0.85, 0.27), (0.62, 0.5)), ((0.62, 0.5), (0.1, 0.5)), ((0.45, 0.5), (0.88, 0.95))],
    "E": [((0.1, 0.05), (0.1, 0.95)), ((0.1, 0.05), (0.85, 0.05)), ((0.1, 0.5), (0.7, 0.5)),
          ((0.1, 0.95), (0.85, 0.95))],
    "U": [((0.12, 0.05), (0.12, 0.7)), ((0.12, 0.7), (0.4, 0.95)), ((0.4, 0.95), (0.6, 0.95)),
          ((0.6, 0.95), (0.88, 0.7)), ((0.88, 0.7), (0.88, 0.05))],
    "N": [((0.1, 0.95), (0.1, 0.05)), ((0.1, 0.05), (0.88, 0.95)), ((0.88, 0.95), (0.88, 0.05))],
}

WORD = "FREERUN"
LEFT, TOP, LETTER_W, LETTER_H, GAP = 46, 70, 116, 210, 17
SLANT = 0.22  # x shift per pixel of height above the baseline
RADIUS, OUTLINE = 17.0, 9.0
SHADOW = (12, 10)


def segments():
    out = []
    for i, ch in enumerate(WORD):
        x0 = LEFT + i * (LETTER_W + GAP)
        for (ax, ay), (bx, by) in LETTERS[ch]:
            def place(px, py):
                y = TOP + py * LETTER_H
                return x0 + px * LETTER_W + (TOP + LETTER_H - y) * SLANT, y
            out.append((place(ax, ay), place(bx, by)))
    return out


def dist(px, py, seg):
    (ax, ay), (bx, by) = seg
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


SEGS = segments()
# Drips run down from the bottom of some strokes.
DRIPS = [(LEFT + i * (LETTER_W + GAP) + random.uniform(20, 90), TOP + LETTER_H - 4,
          random.uniform(25, 70), random.uniform(4, 7)) for i in range(len(WORD)) if i % 2 == 0]
DOTS = [(random.uniform(20, W - 20), random.uniform(15, H - 15), random.uniform(1.5, 5))
        for _ in range(90)]


def field(px, py):
    return min(dist(px, py, s) for s in SEGS)


def drip(px, py):
    best = 1e9
    for x, y, length, r in DRIPS:
        if y - 2 <= py <= y + length:
            w = r * (0.6 + 0.4 * (py - y) / length)
            best = min(best, abs(px - x) - w)
        best = min(best, math.hypot(px - x, py - (y + length)) - r * 1.3)
    return best


def colour(px, py):
    d = field(px, py) - RADIUS
    dr = drip(px, py)
    d = min(d, dr)
    ds = field(px - SHADOW[0], py - SHADOW[1]) - RADIUS
    if d < 0:
        # Fill: hot pink at the top to orange and yellow at the bottom, a white gleam near the top.
        t = max(0.0, min(1.0, (py - TOP) / (LETTER_H + 60)))
        top, mid, low = (255, 45, 150), (255, 120, 40), (255, 215, 60)
        a, b, u = (top, mid, t * 2) if t < 0.5 else (mid, low, t * 2 - 1)
        c = [int(a[k] + (b[k] - a[k]) * u) for k in range(3)]
        if -d > RADIUS * 0.45 and (py - TOP) % LETTER_H < 40 and dr > 0:
            c = [min(255, v + 70) for v in c]
        return c + [255]
    if d < OUTLINE:
        return [24, 16, 48, 255]
    if ds < OUTLINE:
        return [70, 30, 110, 255]
    for x, y, r in DOTS:
        if math.hypot(px - x, py - y) < r:
            return [255, 90 + int(x) % 120, 60, 230]
    return [0, 0, 0, 0]


def main():
    rows = []
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            row += bytes(colour(x + 0.5, y + 0.5))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open("assets/textures/graffiti_default.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
