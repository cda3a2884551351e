#!/usr/bin/env python3
"""Writes the glass-film repair's textures (Repair/GlassFilm/*.png) with the standard library:
the outline frame, the protective sheet and its dissolve noise, three bubble looks and the
four edge patterns (alpha rising away from the edge). Run from the repository root."""
import math
import os
import random

import png_writer

OUT = "content/Assets/AssetsPackage/Repair/GlassFilm"


def png(name, w, h, pixel):
    png_writer.write(os.path.join(OUT, name), png_writer.pixels_png(w, h, pixel))


def clamp(v):
    return max(0, min(255, int(round(v))))


def frame(x, y, w=70, h=138, b=3):
    inside = b <= x < w - b and b <= y < h - b
    return (255, 255, 255, 0 if inside else 255)


def sheet(x, y):
    stripe = ((x + y) // 6) % 4 == 0
    return (255, 255, 255, 150 if stripe else 110)


rng = random.Random(19)
NOISE = [[rng.random() for _ in range(64)] for _ in range(64)]


def noise(x, y):
    # Smoothed value noise: each texel the mean of its neighbourhood.
    s = sum(NOISE[(y + j) % 64][(x + i) % 64] for i in range(-2, 3) for j in range(-2, 3)) / 25
    return (255, 255, 255, clamp((s - 0.3) / 0.4 * 255))


def bubble(kind):
    def px(x, y):
        cx, cy = (x - 31.5) / 31.5, (y - 31.5) / 31.5
        if kind == 1:
            cx *= 1.25  # an oval
        r = math.hypot(cx, cy)
        if kind == 2:  # a twin bubble
            r = min(math.hypot(cx + 0.35, cy + 0.25) * 1.5, math.hypot(cx - 0.3, cy - 0.3) * 1.9)
        if r > 1:
            return (255, 255, 255, 0)
        rim = max(0.0, (r - 0.7) / 0.3)
        shine = max(0.0, 1 - math.hypot(cx + 0.35, cy + 0.4) / 0.25)
        a = 70 + 170 * rim ** 2 + 185 * shine
        return (clamp(225 + 30 * shine), clamp(240 + 15 * shine), 255, clamp(a))

    return px


def edge(side, n=32):
    # PNG rows run top down; the alpha grows away from the edge, so the edge dissolves first.
    def px(x, y):
        t = {"top": y, "bottom": n - 1 - y, "left": x, "right": n - 1 - x}[side] / (n - 1)
        return (255, 255, 255, clamp(t * 255))

    return px


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png("outline.png", 70, 138, frame)
    png("sheet.png", 68, 136, sheet)
    png("sheet_noise.png", 64, 64, noise)
    for i, name in enumerate(("bubble_round.png", "bubble_oval.png", "bubble_twin.png")):
        png(name, 64, 64, bubble(i))
    for side in ("top", "bottom", "left", "right"):
        png("edge_" + side + ".png", 32, 32, edge(side))
