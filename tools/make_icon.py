#!/usr/bin/env python3
"""Draws the launcher icon at the usual sizes: a runner in mid-leap over a roof edge in the
route's orange-yellow, on a rounded night-blue tile. Every size is drawn from the same shapes
(no scaling of a bitmap), each edge smoothed by its distance to the pixel's centre.
Pure Python, no libraries; the build runs it:
    tools/make_icon.py OUT_DIR            writes OUT_DIR/<N>x<N>/apps/freerun.png at the usual sizes
    tools/make_icon.py OUT_DIR N [N ...]  the same at the sizes given (the web page's icons)
"""
import math
import os
import struct
import sys
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

TILE_TOP, TILE_BOTTOM = (43, 58, 92), (16, 22, 38)
EDGE = (242, 168, 29)  # the colour of everything the player can climb
RUNNER = (245, 242, 235)

# The runner as strokes (x right, y down, in a 0..1 box): each a polyline and its half width.
LIMBS = [
    ([(0.585, 0.31), (0.475, 0.51)], 0.06),                 # torso
    ([(0.575, 0.34), (0.70, 0.385), (0.80, 0.30)], 0.037),  # front arm
    ([(0.565, 0.34), (0.44, 0.39), (0.35, 0.33)], 0.037),   # back arm
    ([(0.475, 0.51), (0.62, 0.545), (0.655, 0.67)], 0.045), # front leg
    ([(0.475, 0.51), (0.37, 0.61), (0.23, 0.585)], 0.045),  # back leg
]
HEAD = ((0.635, 0.205), 0.072)
LEDGE = (0.10, 0.74, 0.90, 0.80)  # the roof edge: left, top, right, bottom
TILE_MARGIN, TILE_CORNER = 0.04, 0.19


def segment_distance(px, py, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def box_distance(px, py, left, top, right, bottom, corner=0.0):
    """Signed distance to a box with rounded corners (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = abs(px - cx) - (right - left) / 2 + corner
    qy = abs(py - cy) - (bottom - top) / 2 + corner
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - corner


def runner_distance(px, py):
    (hx, hy), hr = HEAD
    d = math.hypot(px - hx, py - hy) - hr
    for points, half_width in LIMBS:
        for a, b in zip(points, points[1:]):
            d = min(d, segment_distance(px, py, a, b) - half_width)
    return d


def cover(distance, size):
    """How much of a pixel a shape covers, from the signed distance of its centre."""
    return max(0.0, min(1.0, 0.5 - distance * size))


def mix(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def draw(size):
    m = TILE_MARGIN
    rows = []
    for y in range(size):
        row = bytearray()
        py = (y + 0.5) / size
        sky = mix(TILE_TOP, TILE_BOTTOM, py)
        for x in range(size):
            px = (x + 0.5) / size
            alpha = cover(box_distance(px, py, m, m, 1 - m, 1 - m, TILE_CORNER), size)
            colour = mix(sky, EDGE, cover(box_distance(px, py, *LEDGE), size))
            colour = mix(colour, RUNNER, cover(runner_distance(px, py), size))
            row += bytes(round(c) for c in colour) + bytes([round(255 * alpha)])
        rows.append(bytes(row))
    return rows


def write_png(path, rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(b"\x00" + row for row in rows), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
                + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2 or not all(arg.isdigit() and int(arg) > 0 for arg in sys.argv[2:]):
        sys.exit("usage: make_icon.py OUT_DIR [SIZE ...]")
    for size in [int(arg) for arg in sys.argv[2:]] or SIZES:
        folder = os.path.join(sys.argv[1], f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "freerun.png"), draw(size), size)


if __name__ == "__main__":
    main()
