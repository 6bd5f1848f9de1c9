#!/usr/bin/env python3
"""Draws samples/sample.bmp: a 320x200 24-bit landscape at sunset (sky
gradient, sun with glow, hazy mountains, a lake with ripples and reflections,
textured grass and trees), made from gradients, shapes and value noise.

Standard library only and deterministic: running it again gives the same file.
Usage: make-sample.py [OUTPUT.bmp]
"""

import math
import random
import struct
import sys

WIDTH, HEIGHT = 320, 200
HORIZON = 120  # first row of the lake
SHORE = 150    # first row of the grass

rng = random.Random(64)
GRID = [[rng.random() for _ in range(65)] for _ in range(65)]


def noise(x, y):
    """Smooth value noise in 0..1 on a 64-cell lattice that wraps around."""
    xi, yi = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = GRID[yi % 64][xi % 64], GRID[yi % 64][(xi + 1) % 64]
    c, d = GRID[(yi + 1) % 64][xi % 64], GRID[(yi + 1) % 64][(xi + 1) % 64]
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fractal(x, y, octaves=4):
    total, scale, weight = 0.0, 1.0, 0.5
    for _ in range(octaves):
        total += weight * noise(x * scale, y * scale)
        scale, weight = scale * 2, weight / 2
    return total / (1 - 0.5 ** octaves)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


SUN = (230.0, 78.0, 14.0)  # centre x, y and radius


def sky(x, y):
    t = y / HORIZON
    color = mix((32, 48, 120), (120, 110, 170), t * 1.6)
    color = mix(color, (250, 160, 80), (t - 0.55) * 2.2)
    d = math.hypot(x - SUN[0], y - SUN[1])
    if d < SUN[2]:
        return mix((255, 240, 190), (255, 200, 110), d / SUN[2])
    color = mix(color, (255, 210, 120), 0.85 * math.exp(-(d - SUN[2]) / 22))
    cloud = fractal(x / 38 + 3, y / 9, 5) - 0.58  # thin streaks of cloud
    if cloud > 0 and y < 95:
        color = mix(color, (255, 170, 150), cloud * 3.5)
    return color


def ridge(x, far):
    """Height of a mountain ridge above the horizon at column x."""
    if far:
        return 42 + 16 * math.sin(x / 37) + 9 * math.sin(x / 13 + 1) + 14 * fractal(x / 20, 5)
    return 18 + 12 * math.sin(x / 23 + 2) + 8 * fractal(x / 9, 11)


def land_above_horizon(x, y):
    """Mountains, or None where the sky shows."""
    up = HORIZON - y
    if up < ridge(x, False):
        shade = fractal(x / 6, y / 6, 3)
        return mix((40, 60, 50), (70, 90, 70), shade)
    if up < ridge(x, True):
        shade = fractal(x / 10, y / 10, 3)
        haze = mix((90, 80, 130), (140, 120, 160), shade)
        return mix(haze, (230, 160, 120), (up / 60) * 0.3)
    return None


def scene_above_horizon(x, y):
    return land_above_horizon(x, y) or sky(x, y)


def lake(x, y):
    depth = y - HORIZON
    ripple = 3.0 * math.sin(y * 0.9 + x / 40) * (depth / (SHORE - HORIZON))
    ripple += 2.0 * (fractal(x / 12, y / 2, 3) - 0.5)
    mirror = max(0, min(HORIZON - 1, HORIZON - 1 - depth * 2))
    color = scene_above_horizon(min(WIDTH - 1, max(0, int(x + ripple))), mirror)
    color = mix(color, (20, 40, 70), 0.25 + depth / 60)
    if abs(x - SUN[0] - ripple * 2) < 10 - depth / 6 and (y + int(x / 7)) % 3 == 0:
        color = mix(color, (255, 220, 150), 0.7)  # glitter of the sun
    return color


TREES = [(22, 176, 26), (58, 186, 34), (104, 170, 20), (270, 182, 30), (300, 172, 22)]


def grass(x, y):
    depth = (y - SHORE) / (HEIGHT - SHORE)
    blades = fractal(x / 2.5, y / 7, 3)
    color = mix((70, 110, 40), (30, 60, 20), depth)
    color = mix(color, (150, 160, 60), (blades - 0.55) * 2)
    for tx, ty, size in TREES:
        dx, dy = x - tx, ty - y
        if 0 <= dy < size * 2.2 and abs(dx) < size * 0.5 * (1 - dy / (size * 2.2)):
            shade = fractal(x / 3, y / 3, 2)
            return mix((15, 45, 25), (40, 80, 35), shade + dx / size)
        if -12 < dy < 0 and abs(dx) < 2:
            return (70, 45, 25)  # trunk
    return color


def pixel(x, y):
    if y < HORIZON:
        color = scene_above_horizon(x, y)
    elif y < SHORE + 4 * (fractal(x / 15, 7) - 0.5):
        color = lake(x, y)
    else:
        color = grass(x, y)
    grain = (rng.random() - 0.5) * 10  # film grain
    return tuple(max(0, min(255, int(round(c + grain)))) for c in color)


def write_bmp(path):
    row_size = WIDTH * 3
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, row_size * HEIGHT,
                       2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    write_bmp(sys.argv[1] if len(sys.argv) > 1 else "sample.bmp")
