#!/usr/bin/env python3
"""Writes the payoff's spinning coin (Shared/Textures/coin_0.png ... coin_5.png, 64 x 64) with
the standard library: a gold disc seen turning about its upright axis, its width |cos| of the
turn, a darker rim and a lighter face. Run from the repository root."""
import math
import os

import png_writer

OUT = "content/Assets/AssetsPackage/Shared/Textures"
SIZE = 64
FRAMES = 6


def png(path, w, h, pixel):
    png_writer.write(path, png_writer.pixels_png(w, h, pixel))


def coin(frame):
    squeeze = max(0.12, abs(math.cos(math.pi * frame / FRAMES)))
    r = SIZE / 2 - 2

    def pixel(x, y):
        dx = (x + 0.5 - SIZE / 2) / (r * squeeze)
        dy = (y + 0.5 - SIZE / 2) / r
        d = math.hypot(dx, dy)
        if d > 1:
            return (0, 0, 0, 0)
        alpha = int(255 * min(1.0, (1 - d) * r * squeeze + 0.5))
        if d > 0.8:  # rim
            return (196, 128, 24, alpha)
        shine = 40 * max(0.0, 1 - math.hypot(dx + 0.3, dy + 0.35) * 1.6)
        return (int(min(255, 245 + shine)), int(min(255, 196 + shine)), int(60 + shine), alpha)

    return pixel


if __name__ == "__main__":
    for i in range(FRAMES):
        png(os.path.join(OUT, "coin_%d.png" % i), SIZE, SIZE, coin(i))
