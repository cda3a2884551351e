#!/usr/bin/env python3
"""Writes the menu's walking worker: its atlas (Characters/Npc/npc.png, 256 x 128) with the
standard library, drawn smooth (4 x 4 samples a pixel) in the style of the 3D worker: a round
face with brown hair, eyes, brows, blush and a smile; a green and white striped shirt with a
blue collar and a pocket; arms with a short striped sleeve; navy trousers with brown shoes.
The regions (pixels, y from the bottom, as the skeleton reads them) are REGIONS; a limb's
region has its far end (hand, shoe) at the top of the picture, along its bone.
Run from the repository root."""
import math
import os

import png_writer

OUT = "content/Assets/AssetsPackage/Characters/Npc/npc.png"
W, H = 256, 128
SAMPLES = 4
# name: (x, y from the top, width, height) in the picture.
BOXES = {"head": (0, 0, 128, 128), "torso": (128, 16, 68, 96), "arm": (196, 24, 24, 80), "leg": (220, 14, 28, 100)}
REGIONS = {k: [x, H - y - h, w, h] for k, (x, y, w, h) in BOXES.items()}

SKIN = (244, 204, 170)
SKIN_DARK = (222, 172, 138)
HAIR = (112, 70, 42)
HAIR_LIGHT = (150, 98, 60)
OUTLINE = (70, 46, 36)
GREEN = (64, 184, 104)
WHITE = (240, 238, 222)  # a warm white, apart from the UI's white text
BLUE = (52, 112, 220)
NAVY = (56, 70, 130)
SHOE = (104, 62, 40)


def png(path, w, h, pixels):
    png_writer.write(path, png_writer.png_bytes(w, h, pixels))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rounded(x, y, x0, y0, x1, y1, r):
    dx = max(x0 + r - x, 0, x - (x1 - r))
    dy = max(y0 + r - y, 0, y - (y1 - r))
    return x0 <= x <= x1 and y0 <= y <= y1 and dx * dx + dy * dy <= r * r


# Each painter gives the colour at (x, y) within its box (pixels from its top left), or None.
def head(x, y):
    face = ellipse(x, y, 64, 70, 43, 42)
    ears = ellipse(x, y, 21, 74, 9, 11) or ellipse(x, y, 107, 74, 9, 11)
    cap = ellipse(x, y, 64, 58, 48, 42) and y < 48 + 5 * math.sin(x / 7.0) + (10 if abs(x - 64) > 36 else 0)
    inside = face or ears or cap
    rim = not inside and (ellipse(x, y, 64, 70, 46, 45) or ellipse(x, y, 64, 58, 51, 45) and y < 62
                          or ellipse(x, y, 21, 74, 12, 14) or ellipse(x, y, 107, 74, 12, 14))
    if rim:
        return OUTLINE
    if not inside:
        return None
    if cap:
        return HAIR_LIGHT if ellipse(x, y, 50, 30, 16, 7) else HAIR
    if ears and not face:
        return SKIN_DARK
    for ex in (47, 81):
        if ellipse(x, y, ex, 74, 8, 9.5):
            if ellipse(x, y, ex - 2.5, 70.5, 2.2, 2.2):
                return WHITE
            if ellipse(x, y, ex + 0.5, 75, 5.5, 6.5):
                return (52, 40, 40)
            return WHITE
        # brows
        if abs(y - (60 + 0.03 * (x - ex) ** 2)) < 1.8 and abs(x - ex) < 9:
            return HAIR
    r = math.hypot(x - 64, y - 84)
    if 11 < r < 14.5 and y > 87:
        return (178, 70, 70)
    if ellipse(x, y, 34, 92, 8, 5) or ellipse(x, y, 94, 92, 8, 5):
        return (244, 160, 150)
    k = 1.0 - 0.12 * max(0.0, (y - 70) / 42) - 0.06 * max(0.0, (x - 64) / 43)
    return shade(SKIN, k)


def torso(x, y):
    body = rounded(x, y, 4, 8, 64, 94, 16) or rounded(x, y, 4, 40, 64, 94, 6)
    if not body:
        return OUTLINE if rounded(x, y, 2, 6, 66, 96, 18) else None
    if ellipse(x, y, 34, 8, 17, 11):
        return shade(BLUE, 1.1) if ellipse(x, y, 34, 6, 11, 6) else BLUE
    if rounded(x, y, 12, 30, 28, 46, 3):
        return WHITE if rounded(x, y, 14, 32, 26, 44, 2) else shade(GREEN, 0.8)
    base = GREEN if int((y - 4) / 10) % 2 == 0 else WHITE
    k = 1.0 - 0.25 * (abs(x - 34) / 30) ** 2
    return shade(base, k)


def arm(x, y):
    # The hand at the top, the shoulder at the bottom.
    if not rounded(x, y, 3, 2, 21, 79, 9):
        return OUTLINE if rounded(x, y, 1, 0, 23, 80, 11) else None
    k = 1.0 - 0.25 * (abs(x - 12) / 9) ** 2
    if y > 54:
        return shade(GREEN if int((y - 54) / 8) % 2 == 0 else WHITE, k)
    if y < 20:
        return shade(SKIN, k * 0.97)
    return shade(SKIN, k)


def leg(x, y):
    # The shoe at the top, the hip at the bottom.
    shoe = rounded(x, y, 1, 2, 27, 22, 9)
    trouser = rounded(x, y, 4, 14, 24, 100, 4)
    if not (shoe or trouser):
        return OUTLINE if rounded(x, y, 0, 0, 28, 24, 10) or rounded(x, y, 2, 12, 26, 100, 5) else None
    k = 1.0 - 0.25 * (abs(x - 14) / 12) ** 2
    if shoe and y < 20:
        return shade(HAIR_LIGHT, 1.1) if ellipse(x, y, 10, 8, 5, 3) else shade(SHOE, k)
    return shade(NAVY, k)


PAINTERS = {"head": head, "torso": torso, "arm": arm, "leg": leg}


def main():
    # Transparent texels carry the outline's colour, so filtering never tints an edge.
    pixels = bytearray(bytes(OUTLINE) + b"\0") * (W * H)
    for name, (bx, by, bw, bh) in BOXES.items():
        paint = PAINTERS[name]
        for py in range(bh):
            for px in range(bw):
                r = g = b = n = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        c = paint(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                        if c:
                            r, g, b, n = r + c[0], g + c[1], b + c[2], n + 1
                if n:
                    i = ((by + py) * W + bx + px) * 4
                    pixels[i:i + 4] = bytes((r // n, g // n, b // n, 255 * n // SAMPLES ** 2))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    png(OUT, W, H, pixels)
    print("wrote " + OUT + "; regions " + str(REGIONS))


if __name__ == "__main__":
    main()
