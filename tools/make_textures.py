#!/usr/bin/env python3
"""Draws the city's surface textures into assets/textures/: small tileable pictures (every one
wraps at its edges) that the materials repeat over each face by a size in metres. Most are light
and nearly grey so the material's colour tints them; brick and the facade carry their own colours.
Pure Python, no libraries, a fixed seed: run it from the repository root to redraw them."""
import math
import random
import struct
import zlib

SIZE = 128


def write_png(path, pixels, w, h):
    rows = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Noise:
    """Value noise on a lattice that wraps every `period` cells, so the picture tiles."""

    def __init__(self, period, seed):
        rnd = random.Random(seed)
        self.period = period
        self.v = [rnd.random() for _ in range(period * period)]

    def at(self, x, y):
        p = self.period
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        def v(i, j):
            return self.v[(j % p) * p + (i % p)]
        a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx
        b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx
        return a + (b - a) * fy


def fbm(seed, octaves=4, base=4):
    layers = [Noise(base << i, seed + i) for i in range(octaves)]
    def f(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for i, n in enumerate(layers):
            s = (base << i) / SIZE
            total += n.at(x * s, y * s) * amp
            norm += amp
            amp *= 0.5
        return total / norm
    return f


def clamp(v):
    return max(0, min(255, int(round(v * 255))))


def picture(shade, size=SIZE):
    px = []
    for y in range(size):
        for x in range(size):
            r, g, b = shade(x, y)
            px += [clamp(r), clamp(g), clamp(b)]
    return px


def grey(v):
    return v, v, v


def concrete():
    mottle, pores = fbm(11, 5, 4), random.Random(12)
    holes = {(pores.randrange(SIZE), pores.randrange(SIZE)) for _ in range(220)}
    def shade(x, y):
        v = 0.8 + (mottle(x, y) - 0.5) * 0.22
        if (x, y) in holes:
            v -= 0.18
        if y % 64 == 0:  # the seam between two pours
            v -= 0.08
        return grey(v)
    return picture(shade)


def asphalt():
    grain, patches, rnd = fbm(21, 3, 16), fbm(22, 3, 2), random.Random(23)
    stones = [rnd.random() for _ in range(SIZE * SIZE)]
    def shade(x, y):
        s = stones[y * SIZE + x]
        v = 0.72 + (grain(x, y) - 0.5) * 0.2 + (patches(x, y) - 0.5) * 0.18
        v += 0.16 if s > 0.93 else (-0.12 if s < 0.06 else 0.0)
        return grey(v)
    return picture(shade)


def brick():
    # 16 courses of 8 pixels, bricks 32 pixels long, every other course shifted by half a brick.
    rnd, dirt = random.Random(31), fbm(32, 4, 4)
    tints = [(0.62 + rnd.uniform(-0.07, 0.07), 0.33 + rnd.uniform(-0.05, 0.04),
              0.25 + rnd.uniform(-0.04, 0.04)) for _ in range(64)]
    def shade(x, y):
        course = y // 8
        xs = (x + (16 if course % 2 else 0)) % SIZE
        if y % 8 == 7 or xs % 32 == 31:
            return grey(0.72 + (dirt(x, y) - 0.5) * 0.1)
        r, g, b = tints[(course * 4 + xs // 32) % 64]
        d = 0.9 + (dirt(x, y) - 0.5) * 0.3
        return r * d, g * d, b * d
    return picture(shade)


def plaster():
    soft, fine = fbm(41, 4, 4), Noise(64, 42)
    def shade(x, y):
        v = 0.9 + (soft(x, y) - 0.5) * 0.12 + (fine.at(x / 2, y / 2) - 0.5) * 0.06
        return grey(v)
    return picture(shade)


def metal():
    # Corrugated sheet: ribs across, brushed streaks along, a few rust-dark spots.
    streak, spots = Noise(128, 51), fbm(52, 3, 4)
    def shade(x, y):
        rib = 0.5 + 0.5 * math.cos(x / SIZE * 2 * math.pi * 8)
        v = 0.72 + rib * 0.18 + (streak.at(x / 8, y) - 0.5) * 0.08
        if spots(x, y) > 0.72:
            v -= 0.06
        return grey(v)
    return picture(shade)


def wood():
    # Four planks with wavy grain and a dark gap between them.
    grain, rnd = fbm(61, 3, 4), random.Random(62)
    plank_tone = [rnd.uniform(0.82, 0.98) for _ in range(4)]
    def shade(x, y):
        plank = y // 32
        if y % 32 in (0, 31):
            return grey(0.45)
        # Grain runs along the plank: stretched noise bends thin stripes a little.
        ring = math.sin((y * 0.35 + grain((x * 0.2) % SIZE, y) * 3 + plank * 3) * 2 * math.pi)
        v = plank_tone[plank] * (0.93 + 0.05 * ring)
        return v, v * 0.97, v * 0.92
    return picture(shade)


def pavement():
    # Slabs of 64 pixels with joints, each a little different.
    rnd, mottle = random.Random(71), fbm(72, 4, 4)
    tones = [rnd.uniform(0.82, 0.95) for _ in range(4)]
    def shade(x, y):
        if x % 64 in (0, 63) or y % 64 in (0, 63):
            return grey(0.55)
        return grey(tones[(y // 64) * 2 + x // 64] + (mottle(x, y) - 0.5) * 0.1)
    return picture(shade)


def window_facade(wall_shade, size):
    """One storey of a wall with one window: the wall, a sill and a frame, glass darker at the top
    with a sky reflection across it. Coordinates in 128ths of the picture, up the wall."""
    def shade(x, y):
        k = 128 / size
        wx, wy = x * k, (size - 1 - y) * k
        if 32 <= wx < 96 and 36 <= wy < 104:
            if wx < 35 or wx >= 93 or wy < 39 or wy >= 101 or 62 <= wx < 66:
                return grey(0.95)  # frame and mullion
            t = (wy - 39) / 62
            reflect = 0.5 + 0.5 * math.sin((wx * 0.7 - wy) * 0.08)
            return (0.12 + 0.1 * t + 0.08 * reflect, 0.16 + 0.12 * t + 0.08 * reflect,
                    0.22 + 0.16 * t + 0.08 * reflect)
        if 28 <= wx < 100 and 30 <= wy < 36:
            return grey(0.98)  # the sill
        r, g, b = wall_shade(x, y)
        if 30 <= wx < 98 and 26 <= wy < 30:
            return r * 0.7, g * 0.7, b * 0.7  # the sill's shadow
        if wy < 4:
            return r * 0.85, g * 0.85, b * 0.85  # the band between storeys
        return r, g, b
    return picture(shade, size)


def facade():
    wall = fbm(81, 4, 4)
    return window_facade(lambda x, y: grey(0.9 + (wall(x, y) - 0.5) * 0.1), SIZE)


def brick_facade():
    # Bricks at the same size as the brick texture's when one storey is three metres high.
    bricks = brick()
    def wall(x, y):
        i = ((y % SIZE) * SIZE + (x % SIZE)) * 3
        return bricks[i] / 255, bricks[i + 1] / 255, bricks[i + 2] / 255
    return window_facade(wall, 2 * SIZE)


def street_sign():
    """A blue direction sign: a white rim and a white arrow pointing along the street. Not tiled:
    the panel's faces show it once."""
    def shade(x, y):
        u, v = x / SIZE, y / SIZE
        if u < 0.06 or u > 0.94 or v < 0.06 or v > 0.94:
            return grey(0.95)  # the rim
        if u < 0.1 or u > 0.9 or v < 0.1 or v > 0.9:
            return 0.08, 0.22, 0.55  # the panel's darker edge inside the rim
        shaft = 0.22 <= u < 0.6 and 0.42 <= v < 0.58
        head = 0.6 <= u < 0.8 and abs(v - 0.5) < 0.26 * (0.8 - u) / 0.2
        if shaft or head:
            return grey(0.96)
        return 0.1, 0.3, 0.68
    return picture(shade)


def main():
    for name, make in [("concrete", concrete), ("asphalt", asphalt), ("brick", brick),
                       ("plaster", plaster), ("metal", metal), ("wood", wood),
                       ("pavement", pavement), ("facade", facade),
                       ("brick_facade", brick_facade), ("street_sign", street_sign)]:
        px = make()
        side = math.isqrt(len(px) // 3)
        write_png(f"assets/textures/{name}.png", px, side, side)


if __name__ == "__main__":
    main()
