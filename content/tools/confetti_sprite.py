#!/usr/bin/env python3
"""Writes the payoff's confetti piece (Repair/Effects/confetti.png, 32 x 32) with the standard
library: a white paper strip with softly rounded ends, a little lighter along its middle, on
transparent. The particles tint it. Run from the repository root."""
import math
import os

import png_writer

OUT = "content/Assets/AssetsPackage/Repair/Effects/confetti.png"
SIZE = 32
HALF_W, HALF_H, ROUND = 13.0, 6.5, 3.0  # the strip's half sizes and its corners' radius


def png(path, w, h, pixel):
    png_writer.write(path, png_writer.pixels_png(w, h, pixel))


def pixel(x, y):
    dx = abs(x + 0.5 - SIZE / 2) - (HALF_W - ROUND)
    dy = abs(y + 0.5 - SIZE / 2) - (HALF_H - ROUND)
    # Distance outside the rounded rectangle (negative inside).
    d = math.hypot(max(dx, 0.0), max(dy, 0.0)) + min(max(dx, dy), 0.0) - ROUND
    alpha = max(0.0, min(1.0, 0.5 - d))
    if alpha <= 0:
        return (255, 255, 255, 0)  # white: filtering never darkens the edge
    shade = 225 + int(30 * (1 - abs(y + 0.5 - SIZE / 2) / HALF_H))
    shade = max(0, min(255, shade))
    return (shade, shade, shade, int(255 * alpha + 0.5))


if __name__ == "__main__":
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    png(OUT, SIZE, SIZE, pixel)
    print("wrote " + OUT)
