#!/usr/bin/env python3
"""Draws the sample game's UI skin into content/Assets/AssetsPackage/UI/Skin:

  skin.png      the sliced shapes (button, panel, key, pill, progress track and fills) on
                one atlas, white so that an Image's colour tints them; a .sprite each with
                its nine-slice border
  icons.png     one flat icon per repair (and a generic one) on a second atlas, with
                Icons/<kind>.sprite for each
  logo.png      the title logo ("Vornix" with a phone and a wrench)
  backdrop.png  the loading screen's backdrop (stretched, so small)

Every shape is drawn four times larger and scaled down, so the edges are anti-aliased;
transparent texels take the colour of the shape nearest to them, so filtering never shows
a dark fringe. Run from the repository root: python3 content/tools/ui_skin.py
Needs python3-numpy, python3-pil and fonts-dejavu-core (scripts/setup)."""
import json
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

OUT = "content/Assets/AssetsPackage/UI/Skin"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
S = 4  # supersampling factor


# --- drawing helpers -------------------------------------------------------------------

def layer(w, h):
    """A premultiplied RGBA float layer (h, w, 4), 0..1."""
    return np.zeros((h, w, 4), np.float32)


def mask(w, h, draw):
    """Coverage 0..1 of what `draw(ImageDraw, s)` paints at S times the size."""
    big = Image.new("L", (w * S, h * S), 0)
    draw(ImageDraw.Draw(big), S)
    return np.asarray(big.resize((w, h), Image.LANCZOS), np.float32) / 255.0


def paint(dst, cov, rgb, alpha=1.0):
    """Paints colour `rgb` (0..255, or an (h, w, 3) array) over `dst` with coverage `cov`."""
    a = np.clip(cov, 0, 1)[..., None] * alpha
    col = np.asarray(rgb, np.float32) / 255.0
    dst[..., :3] = dst[..., :3] * (1 - a) + col * a
    dst[..., 3:] = dst[..., 3:] * (1 - a) + a


def blur(cov, radius):
    img = Image.fromarray(np.uint8(np.clip(cov, 0, 1) * 255))
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255.0


def vgrad(h, w, top, bottom, y0=0, y1=None):
    """An (h, w, 3) vertical gradient from `top` at row y0 to `bottom` at row y1."""
    y1 = h if y1 is None else y1
    t = np.clip((np.arange(h, dtype=np.float32) - y0) / max(1, y1 - y0), 0, 1)[:, None, None]
    g = np.asarray(top, np.float32) * (1 - t) + np.asarray(bottom, np.float32) * t
    return np.broadcast_to(g, (h, w, 3)).copy()


def rrect(x0, y0, x1, y1, r=26):
    return lambda d, s: d.rounded_rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], r * s, fill=255)


def ellipse(x0, y0, x1, y1):
    return lambda d, s: d.ellipse([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=255)


def poly(points):
    return lambda d, s: d.polygon([(x * s, y * s) for x, y in points], fill=255)


def line(points, width):
    def f(d, s):
        pts = [(x * s, y * s) for x, y in points]
        d.line(pts, fill=255, width=int(width * s), joint="curve")
        r = width * s / 2
        for x, y in (pts[0], pts[-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
    return f


def to_image(lay):
    """Un-premultiplies a layer into 8-bit RGBA; clear texels get the nearest shape's colour."""
    a = lay[..., 3:]
    rgb = np.where(a > 1e-4, lay[..., :3] / np.maximum(a, 1e-4), 0)
    premul = rgb * a
    # Bleed the colour outward: a blurred premultiplied colour divided by the blurred alpha.
    acc_c, acc_a = premul.copy(), a.copy()
    for radius in (2, 6, 16):
        c = np.stack([blur(premul[..., i], radius) for i in range(3)], -1)
        w = blur(a[..., 0], radius)[..., None]
        fill = (acc_a < 1e-3) & (w > 1e-3)
        acc_c = np.where(fill, c / np.maximum(w, 1e-4) * 1.0, acc_c)
        acc_a = np.where(fill, 1.0, acc_a)
    rgb = np.where(a > 1e-4, rgb, np.where(acc_a > 0, acc_c / np.maximum(acc_a, 1e-4), 1.0))
    out = np.concatenate([np.clip(rgb, 0, 1), np.clip(a, 0, 1)], -1)
    return Image.fromarray(np.uint8(np.round(out * 255)), "RGBA")


def save(img, name):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def sprite(name, texture, size, rect, border=(0, 0, 0, 0), ppu=100):
    """Writes a .sprite; `rect` is (x, y, w, h) from the top-left of the texture."""
    x, y, w, h = rect
    doc = {"texture": {"asset": "UI/Skin/" + texture}, "rect": [x, size[1] - y - h, w, h],
           "pivot": [0.5, 0.5], "pixelsPerUnit": ppu}
    if any(border):
        doc["border"] = list(border)
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


# --- the sliced shapes (white, tinted by the Image colour) ------------------------------

def drop_shadow(lay, shape, w, h, dy, radius, alpha):
    cov = blur(np.roll(mask(w, h, shape), dy, axis=0), radius)
    paint(lay, cov, (0, 0, 0), alpha)


def button_cell(w, h):
    """A raised button: a lighter face over a darker lip, a soft shadow, a top highlight."""
    lay = layer(w, h)
    m, r, lip = 6, 26, 8
    drop_shadow(lay, rrect(m, m, w - m, h - m + 2), w, h, 3, 3, 0.35)
    paint(lay, mask(w, h, rrect(m, m, w - m, h - m)), (150, 150, 158))  # the lip
    face = mask(w, h, rrect(m, m, w - m, h - m - lip))
    paint(lay, face, vgrad(h, w, (255, 255, 255), (214, 214, 222), m, h - m - lip))
    gloss = mask(w, h, rrect(m + 8, m + 4, w - m - 8, m + 22, 9)) * face
    paint(lay, gloss, (255, 255, 255), 0.35)
    ring = np.clip(face - mask(w, h, rrect(m + 2, m + 2, w - m - 2, h - m - lip - 2, r - 2)), 0, 1)
    paint(lay, ring, (255, 255, 255), 0.6)
    return lay


def panel_cell(w, h):
    """A dialog panel: white with a faint rim and a wide soft shadow."""
    lay = layer(w, h)
    m = 12
    drop_shadow(lay, rrect(m, m, w - m, h - m), w, h, 6, 6, 0.45)
    paint(lay, mask(w, h, rrect(m, m, w - m, h - m, 30)), (206, 210, 222))
    paint(lay, mask(w, h, rrect(m + 3, m + 3, w - m - 3, h - m - 3, 27)),
          vgrad(h, w, (255, 255, 255), (238, 240, 246), m, h - m))
    return lay


def pill_cell(w, h):
    """A flat pill (fully round ends) for bars and the hint line."""
    lay = layer(w, h)
    paint(lay, mask(w, h, rrect(1, 1, w - 1, h - 1, (h - 2) // 2)), (255, 255, 255))
    return lay


def key_cell(w, h):
    """A round key: a disc with a light rim and a soft top sheen."""
    lay = layer(w, h)
    m = 4
    drop_shadow(lay, ellipse(m, m, w - m, h - m), w, h, 3, 3, 0.4)
    paint(lay, mask(w, h, ellipse(m, m, w - m, h - m)), (255, 255, 255))
    inner = mask(w, h, ellipse(m + 5, m + 5, w - m - 5, h - m - 5))
    paint(lay, inner, vgrad(h, w, (235, 238, 248), (190, 196, 212), m, h - m))
    sheen = mask(w, h, ellipse(m + 18, m + 10, w - m - 18, h // 2)) * inner
    paint(lay, sheen, (255, 255, 255), 0.25)
    return lay


def bar_fill_cell(w, h):
    """The progress fill: a pill with a lighter upper half."""
    lay = layer(w, h)
    cov = mask(w, h, rrect(1, 1, w - 1, h - 1, (h - 2) // 2))
    paint(lay, cov, vgrad(h, w, (255, 255, 255), (205, 205, 205), 0, h))
    paint(lay, cov * mask(w, h, rrect(6, 3, w - 6, h // 2, 4)), (255, 255, 255), 0.4)
    return lay


def skin_atlas():
    size = (512, 256)
    atlas = layer(*size)
    cells = [
        # name, cell (x, y, w, h), shape, border (l, b, r, t), texels per 100 canvas units
        ("Button.sprite", (0, 0, 128, 128), button_cell, (40, 46, 40, 40), 100),
        ("Panel.sprite", (128, 0, 160, 160), panel_cell, (52, 52, 52, 52), 100),
        # The keypad's keys (180 units) are discs: the border spans half of them.
        ("Key.sprite", (288, 0, 128, 128), key_cell, (63, 63, 63, 63), 70),
        ("Pill.sprite", (0, 168, 64, 64), pill_cell, (31, 31, 31, 31), 100),
        # Progress bars (24 to 28 units high): the same pill with 12-unit round ends.
        ("Track.sprite", (0, 168, 64, 64), pill_cell, (31, 31, 31, 31), 260),
        ("BarFill.sprite", (72, 168, 64, 32), bar_fill_cell, (15, 15, 15, 15), 125),
        # A filled (not sliced) bar's fill: drawn at the size it shows, so its ends stay round.
        ("Bar.sprite", (0, 236, 440, 20), bar_fill_cell, (0, 0, 0, 0), 100),
    ]
    for name, (x, y, w, h), shape, border, ppu in cells:
        atlas[y:y + h, x:x + w] = shape(w, h)  # a second sprite of a cell draws it again
        sprite(name, "skin.png", size, (x, y, w, h), border, ppu)
    save(to_image(atlas), "skin.png")


# --- icons -------------------------------------------------------------------------------

C = 128  # icon cell


def badge(lay, rim=(255, 255, 255), face=(255, 255, 255)):
    """The round white badge every icon sits on."""
    drop_shadow(lay, ellipse(6, 6, C - 6, C - 6), C, C, 3, 3, 0.35)
    paint(lay, mask(C, C, ellipse(6, 6, C - 6, C - 6)), rim)
    paint(lay, mask(C, C, ellipse(10, 10, C - 10, C - 10)), vgrad(C, C, face, (226, 232, 242), 10, C - 10))


def phone(lay, x0, y0, x1, y1, body=(52, 60, 78), glass=(120, 200, 255)):
    paint(lay, mask(C, C, rrect(x0, y0, x1, y1, 9)), body)
    paint(lay, mask(C, C, rrect(x0 + 5, y0 + 9, x1 - 5, y1 - 9, 3)), glass)


def sparkle(lay, cx, cy, r, rgb=(255, 255, 255)):
    k = r * 0.28
    paint(lay, mask(C, C, poly([(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k),
                                (cx, cy + r), (cx - k, cy + k), (cx - r, cy), (cx - k, cy - k)])), rgb)


def icon_chip(lay):
    for i in range(4):
        o = 42 + i * 14
        for pins in ((o - 3, 28, o + 4, 40), (o - 3, 88, o + 4, 100), (28, o - 3, 40, o + 4), (88, o - 3, 100, o + 4)):
            paint(lay, mask(C, C, rrect(*pins, 2)), (176, 184, 196))
    paint(lay, mask(C, C, rrect(36, 36, 92, 92, 7)), (44, 52, 66))
    paint(lay, mask(C, C, rrect(42, 42, 86, 86, 4)), (64, 74, 92))
    paint(lay, mask(C, C, ellipse(46, 46, 54, 54)), (150, 160, 176))
    paint(lay, mask(C, C, rrect(52, 62, 78, 67, 2)), (120, 220, 160))
    paint(lay, mask(C, C, rrect(52, 71, 72, 75, 2)), (120, 220, 160))


def icon_battery(lay):
    paint(lay, mask(C, C, rrect(54, 24, 74, 34, 3)), (70, 80, 96))
    paint(lay, mask(C, C, rrect(40, 30, 88, 106, 10)), (70, 80, 96))
    paint(lay, mask(C, C, rrect(46, 36, 82, 100, 6)), (236, 242, 248))
    for i, y in enumerate((78, 62, 46)):
        paint(lay, mask(C, C, rrect(50, y, 78, y + 13, 3)), (72, 200, 96) if i < 2 else (160, 226, 170))
    paint(lay, mask(C, C, rrect(61, 48, 67, 57, 1)), (255, 255, 255))
    paint(lay, mask(C, C, rrect(59.5, 49.5, 68.5, 55.5, 1)), (255, 255, 255))


def icon_screenclean(lay):
    phone(lay, 34, 20, 86, 108)
    paint(lay, mask(C, C, poly([(44, 88), (68, 34), (80, 34), (56, 88)])), (200, 236, 255), 0.8)
    sparkle(lay, 92, 40, 15, (255, 200, 40))
    sparkle(lay, 82, 92, 9, (255, 200, 40))


def icon_phoneclean(lay):
    # A spray bottle with a mist of droplets.
    paint(lay, mask(C, C, rrect(44, 50, 80, 108, 9)), (60, 140, 230))
    paint(lay, mask(C, C, rrect(50, 62, 74, 82, 4)), (255, 255, 255), 0.9)
    paint(lay, mask(C, C, rrect(52, 38, 72, 52, 3)), (70, 80, 96))
    paint(lay, mask(C, C, poly([(48, 28), (78, 28), (80, 40), (48, 40)])), (70, 80, 96))
    paint(lay, mask(C, C, rrect(30, 30, 50, 36, 2)), (70, 80, 96))
    for cx, cy, r in ((22, 24, 4), (18, 36, 3.5), (26, 44, 3), (14, 50, 2.5)):
        paint(lay, mask(C, C, ellipse(cx - r, cy - r, cx + r, cy + r)), (90, 190, 255))


def icon_backclean(lay):
    paint(lay, mask(C, C, rrect(34, 20, 86, 108, 10)), (96, 110, 136))
    paint(lay, mask(C, C, rrect(42, 28, 62, 50, 6)), (40, 46, 60))
    for cx, cy in ((48, 34), (56, 44)):
        paint(lay, mask(C, C, ellipse(cx - 4, cy - 4, cx + 4, cy + 4)), (120, 200, 255))
    for cx, cy, r in ((70, 78, 12), (86, 92, 9), (54, 94, 8), (88, 66, 6)):
        paint(lay, mask(C, C, ellipse(cx - r, cy - r, cx + r, cy + r)), (255, 255, 255))
        paint(lay, mask(C, C, ellipse(cx - r, cy - r, cx + r, cy + r)) -
              mask(C, C, ellipse(cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 2)), (150, 200, 240))


def icon_unlock(lay):
    paint(lay, mask(C, C, line([(46, 58), (46, 40), (52, 28), (64, 24), (76, 28), (82, 38)], 9)), (120, 130, 148))
    paint(lay, mask(C, C, rrect(34, 56, 94, 104, 10)), (255, 176, 40))
    paint(lay, mask(C, C, rrect(34, 56, 94, 66, 6)), (255, 206, 96), 0.6)
    paint(lay, mask(C, C, ellipse(57, 70, 71, 84)), (120, 70, 10))
    paint(lay, mask(C, C, rrect(61, 78, 67, 94, 3)), (120, 70, 10))


def icon_charge(lay):
    paint(lay, mask(C, C, poly([(72, 16), (36, 70), (60, 70), (50, 112), (92, 52), (66, 52), (80, 16)])),
          vgrad(C, C, (255, 226, 70), (255, 150, 20), 16, 112))


def icon_scan(lay):
    corner = (50, 130, 220)
    for pts in (((30, 48), (30, 30), (48, 30)), ((80, 30), (98, 30), (98, 48)),
                ((30, 80), (30, 98), (48, 98)), ((80, 98), (98, 98), (98, 80))):
        paint(lay, mask(C, C, line(list(pts), 8)), corner)
    phone(lay, 48, 38, 80, 90, glass=(170, 220, 255))
    paint(lay, mask(C, C, rrect(26, 60, 102, 66, 3)), (255, 70, 70))
    paint(lay, blur(mask(C, C, rrect(26, 60, 102, 66, 3)), 3), (255, 90, 90), 0.5)


def icon_glassfilm(lay):
    phone(lay, 34, 20, 86, 108)
    film = poly([(38, 28), (82, 28), (82, 80), (64, 100), (38, 100)])
    paint(lay, mask(C, C, film), (220, 246, 255), 0.55)
    paint(lay, mask(C, C, poly([(82, 80), (64, 100), (66, 82)])), (255, 255, 255))
    paint(lay, mask(C, C, line([(82, 80), (66, 82), (64, 100)], 2)), (120, 170, 210))
    sparkle(lay, 50, 44, 9)


def icon_video(lay):
    paint(lay, mask(C, C, rrect(26, 34, 102, 94, 12)), (230, 70, 60))
    paint(lay, mask(C, C, poly([(56, 48), (82, 64), (56, 80)])), (255, 255, 255))


def icon_repair(lay):
    # A wrench.
    paint(lay, mask(C, C, line([(40, 90), (78, 52)], 14)), (120, 130, 148))
    paint(lay, mask(C, C, ellipse(66, 26, 104, 64)), (120, 130, 148))
    paint(lay, mask(C, C, poly([(84, 26), (98, 26), (86, 46), (78, 40)])), (255, 255, 255))


ICONS = [
    ("chip", icon_chip), ("battery", icon_battery), ("screenclean", icon_screenclean),
    ("phoneclean", icon_phoneclean), ("backclean", icon_backclean), ("unlock", icon_unlock),
    ("charge", icon_charge), ("scan", icon_scan), ("glassfilm", icon_glassfilm),
    ("video", icon_video), ("repair", icon_repair),
]


def icon_atlas():
    size = (512, 384)
    atlas = layer(*size)
    for i, (name, draw) in enumerate(ICONS):
        x, y = (i % 4) * C, (i // 4) * C
        lay = layer(C, C)
        badge(lay)
        draw(lay)
        atlas[y:y + C, x:x + C] = lay
        sprite("Icons/%s.sprite" % name, "icons.png", size, (x, y, C, C))
    save(to_image(atlas), "icons.png")


# --- logo and backdrop ---------------------------------------------------------------------

def over(dst, src):
    """Composites premultiplied layer `src` over `dst`."""
    dst[...] = src + dst * (1 - src[..., 3:])


def logo():
    font = ImageFont.truetype(FONT_BOLD, 112 * S)
    x0, y0, x1, y1 = font.getbbox("Vornix", stroke_width=9 * S)
    tx, ty = 160, 30
    w, h = tx + (x1 - x0) // S + 14, 200
    lay = layer(w, h)

    def text(dx=0, dy=0, stroke=0):
        def f(d, s):
            d.text(((tx + dx) * s - x0 + 9 * s, (ty + dy) * s), "Vornix", font=font, fill=255,
                   stroke_width=int(stroke * s), stroke_fill=255)
        return f

    # The emblem: a phone with a wrench across it, on a round badge.
    cx, cy, r = 80, 100, 72
    dark = (40, 30, 70)
    drop_shadow(lay, ellipse(cx - r, cy - r, cx + r, cy + r), w, h, 5, 4, 0.45)
    paint(lay, mask(w, h, ellipse(cx - r, cy - r, cx + r, cy + r)), dark)
    paint(lay, mask(w, h, ellipse(cx - r + 6, cy - r + 6, cx + r - 6, cy + r - 6)),
          vgrad(h, w, (255, 206, 60), (255, 128, 30), cy - r, cy + r))
    paint(lay, mask(w, h, rrect(cx - 28, cy - 48, cx + 28, cy + 48, 10)), dark)
    paint(lay, mask(w, h, rrect(cx - 22, cy - 38, cx + 22, cy + 38, 4)),
          vgrad(h, w, (130, 220, 255), (60, 140, 240), cy - 38, cy + 38))
    paint(lay, mask(w, h, rrect(cx - 8, cy + 40, cx + 8, cy + 44, 2)), (120, 130, 160))
    # The wrench, on its own layer so that its jaw opening shows what lies below.
    wrench = layer(w, h)
    hx, hy = cx + 26, cy - 26
    handle = [(cx - 38, cy + 38), (hx - 6, hy + 6)]
    paint(wrench, mask(w, h, line(handle, 15)), dark)
    paint(wrench, mask(w, h, ellipse(hx - 22, hy - 22, hx + 22, hy + 22)), dark)
    steel = vgrad(h, w, (250, 252, 255), (190, 200, 216), hy - 22, cy + 40)
    paint(wrench, mask(w, h, line(handle, 9)), steel)
    paint(wrench, mask(w, h, ellipse(hx - 17, hy - 17, hx + 17, hy + 17)), steel)
    jaw = mask(w, h, poly([(hx - 4, hy - 4), (hx + 10, hy - 30), (hx + 30, hy - 10)]))
    jaw = np.maximum(jaw, mask(w, h, ellipse(hx - 7, hy - 7, hx + 7, hy + 7)))
    wrench *= (1 - jaw)[..., None]
    over(lay, wrench)

    # The word: a dark outline, a drop shadow, a warm gradient face with a light top edge.
    drop_shadow(lay, text(stroke=9), w, h, 6, 3, 0.5)
    paint(lay, mask(w, h, text(stroke=9)), dark)
    face = mask(w, h, text())
    paint(lay, face, vgrad(h, w, (255, 240, 150), (255, 150, 40), ty + 20, ty + 110))
    top = np.clip(face - np.roll(face, 4, axis=0), 0, 1)
    paint(lay, top, (255, 255, 230), 0.7)
    save(to_image(lay), "logo.png")


def backdrop():
    w, h = 90, 160
    lay = layer(w, h)
    paint(lay, np.ones((h, w), np.float32), vgrad(h, w, (44, 62, 120), (18, 22, 48)))
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    glow = np.clip(1 - np.hypot((xx - w / 2) / (w * 0.7), (yy - h * 0.38) / (h * 0.45)), 0, 1) ** 2
    paint(lay, glow, (90, 130, 230), 0.5)
    save(to_image(lay), "backdrop.png")


def main():
    os.makedirs(OUT, exist_ok=True)
    skin_atlas()
    icon_atlas()
    logo()
    backdrop()


if __name__ == "__main__":
    main()
