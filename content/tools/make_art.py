#!/usr/bin/env python3
"""Writes the sample game's models and textures (Python with numpy and Pillow, the DejaVu
fonts: python3-numpy, python3-pil and fonts-dejavu-core in scripts/setup).

    /usr/bin/python3 content/tools/make_art.py [--out DIR]

The phone, its parts, the trays, the tools, the hand and the shop's worker as
binary glTF models (.glb, written by glb_writer.py) next to their templates, and
the textures that scripts and hand-made materials load by path under Textures/,
all below content/Assets/AssetsPackage (docs/content.md, "The sample art"). The
output is deterministic: running it again gives the same files.
"""
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import png_writer
from glb_writer import Glb, rest_matrix

# Where it writes: the content's assets, or the folder after --out (to compare with them).
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets", "AssetsPackage")
if len(sys.argv) == 3 and sys.argv[1] == "--out":
    ROOT = sys.argv[2]
elif len(sys.argv) > 1:
    sys.exit("usage: make_art.py [--out DIR]")
RNG = np.random.default_rng(31)

# ---------------------------------------------------------------- PNG ----


def png_bytes(img, mirror=False):
    """img: H x W x 4 float array in 0..1, row 0 at the top of the picture.

    mirror flips it left to right: for faces the stage camera sees from the phone's back."""
    if mirror:
        img = img[:, ::-1]
    a = np.clip(np.round(img * 255.0), 0, 255).astype(np.uint8)
    h, w = a.shape[:2]
    return png_writer.png_bytes(w, h, a.tobytes())


TEXTURES = {}  # name -> PNG bytes, for the models
# Textures that scripts and hand-made materials load by path: also written as Textures/<name>.png.
TEXTURE_FILES = ("chip_good", "battery_damage", "phone_glass", "bench_mat")


def texture(name, img, mirror=False):
    TEXTURES[name] = png_bytes(img, mirror)
    if name in TEXTURE_FILES:
        write_file("Textures/%s.png" % name, TEXTURES[name])


def write_file(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def canvas(w, h, rgb, a=1.0):
    img = np.zeros((h, w, 4))
    img[..., :3] = rgb
    img[..., 3] = a
    return img


def grid(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return (x + 0.5) / w, (y + 0.5) / h  # u right, t down (0..1)


def rrect_mask(w, h, x0, y0, x1, y1, r, soft=1.0):
    """Anti-aliased rounded rectangle in pixels."""
    y, x = np.mgrid[0:h, 0:w] + 0.5
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = np.abs(x - cx) - hx, np.abs(y - cy) - hy
    dx, dy = np.maximum(qx, 0), np.maximum(qy, 0)
    d = np.sqrt(dx * dx + dy * dy) + np.minimum(np.maximum(qx, qy), 0) - r  # negative inside
    return np.clip(0.5 - d / soft, 0, 1)


def disc(w, h, cx, cy, r, soft=1.0):
    y, x = np.mgrid[0:h, 0:w] + 0.5
    return np.clip(0.5 - (np.hypot(x - cx, y - cy) - r) / soft, 0, 1)


def paint(img, mask, rgb, alpha=1.0):
    m = (mask * alpha)[..., None]
    img[..., :3] = img[..., :3] * (1 - m) + np.asarray(rgb, float) * m
    img[..., 3:] = np.maximum(img[..., 3:], m)


def noise(w, h, scale, octaves=3):
    out = np.zeros((h, w))
    amp = 1.0
    for o in range(octaves):
        gw, gh = max(2, int(w / scale) + 2), max(2, int(h / scale) + 2)
        g = RNG.random((gh, gw))
        ys = np.linspace(0, gh - 1.001, h)
        xs = np.linspace(0, gw - 1.001, w)
        yi, xi = ys.astype(int), xs.astype(int)
        fy, fx = (ys - yi)[:, None], (xs - xi)[None, :]
        fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
        a = g[yi][:, xi] * (1 - fx) + g[yi][:, xi + 1] * fx
        b = g[yi + 1][:, xi] * (1 - fx) + g[yi + 1][:, xi + 1] * fx
        out += amp * (a * (1 - fy) + b * fy)
        amp *= 0.5
        scale /= 2
    return out / (2 - 2 ** (1 - octaves))


# Printed markings: DejaVu Sans Bold (fonts-dejavu-core), anti-aliased, each text in the box
# a 7-unit-tall capital line of px pixels a unit gives it (text_width(s, px) wide).
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SUPERSAMPLE = 4


def text_width(s, px):
    return len(s) * 6 * px - px


def text(img, s, x, y, px, rgb, alpha=1.0):
    """Draws s with its capitals' top-left at pixel (x, y), 7 * px tall, centred in (and shrunk
    to fit) its box text_width(s, px) wide."""
    h, w = img.shape[:2]
    k = SUPERSAMPLE
    cap, box = 7 * px * k, text_width(s, px) * k
    ref = ImageFont.truetype(FONT_FILE, 100)
    size = cap * 100 / (ref.getbbox("H")[3] - ref.getbbox("H")[1])
    size = min(size, size * box / ImageFont.truetype(FONT_FILE, max(1, int(round(size)))).getlength(s))
    font = ImageFont.truetype(FONT_FILE, max(1, int(round(size))))
    canvas_ = Image.new("L", (w * k, h * k), 0)
    left = x * k + (box - font.getlength(s)) / 2
    ImageDraw.Draw(canvas_).text((round(left), round(y * k + cap)), s, fill=255, font=font, anchor="ls")
    m = np.asarray(canvas_, float).reshape(h, k, w, k).mean(axis=(1, 3)) / 255.0
    paint(img, m, rgb, alpha)


# --------------------------------------------------------------- meshes ----


class Mesh:
    def __init__(self):
        self.v, self.vt, self.vn = [], [], []
        self.groups = []  # (name, [faces])

    def group(self, name):
        self.groups.append((name, []))

    def vert(self, p, uv, n):
        self.v.append(p)
        self.vt.append(uv)
        n = np.asarray(n, float)
        self.vn.append(n / (np.linalg.norm(n) or 1))
        return len(self.v)

    def face(self, *idx):
        self.groups[-1][1].append(idx)

    def quad(self, p, uv, n):
        """p: 4 corners counter-clockwise seen from the side n points to."""
        i = [self.vert(p[k], uv[k], n) for k in range(4)]
        self.face(*i)

    def box(self, lo, hi, uv=None, uvs=None):
        """Axis-aligned box; every face at one uv point, or the -Z face over the uv rect uvs."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        pt = [uv] * 4 if uv is not None else [(0.5, 0.5)] * 4
        faces = [
            ([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1)),
            ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            ([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0)),
            ([(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], (-1, 0, 0)),
            ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
        ]
        for k, (p, n) in enumerate(faces):
            t = pt
            if k == 0 and uvs is not None:
                u0, v0, u1, v1 = uvs  # seen from -Z: +x is to the viewer's left
                t = [(u0, v0), (u1, v0), (u1, v1), (u0, v1)]
            self.quad(p, t, n)

    def cylinder(self, c, r, z0, z1, uv, seg=16, cap_uv=None, cap_r=None):
        """A cylinder along Z from z0 to z1 (z0 < z1), capped at z0 (facing -Z)."""
        cx, cy = c
        for k in range(seg):
            a0, a1 = 2 * math.pi * k / seg, 2 * math.pi * (k + 1) / seg
            p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
            p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
            i = [self.vert((p0[0], p0[1], z1), uv, (math.cos(a0), math.sin(a0), 0)),
                 self.vert((p1[0], p1[1], z1), uv, (math.cos(a1), math.sin(a1), 0)),
                 self.vert((p1[0], p1[1], z0), uv, (math.cos(a1), math.sin(a1), 0)),
                 self.vert((p0[0], p0[1], z0), uv, (math.cos(a0), math.sin(a0), 0))]
            self.face(*i)
        centre_uv = cap_uv if cap_uv else uv
        ring = []
        for k in range(seg):
            a = 2 * math.pi * k / seg
            if cap_uv:
                t = (cap_uv[0] - cap_r * math.cos(a), cap_uv[1] + cap_r * math.sin(a))
            else:
                t = uv
            ring.append(self.vert((cx + r * math.cos(a), cy + r * math.sin(a), z0), t, (0, 0, -1)))
        ci = self.vert((cx, cy, z0), centre_uv, (0, 0, -1))
        for k in range(seg):
            self.face(ci, ring[(k + 1) % seg], ring[k])

    def store(self, name, comment, scale=(1, 1, 1)):
        """Keeps the mesh as MESHES[name] for the models; scale divides the positions: a mesh
        for a parent with that localScale."""
        s = np.asarray(scale, float)
        pos = np.asarray(self.v, float) / s
        nrm = np.asarray(self.vn, float) * s
        nrm /= np.maximum(np.linalg.norm(nrm, axis=1, keepdims=True), 1e-12)
        groups = []
        for gname, faces in self.groups:
            used = sorted({i for fc in faces for i in fc})
            remap = {old: k for k, old in enumerate(used)}
            tris = [(remap[fc[0]], remap[fc[k]], remap[fc[k + 1]]) for fc in faces for k in range(1, len(fc) - 1)]
            idx = np.asarray(used) - 1
            groups.append((gname, pos[idx], nrm[idx], np.asarray(self.vt, float)[idx], tris))
        MESHES[name] = (comment, groups)


MESHES = {}  # name -> (what it is, [(group, positions, normals, uv, triangles)])


def rrect_outline(hx, hy, r, seg=6):
    """Points (x, y) and outward normals of a rounded rectangle, counter-clockwise."""
    pts = []
    for cx, cy, a0 in ((hx - r, hy - r, 0), (-hx + r, hy - r, 90), (-hx + r, -hy + r, 180), (hx - r, -hy + r, 270)):
        for k in range(seg + 1):
            a = math.radians(a0 + 90 * k / seg)
            pts.append(((cx + r * math.cos(a), cy + r * math.sin(a)), (math.cos(a), math.sin(a))))
    return pts


def rounded_slab(m, hx, hy, r, profile, cap_front=None, cap_back=None, uv=(0.5, 0.5)):
    """Extrudes a rounded rectangle along Z through profile [(inset, z), ...] (z rising).

    The sides take one uv point; cap_front / cap_back are group names for the caps at the
    last / first z (None leaves the cap out), mapped over the whole texture."""
    outline = rrect_outline(hx, hy, r)
    n = len(outline)
    sides = m.groups[-1][0]
    for k in range(len(profile) - 1):
        (i0, z0), (i1, z1) = profile[k], profile[k + 1]
        tilt = math.atan2(i1 - i0, z1 - z0)  # leaning in as the inset grows
        for j in range(n):
            (p0, n0), (p1, n1) = outline[j], outline[(j + 1) % n]
            def at(p, nn, ins, z):
                return (p[0] - nn[0] * ins, p[1] - nn[1] * ins, z)
            def nrm(nn):
                return (nn[0] * math.cos(tilt), nn[1] * math.cos(tilt), math.sin(tilt))
            a = m.vert(at(p0, n0, i0, z0), uv, nrm(n0))
            b = m.vert(at(p1, n1, i0, z0), uv, nrm(n1))
            c = m.vert(at(p1, n1, i1, z1), uv, nrm(n1))
            d = m.vert(at(p0, n0, i1, z1), uv, nrm(n0))
            m.face(a, b, c, d)
    for cap, (ins, z), nz in ((cap_back, profile[0], -1), (cap_front, profile[-1], 1)):
        if cap is None:
            continue
        m.group(cap)
        W, H = hx - ins, hy - ins
        ring = []
        for p, nn in outline:
            x, y = p[0] - nn[0] * ins, p[1] - nn[1] * ins
            u = 0.5 + x / (2 * W) * (1 if nz > 0 else -1)
            ring.append(m.vert((x, y, z), (u, 0.5 + y / (2 * H)), (0, 0, nz)))
        c = m.vert((0, 0, z), (0.5, 0.5), (0, 0, nz))
        for j in range(n):
            a, b = ring[j], ring[(j + 1) % n]
            m.face(c, a, b) if nz > 0 else m.face(c, b, a)
        m.group(sides)  # what follows goes with the sides again


# --------------------------------------------------------------- phone ----


def phone_body():
    m = Mesh()
    m.group("frame")
    hx, hy, r = 0.36, 0.72, 0.09
    profile = [(0.012, -0.04), (0.003, -0.037), (0.0, -0.03), (0.0, 0.03), (0.003, 0.037), (0.008, 0.04)]
    rounded_slab(m, hx, hy, r, profile, cap_front="glass", uv=(0.5, 0.5))
    # Side buttons: power on the right, volume on the left.
    for (x0, x1), (y0, y1) in (((0.355, 0.367), (0.16, 0.30)), ((-0.367, -0.355), (0.30, 0.40)),
                               ((-0.367, -0.355), (0.14, 0.24))):
        m.box((x0, y0, -0.012), (x1, y1, 0.012), uv=(0.5, 0.5))
    # The "frame" group comes first and holds the sides and buttons; the glass cap is second.
    frame = [f for name, fs in m.groups if name != "glass" for f in fs]
    glass = [f for name, fs in m.groups if name == "glass" for f in fs]
    m.groups = [("frame", frame), ("glass", glass)]
    m.store("phone_body", "Phone body: a rounded, bevelled slab 0.72 x 1.44 x 0.08; sub-meshes frame and glass")


def phone_textures():
    # Screen: a lock-screen wallpaper, bright enough to read as lit.
    w, h = 128, 256
    u, t = grid(w, h)
    img = canvas(w, h, (0, 0, 0))
    top = np.array([0.35, 0.62, 1.0])
    bot = np.array([0.85, 0.45, 0.95])
    img[..., :3] = top * (1 - t[..., None]) + bot * t[..., None]
    wave = 0.5 + 0.5 * np.sin(u * 6.0 + t * 9.0)
    img[..., :3] += 0.12 * wave[..., None]
    paint(img, disc(w, h, w * 0.8, h * 0.75, 46, 30), (1.0, 0.85, 0.7), 0.5)
    text(img, "12:30", (w - text_width("12:30", 4)) / 2, 44, 4, (1, 1, 1))
    text(img, "VORNIX", (w - text_width("VORNIX", 2)) / 2, 82, 2, (1, 1, 1), 0.85)
    # Status bar and home bar.
    paint(img, rrect_mask(w, h, 0, 0, w, 12, 0), (0, 0, 0), 0.25)
    paint(img, rrect_mask(w, h, w * 0.35, h - 10, w * 0.65, h - 7, 1.5), (1, 1, 1), 0.9)
    texture("phone_screen", img)

    # Glass over the screen: clear, with a faint diagonal reflection.
    w, h = 64, 128
    u, t = grid(w, h)
    img = canvas(w, h, (1, 1, 1), 0.0)
    band = np.exp(-((u * 0.9 + t * 0.45 - 0.55) ** 2) / 0.004) + 0.5 * np.exp(-((u * 0.9 + t * 0.45 - 0.72) ** 2) / 0.001)
    img[..., 3] = 0.24 * np.clip(band, 0, 1) * (1 - t * 0.5)
    texture("phone_glass", img)

    # Back cover: satin pastel with a soft sheen and the maker's mark (seen from -Z).
    w, h = 128, 256
    u, t = grid(w, h)
    img = canvas(w, h, (0.62, 0.70, 0.80))
    sheen = np.exp(-((u - t * 0.6 - 0.1) ** 2) / 0.02)
    img[..., :3] += 0.10 * sheen[..., None] + 0.03 * (noise(w, h, 8) - 0.5)[..., None]
    img[..., :3] *= (0.92 + 0.08 * (1 - t))[..., None]
    text(img, "VORNIX", (w - text_width("VORNIX", 3)) / 2, 150, 3, (0.85, 0.9, 0.96))
    # Frame edge (darker) so the cover reads as a separate part.
    edge = 1 - rrect_mask(w, h, 3, 3, w - 3, h - 3, 14, 1.5)
    paint(img, edge, (0.40, 0.45, 0.52))
    texture("phone_back", img, mirror=True)

    # Camera module: dark glass plate, two lenses and a flash.
    w = h = 64
    img = canvas(w, h, (0.10, 0.11, 0.13))
    for cx, cy in ((20, 20), (20, 44)):
        paint(img, disc(w, h, cx, cy, 10), (0.02, 0.02, 0.03))
        paint(img, disc(w, h, cx, cy, 6), (0.08, 0.10, 0.22))
        paint(img, disc(w, h, cx - 2, cy - 2, 2), (0.7, 0.75, 0.9))
    paint(img, disc(w, h, 44, 20, 5), (0.95, 0.9, 0.7))
    texture("phone_camera", img)


def chip_texture(burnt, seed):
    """Chip top over uv [0.125, 0.875]; the border holds the pins' silver."""
    rng = np.random.default_rng(seed)
    w = h = 128
    img = canvas(w, h, (0.78, 0.78, 0.80))
    img[..., :3] += 0.08 * (noise(w, h, 6) - 0.5)[..., None]
    body = rrect_mask(w, h, 16, 16, 112, 112, 3)
    epoxy = canvas(w, h, (0.09, 0.09, 0.10))
    epoxy[..., :3] += 0.03 * (noise(w, h, 3) - 0.5)[..., None]
    m = body[..., None]
    img[..., :3] = img[..., :3] * (1 - m) + epoxy[..., :3] * m
    # Markings (seen from -Z) and a pin-1 dot.
    for line, y, px, rgb in (("VX-A7", 42, 2.6, (0.82, 0.84, 0.86)), ("2716", 68, 2, (0.65, 0.67, 0.70)),
                             ("K3", 90, 2, (0.65, 0.67, 0.70))):
        text(img, line, 64 - text_width(line, px) / 2, y, px, rgb)
    paint(img, disc(w, h, 100, 28, 4), (0.3, 0.3, 0.32))
    if burnt:
        cx, cy = 64 + rng.uniform(-8, 8), 64 + rng.uniform(-8, 8)
        yy, xx = np.mgrid[0:h, 0:w] + 0.5
        d = np.hypot(xx - cx, (yy - cy) * 1.2) / 48.0
        char = np.clip(1.2 - d - 0.35 * noise(w, h, 10), 0, 1)
        paint(img, char, (0.05, 0.035, 0.02), 0.9)
        # A cracked, molten crater and heat tint on the pins.
        crater = np.clip((0.5 - d - 0.25 * noise(w, h, 6)) * 6, 0, 1)
        paint(img, crater, (0.20, 0.08, 0.03))
        paint(img, np.clip((0.25 - d) * 10, 0, 1), (0.45, 0.18, 0.05))
        tint = np.clip(1.0 - d * 0.8, 0, 1) * (1 - body)
        paint(img, tint, (0.25, 0.15, 0.10), 0.85)
    return img


def chips():
    texture("chip_good", chip_texture(False, 1), mirror=True)
    texture("chip_broken", chip_texture(True, 2), mirror=True)
    # A quad flat package in the unit cube: the top (-Z) over uv [0.125, 0.875], gull-wing pins.
    m = Mesh()
    m.group("chip")
    m.box((-0.4, -0.4, -0.5), (0.4, 0.4, 0.3), uvs=(0.125, 0.125, 0.875, 0.875))
    n, pin = 7, (0.78 / 7) * 0.5
    for k in range(n):
        c = -0.39 + (k + 0.5) * 0.78 / n
        for side in range(4):
            if side == 0:
                lo, hi = (0.4, c - pin / 2, 0.0), (0.5, c + pin / 2, 0.5)
            elif side == 1:
                lo, hi = (-0.5, c - pin / 2, 0.0), (-0.4, c + pin / 2, 0.5)
            elif side == 2:
                lo, hi = (c - pin / 2, 0.4, 0.0), (c + pin / 2, 0.5, 0.5)
            else:
                lo, hi = (c - pin / 2, -0.5, 0.0), (c + pin / 2, -0.4, 0.5)
            m.box(lo, hi, uv=(0.03, 0.5 if side < 2 else 0.97))
    m.store("chip", "A chip in the unit cube: a package with pins on four sides; top facing -Z")


def battery():
    w, h = 128, 192

    def base():
        img = canvas(w, h, (0.12, 0.13, 0.15))
        u, t = grid(w, h)
        # Silver pouch rim, dark wrap, coloured label.
        rim = 1 - rrect_mask(w, h, 4, 4, w - 4, h - 4, 8, 1.5)
        paint(img, rim, (0.72, 0.73, 0.76))
        label = rrect_mask(w, h, 14, 30, w - 14, h - 40, 4)
        lab = canvas(w, h, (0.18, 0.55, 0.85))
        lab[..., :3] *= (0.9 + 0.15 * (1 - t))[..., None]
        m = label[..., None]
        img[..., :3] = img[..., :3] * (1 - m) + lab[..., :3] * m
        text(img, "VORNIX", (w - text_width("VORNIX", 3)) / 2, 50, 3, (1, 1, 1))
        text(img, "Li-ion", (w - text_width("Li-ion", 2)) / 2, 82, 2, (0.9, 0.95, 1))
        text(img, "3.85V", (w - text_width("3.85V", 2)) / 2, 100, 2, (0.9, 0.95, 1))
        text(img, "4000mAh", (w - text_width("4000mAh", 2)) / 2, 118, 2, (0.9, 0.95, 1))
        # Flex connector tab at the top.
        paint(img, rrect_mask(w, h, 50, 6, 78, 24, 2), (0.85, 0.55, 0.15))
        paint(img, rrect_mask(w, h, 54, 9, 74, 19, 1), (0.75, 0.75, 0.78))
        return img

    texture("battery", base(), mirror=True)
    img = base()
    yy, xx = np.mgrid[0:h, 0:w] + 0.5
    # Swelling: a bulge lit from the top left, wrinkles along the label, scorch marks.
    d = np.hypot((xx - w / 2) / (w * 0.42), (yy - h / 2) / (h * 0.42))
    bulge = np.clip(1 - d * d, 0, 1)
    gx, gy = np.gradient(bulge)
    shade = np.clip(1.0 + 6.0 * (-gx - gy), 0.45, 1.5)
    img[..., :3] *= shade[..., None]
    wrinkle = 0.5 + 0.5 * np.sin((xx * 0.5 + yy * 0.15) + 6 * noise(w, h, 20))
    img[..., :3] *= (1 - 0.18 * wrinkle * (d < 0.9))[..., None]
    scorch = np.clip(1.1 - np.hypot((xx - w * 0.65) / 40, (yy - h * 0.7) / 30) - 0.4 * noise(w, h, 8), 0, 1)
    paint(img, scorch, (0.12, 0.07, 0.03), 0.85)
    paint(img, rrect_mask(w, h, 18, h - 36, w - 18, h - 14, 3), (0.95, 0.75, 0.05))
    text(img, "DAMAGED", (w - text_width("DAMAGED", 2)) / 2, h - 31, 2, (0.1, 0.05, 0.0))
    texture("battery_damage", img, mirror=True)

    # A pouch cell in the unit cube with rounded corners; the -Z face over the whole texture.
    m = Mesh()
    m.group("battery")
    profile = [(0.08, -0.5), (0.02, -0.3), (0.0, 0.0), (0.0, 0.5)]
    rounded_slab(m, 0.5, 0.5, 0.1, profile, cap_front=None, cap_back="top", uv=(0.02, 0.98))
    m.groups = [("battery", [f for _, fs in m.groups for f in fs])]
    m.store("battery", "A pouch battery in the unit cube, rounded and bevelled; the label faces -Z")

    # The damaged cell's swelling: a puffed pillow over the whole cell whose edges bow outwards,
    # written for Phone_battery's scale 0.5 x 0.7 x 0.012 (built in the parent's units, rising
    # 0.04 towards -Z over the label face).
    S = (0.5, 0.7, 0.012)
    a, b, top, rise = 0.5 * S[0], 0.5 * S[1], -0.5 * S[2], 0.04
    nx, ny = 24, 32
    U, V = np.meshgrid(np.linspace(-1, 1, nx + 1), np.linspace(-1, 1, ny + 1), indexing="ij")
    X = a * U * (1 + 0.07 * (1 - V * V))
    Y = b * V * (1 + 0.05 * (1 - U * U))
    puff = (np.clip(1 - np.abs(U) ** 3, 0, 1) * np.clip(1 - np.abs(V) ** 3, 0, 1)) ** 0.6
    crease = 0.08 * np.sin(U * 9 + V * 4) * puff * (1 - puff)  # soft creases where the foil strains
    Z = top - rise * (puff + crease)
    P3 = np.stack([X, Y, Z], axis=-1)
    du, dv = np.gradient(P3, axis=0), np.gradient(P3, axis=1)
    N = np.cross(du, dv)
    N *= np.where(N[..., 2:3] > 0, -1.0, 1.0)  # facing -Z
    m = Mesh()
    m.group("swell")
    P = {}
    for i in range(nx + 1):
        for j in range(ny + 1):
            P[i, j] = m.vert(tuple(P3[i, j]), (0.5 - U[i, j] / 2, 0.5 + V[i, j] / 2), N[i, j])
    for i in range(nx):
        for j in range(ny):
            m.face(P[i + 1, j], P[i, j], P[i, j + 1], P[i + 1, j + 1])
    m.store("battery_swell", "The damaged battery's swollen pouch (for Phone_battery's scale 0.5 x 0.7 x 0.012)", scale=S)


def board():
    """The logic board under the back cover: PCB with traces, connectors, screws."""
    w, h = 256, 512
    u, t = grid(w, h)
    img = canvas(w, h, (0.05, 0.30, 0.16))
    img[..., :3] += 0.05 * (noise(w, h, 16) - 0.5)[..., None]
    rng = np.random.default_rng(5)
    # Copper traces under solder mask.
    for _ in range(70):
        x, y = rng.integers(8, w - 8), rng.integers(8, h - 8)
        L = rng.integers(20, 90)
        if rng.random() < 0.5:
            m = rrect_mask(w, h, x, y, min(w - 6, x + L), y + 2, 0.5)
        else:
            m = rrect_mask(w, h, x, y, x + 2, min(h - 6, y + L), 0.5)
        paint(img, m, (0.20, 0.50, 0.22), 0.8)
    # Small passives.
    for _ in range(60):
        x, y = rng.integers(8, w - 16), rng.integers(8, h - 16)
        paint(img, rrect_mask(w, h, x, y, x + 6, y + 3, 0.5), (0.55, 0.45, 0.30))
        paint(img, rrect_mask(w, h, x, y, x + 1.5, y + 3, 0.3), (0.8, 0.8, 0.82))
        paint(img, rrect_mask(w, h, x + 4.5, y, x + 6, y + 3, 0.3), (0.8, 0.8, 0.82))
    # Silkscreen.
    text(img, "VX-MB REV 3", 20, h - 30, 2, (0.9, 0.92, 0.9))
    # Screw pads (uv region used by the screw heads) at the corners.
    for cx, cy in ((18, 18), (w - 18, 18), (18, h - 18), (w - 18, h - 18)):
        paint(img, disc(w, h, cx, cy, 10), (0.85, 0.75, 0.40))
    # Atlas corner for screw heads and connectors: steel and black plastic.
    paint(img, rrect_mask(w, h, w - 8, h / 2 - 8, w, h / 2, 0), (0.7, 0.72, 0.75))
    paint(img, rrect_mask(w, h, w - 8, h / 2, w, h / 2 + 8, 0), (0.08, 0.08, 0.09))
    img[..., 3] = 1
    texture("phone_board", img, mirror=True)

    hx, hy = 0.34, 0.70
    steel = (1 - 4 / w, 0.5 + 4 / h)       # v rises upward: row h/2-4 from the top
    plastic = (1 - 4 / w, 0.5 - 4 / h)
    m = Mesh()
    m.group("board")
    # The board plate (facing -Z), seen from the back: +x to the viewer's left.
    m.quad([(hx, -hy, 0), (-hx, -hy, 0), (-hx, hy, 0), (hx, hy, 0)],
           [(0, 0), (1, 0), (1, 1), (0, 1)], (0, 0, -1))
    # Screws at the corners: a head with a cross slot (two thin dark bars).
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x, y = sx * (hx - 0.035), sy * (hy - 0.035)
        m.cylinder((x, y), 0.016, -0.006, 0.0, steel, seg=12)
        m.box((x - 0.011, y - 0.002, -0.0068), (x + 0.011, y + 0.002, -0.0058), uv=plastic)
        m.box((x - 0.002, y - 0.011, -0.0068), (x + 0.002, y + 0.011, -0.0058), uv=plastic)
    # Connectors: board-to-board sockets next to the battery and the display flex.
    for (x0, y0, x1, y1) in ((-0.10, 0.22, 0.10, 0.28), (0.27, 0.12, 0.32, 0.30), (0.0, -0.68, 0.18, -0.635)):
        m.box((x0, y0, -0.008), (x1, y1, 0.0), uv=plastic)
        for k in range(6):
            px = x0 + (x1 - x0) * (k + 0.5) / 6 if (x1 - x0) > (y1 - y0) else (x0 + x1) / 2
            py = (y0 + y1) / 2 if (x1 - x0) > (y1 - y0) else y0 + (y1 - y0) * (k + 0.5) / 6
            m.box((px - 0.006, py - 0.006, -0.0095), (px + 0.006, py + 0.006, -0.008), uv=steel)
    m.store("phone_board", "The logic board: a plate facing -Z with screws and connectors")


def back_cover():
    """The back cover: a shallow rounded shell, its outer face (-Z) over the whole texture.

    Written for Phone_back, whose localScale is 0.72 x 1.44 x 1."""
    m = Mesh()
    m.group("cover")
    profile = [(0.012, 0.0), (0.003, 0.004), (0.0, 0.012), (0.0, 0.03)]
    rounded_slab(m, 0.36, 0.72, 0.09, profile, cap_back="outer", uv=(0.02, 0.5))
    m.groups = [("cover", [f for _, fs in m.groups for f in fs])]
    m.store("phone_backcover", "The back cover: a rounded shell facing -Z (for a parent scaled 0.72 x 1.44)",
            scale=(0.72, 1.44, 1))


def camera():
    m = Mesh()
    m.group("camera")
    # A rounded plinth and two lens barrels, facing -Z, 0.22 x 0.30 in phone units.
    profile = [(0.01, -0.012), (0.0, -0.008), (0.0, 0.0)]
    rounded_slab(m, 0.11, 0.15, 0.05, profile, cap_back="plate", uv=(0.5, 0.5))
    m.groups = [("camera", [f for _, fs in m.groups for f in fs])]
    for cy, ty in ((0.055, 44 / 64), (-0.055, 20 / 64)):
        # Texture centres at (20, 20) and (20, 44) px; seen from -Z the u axis runs to -x.
        m.cylinder((0.035, cy), 0.042, -0.02, -0.012, (0.05, 0.5), seg=20,
                   cap_uv=(20 / 64, 1 - (64 - ty * 64) / 64), cap_r=10 / 64 * 1.0)
    m.v = [(p[0] + 0.19, p[1] + 0.50, p[2]) for p in m.v]
    m.store("phone_camera", "The camera bump: a plinth with two lenses, facing -Z (for a parent scaled 0.72 x 1.44)",
            scale=(0.72, 1.44, 1))


# ---------------------------------------------------------- stage, tools ----


def lathe(m, profile, uv=None, seg=20, v_range=None):
    """Revolves profile [(r, y), ...] (y rising) around the Y axis.

    uv: one uv point for every vertex, or None to wrap the texture (u around, v along y)."""
    ys = [y for _, y in profile]
    y0, y1 = v_range if v_range else (min(ys), max(ys))
    for k in range(len(profile) - 1):
        (ra, ya), (rb, yb) = profile[k], profile[k + 1]
        dr, dy = rb - ra, yb - ya
        ln = math.hypot(dr, dy) or 1
        nr, ny = dy / ln, -dr / ln
        for j in range(seg):
            a0, a1 = 2 * math.pi * j / seg, 2 * math.pi * (j + 1) / seg
            def v(r, y, a, fu):
                t = uv if uv else (fu, (y - y0) / ((y1 - y0) or 1))
                return m.vert((r * math.cos(a), y, r * math.sin(a)), t, (nr * math.cos(a), ny, nr * math.sin(a)))
            m.face(v(ra, ya, a0, j / seg), v(rb, yb, a0, j / seg), v(rb, yb, a1, (j + 1) / seg),
                   v(ra, ya, a1, (j + 1) / seg))


def stage():
    # Workbench mat: a self-healing cutting mat with a grid and ruler ticks (8 x 12 units).
    w, h = 256, 384
    img = canvas(w, h, (0.10, 0.32, 0.30))
    img[..., :3] += 0.03 * (noise(w, h, 24) - 0.5)[..., None]
    yy, xx = np.mgrid[0:h, 0:w]
    fine = ((xx % 16) == 0) | ((yy % 16) == 0)
    bold = ((xx % 64) == 0) | ((yy % 64) == 0)
    paint(img, fine.astype(float), (0.22, 0.45, 0.42), 0.22)
    paint(img, bold.astype(float), (0.40, 0.62, 0.58), 0.25)
    ticks = ((yy < 6) & (xx % 8 == 0)) | ((xx < 6) & (yy % 8 == 0))
    paint(img, ticks.astype(float), (0.85, 0.95, 0.9), 0.8)
    texture("bench_mat", img)


def tray():
    """A moulded parts tray: rounded outer walls, a flat rim and a recessed pocket, in the unit
    cube for the trays' scale 1.6 x 0.1 x 0.9 (built in those units: 1.6 x 0.9, 0.1 high)."""
    hx, hz, r = 0.8, 0.45, 0.08
    m = Mesh()
    m.group("tray")
    rounded_slab(m, hx, hz, r, [(0.012, -0.05), (0.0, -0.04), (0.0, 0.044), (0.004, 0.05)])
    # The rim: a flat ring on top, between the outer and the inner wall.
    outline = rrect_outline(hx, hz, r)
    for j in range(len(outline)):
        (p0, n0), (p1, n1) = outline[j], outline[(j + 1) % len(outline)]
        ring = [(p0[0] - n0[0] * ins, p0[1] - n0[1] * ins) for ins in (0.004, 0.05)]
        ring += [(p1[0] - n1[0] * ins, p1[1] - n1[1] * ins) for ins in (0.05, 0.004)]
        i = [m.vert((x, y, 0.05), (0.5, 0.5), (0, 0, 1)) for x, y in ring]
        m.face(i[0], i[3], i[2], i[1])
    # The pocket: walls facing inwards (a slab turned inside out) and its floor.
    inner = Mesh()
    inner.group("walls")
    rounded_slab(inner, hx, hz, r, [(0.062, -0.02), (0.05, 0.05)])
    floor = Mesh()
    floor.group("skip")
    rounded_slab(floor, hx, hz, r, [(0.07, -0.03), (0.062, -0.02)], cap_front="floor")
    for sub, faces, flipped in ((inner, inner.groups[0][1], True),
                                (floor, [f for g, fs in floor.groups if g == "floor" for f in fs], False)):
        for fc in faces:
            idx = [m.vert(sub.v[k - 1], sub.vt[k - 1], -sub.vn[k - 1] if flipped else sub.vn[k - 1]) for k in fc]
            m.face(*(idx[::-1] if flipped else idx))
    # Up: the slab's Z (its height) becomes Y.
    m.v = [(x, z, -y) for x, y, z in m.v]
    m.vn = [(n[0], n[2], -n[1]) for n in m.vn]
    m.store("tray", "A parts tray (for a parent scaled 1.6 x 0.1 x 0.9)", scale=(1.6, 0.1, 0.9))


def spray_can():
    # Label wrapped around the can: u around, v up.
    w, h = 128, 128
    u, t = grid(w, h)
    img = canvas(w, h, (0.15, 0.45, 0.85))
    img[..., :3] *= (0.85 + 0.3 * np.abs(np.sin(u * math.pi)))[..., None]
    paint(img, ((t > 0.30) & (t < 0.62)).astype(float), (0.96, 0.97, 0.98))
    for x in (4, 68):
        text(img, "CLEAN", x, 46, 2, (0.10, 0.30, 0.65))
        text(img, "SCREEN", x, 62, 1.6, (0.25, 0.35, 0.5))
    paint(img, (t < 0.10).astype(float), (0.80, 0.82, 0.86))  # shoulder and valve cup
    paint(img, (t > 0.95).astype(float), (0.70, 0.72, 0.76))
    texture("spray_can", img)
    # Body: parent scale 0.16 x 0.5; radius 0.075, y from -0.25 to 0.25 with a domed shoulder.
    m = Mesh()
    m.group("can")
    prof = [(0.0, -0.25), (0.07, -0.25), (0.075, -0.24), (0.075, 0.17), (0.068, 0.2), (0.05, 0.225),
            (0.03, 0.24), (0.028, 0.25), (0.0, 0.25)]
    lathe(m, prof, seg=24, v_range=(-0.25, 0.25))
    m.store("spray_can", "The spray can's body, along Y (for a parent scaled 0.16 x 0.5)",
            scale=(0.16, 0.5, 1))
    # Nozzle cap: parent scale 0.1 x 0.06.
    m = Mesh()
    m.group("nozzle")
    lathe(m, [(0.0, -0.03), (0.035, -0.03), (0.035, 0.02), (0.028, 0.03), (0.0, 0.03)], uv=(0.5, 0.99), seg=16)
    m.box((-0.008, 0.0, -0.05), (0.008, 0.014, -0.03), uv=(0.5, 0.02))
    m.store("spray_nozzle", "The spray can's nozzle cap (for a parent scaled 0.1 x 0.06)",
            scale=(0.1, 0.06, 1))


def cloth():
    w = h = 128
    img = canvas(w, h, (0.98, 0.82, 0.30))
    yy, xx = np.mgrid[0:h, 0:w] + 0.5
    quilt = np.minimum(np.abs(((xx + yy) % 16) - 8), np.abs(((xx - yy) % 16) - 8))
    paint(img, np.clip(1.5 - quilt, 0, 1), (0.85, 0.62, 0.12), 0.6)
    img[..., :3] *= (0.93 + 0.1 * noise(w, h, 4))[..., None]
    hem = 1 - rrect_mask(w, h, 6, 6, w - 6, h - 6, 4)
    paint(img, hem, (0.90, 0.55, 0.10))
    stitch = (hem < 0.5) & (1 - rrect_mask(w, h, 10, 10, w - 10, h - 10, 3) > 0.5) & (((xx + yy) // 4) % 2 == 0)
    paint(img, stitch.astype(float) * (1 - rrect_mask(w, h, 12, 12, w - 12, h - 12, 3)), (1, 0.95, 0.8))
    texture("cloth", img)
    # A folded pad of cloth, 0.3 x 0.3 (parent scale), puffed towards the camera (-Z), with soft
    # pleats and an uneven edge; smooth normals.
    m = Mesh()
    m.group("cloth")
    n = 20
    U, V = np.meshgrid(np.linspace(-1, 1, n + 1), np.linspace(-1, 1, n + 1), indexing="ij")
    X = 0.15 * U + 0.006 * np.sin(V * 7 + 1)
    Y = 0.15 * V + 0.006 * np.sin(U * 6 + 2)
    edge = np.clip(1 - np.abs(U) ** 6, 0, 1) * np.clip(1 - np.abs(V) ** 6, 0, 1)
    Z = -0.022 * edge ** 0.5 - 0.006 * np.sin(U * 9 + V * 2.5) * edge - 0.004 * np.cos(V * 11 - U * 3) * edge
    P3 = np.stack([X, Y, Z], axis=-1)
    N = np.cross(np.gradient(P3, axis=0), np.gradient(P3, axis=1))
    N *= np.where(N[..., 2:3] > 0, -1.0, 1.0)
    P = {}
    for a in range(n + 1):
        for b in range(n + 1):
            P[a, b] = m.vert(tuple(P3[a, b]), (0.5 + U[a, b] / 2, 0.5 + V[a, b] / 2), N[a, b])
    for a in range(n):
        for b in range(n):
            m.face(P[a + 1, b], P[a, b], P[a, b + 1], P[a + 1, b + 1])
    m.store("cloth", "A folded microfiber cloth facing -Z (for a parent scaled 0.3 x 0.3)",
            scale=(0.3, 0.3, 1))


def brush():
    # Head (parent scale 0.32 x 0.22): a metal ferrule and two rows of bristle tufts, dark at
    # the root and light at the tips (the texture's right half runs from root to tip upwards).
    w = h = 32
    img = canvas(w, h, (0.95, 0.35, 0.28))
    u, t = grid(w, h)
    img[..., :3] = np.array([1.0, 0.66, 0.48]) * (1 - t[..., None]) + np.array([0.70, 0.20, 0.16]) * t[..., None]
    paint(img, rrect_mask(w, h, 0, 0, w / 2, h, 0), (0.52, 0.54, 0.58))  # ferrule steel at u < 0.5
    texture("brush", img)
    steel = (0.25, 0.5)
    m = Mesh()
    m.group("head")

    def add(mesh):
        pos, nrm, uv, tris = mesh
        base = len(m.v) + 1
        for q, n, tx in zip(pos, nrm, uv):
            m.vert(tuple(q), tx, n)
        for a, b, c in tris:
            m.face(a + base, b + base, c + base)

    pos, nrm, uv, tris = flip(capsule(0, 0, -0.09, 0.09, 0.026, lambda a, v: steel, seg=14))
    add(([(-q[1], q[0] - 0.075, q[2] * 0.8) for q in pos], [(-n[1], n[0], n[2] / 0.8) for n in nrm], uv, tris))
    rng = np.random.default_rng(7)
    for row, z in enumerate((0.007, -0.007)):
        for k in range(12):
            x = -0.1 + 0.2 * (k + 0.5) / 12 + 0.004 * row
            top = 0.085 + 0.01 * rng.standard_normal()
            add(flip(capsule(x, z, -0.05, top, 0.0105, lambda a, v: (0.75, 0.04 + 0.92 * v), seg=8)))
    m.store("brush_head", "The brush's head: ferrule and bristle tufts (for a parent scaled 0.32 x 0.22)",
            scale=(0.32, 0.22, 1))
    m = Mesh()
    m.group("handle")
    lathe(m, [(0.0, -0.2), (0.025, -0.2), (0.032, -0.17), (0.03, 0.0), (0.022, 0.16), (0.025, 0.2), (0.0, 0.2)],
          uv=(0.5, 0.5), seg=16)
    m.store("brush_handle", "The brush's turned handle, along Y (for a parent scaled 0.1 x 0.4)",
            scale=(0.1, 0.4, 1))


def charge_cable():
    w = h = 16
    img = canvas(w, h, (0.93, 0.93, 0.95))
    paint(img, rrect_mask(w, h, w / 2, 0, w, h, 0), (0.72, 0.74, 0.78))
    texture("plug", img)
    body, metal = (0.25, 0.5), (0.75, 0.5)
    # Plug (parent scale 0.14 x 0.26 x 0.05): a rounded overmould, a metal shell at +Y, strain relief.
    m = Mesh()
    m.group("plug")
    for k in range(4):
        m.box((-0.07 + 0.006 * k, -0.1 + 0.02 * k, -0.025 + 0.002 * k), (0.07 - 0.006 * k, 0.06, 0.025 - 0.002 * k), uv=body)
    m.box((-0.045, 0.06, -0.013), (0.045, 0.13, 0.013), uv=metal)
    m.box((-0.03, 0.075, -0.0135), (0.03, 0.12, -0.012), uv=body)
    lathe(m, [(0.03, -0.13), (0.036, -0.1)], uv=body, seg=16)
    m.store("plug", "The charging plug: overmould and metal shell (for a parent scaled 0.14 x 0.26 x 0.05)",
            scale=(0.14, 0.26, 0.05))
    m = Mesh()
    m.group("cord")
    lathe(m, [(0.5, -0.5), (0.5, 0.5)], uv=(0.5, 0.5), seg=12)
    m.store("cord", "A round cord of unit length and diameter along Y", scale=(1, 1, 1))


def uv_lamp():
    w = h = 32
    img = canvas(w, h, (0.12, 0.12, 0.15))
    paint(img, rrect_mask(w, h, w / 2, 0, w, h, 0), (0.55, 0.20, 0.85))  # purple bezel at u > 0.5
    texture("uv_lamp", img)
    # Lamp (parent scale 0.42 x 0.1 x 0.06): a torch along X, its head (violet bezel) at -X.
    m = Mesh()
    m.group("lamp")
    lathe(m, [(0.0, -0.2), (0.028, -0.2), (0.03, -0.17), (0.03, 0.08), (0.04, 0.12), (0.045, 0.2), (0.0, 0.2)],
          uv=(0.25, 0.5), seg=16)
    lathe(m, [(0.046, 0.2), (0.046, 0.21), (0.0, 0.21)], uv=(0.75, 0.5), seg=16)  # violet bezel
    # Grip rings.
    for y in (-0.12, -0.07, -0.02):
        lathe(m, [(0.031, y), (0.031, y + 0.015)], uv=(0.75, 0.5), seg=16)
    m.v = [(-y, x, z) for x, y, z in m.v]  # turn the Y axis onto -X
    m.vn = [(-n[1], n[0], n[2]) for n in m.vn]
    m.store("uv_lamp", "The UV lamp: a torch along X (for a parent scaled 0.42 x 0.1 x 0.06)",
            scale=(0.42, 0.1, 0.06))


def scanner():
    w, h = 256, 64
    img = canvas(w, h, (0.16, 0.17, 0.20))
    img[..., :3] += 0.04 * (noise(w, h, 4) - 0.5)[..., None]
    for x in range(170, 240, 10):
        paint(img, rrect_mask(w, h, x, 14, x + 5, 50, 2), (0.08, 0.08, 0.10))  # grip ridges
    text(img, "VX SCAN", 20, 22, 3, (0.85, 0.88, 0.9))
    paint(img, disc(w, h, 150, 32, 5), (0.3, 1.0, 0.5))
    texture("scanner", img, mirror=True)
    # Body (parent scale 1 x 0.2 x 0.08): a rounded bar, its face (-Z) over the texture.
    m = Mesh()
    m.group("scanner")
    rounded_slab(m, 0.5, 0.1, 0.06, [(0.012, -0.04), (0.0, -0.028), (0.0, 0.04)], cap_back="face", uv=(0.02, 0.5))
    m.groups = [("scanner", [f for _, fs in m.groups for f in fs])]
    m.store("scanner", "The scanner: a rounded bar facing -Z (for a parent scaled 1 x 0.2 x 0.08)",
            scale=(1.0, 0.2, 0.08))


def hand():
    """The hand's parts as bevelled, rounded slabs for the template's quads' scales."""
    prof = lambda t: [(t * 0.45, -t), (t * 0.1, -t * 0.6), (0.0, 0.0), (t * 0.1, t * 0.6), (t * 0.45, t)]
    m = Mesh()
    m.group("palm")
    rounded_slab(m, 0.15, 0.17, 0.065, prof(0.03), cap_front="front", cap_back="back", uv=(0.5, 0.5))
    # Ring finger and little finger, curled in (they do not move).
    for x, y0, y1 in ((0.105, 0.08, 0.27), (0.15, 0.02, 0.17)):
        sub = Mesh()
        sub.group("f")
        rounded_slab(sub, 0.032, (y1 - y0) / 2, 0.031, prof(0.024), cap_front="front", cap_back="back", uv=(0.5, 0.5))
        base = len(m.v)
        m.v += [(px + x - 0.005 * (x > 0.12), py + (y0 + y1) / 2, pz) for px, py, pz in sub.v]
        m.vt += sub.vt
        m.vn += sub.vn
        m.groups[0][1].extend(tuple(i + base for i in f) for _, fs in sub.groups for f in fs)
    m.groups = [("palm", [f for _, fs in m.groups for f in fs])]
    m.store("hand_palm", "The palm with the two curled fingers (for a parent scaled 0.3 x 0.34)",
            scale=(0.3, 0.34, 1))
    # The lamp hand's fist: a rounded palm and four curled fingers closed over the lamp's tail (at -X).
    m = Mesh()
    m.group("fist")

    def add(mesh):
        pos, nrm, uv, tris = mesh
        base = len(m.v) + 1
        for q, n, t in zip(pos, nrm, uv):
            m.vert(tuple(q), t, n)
        for a, b, c in tris:
            m.face(a + base, b + base, c + base)

    add(flip(ellipsoid((0.01, 0, 0.005), (0.15, 0.17, 0.06), lambda d: (0.5, 0.5))))
    for k in range(4):
        y = 0.125 - 0.07 * k
        pos, nrm, uv, tris = flip(capsule(0, 0, 0, 0.105 - 0.008 * (k == 3), 0.033, lambda a, v: (0.5, 0.5)))
        add(([(-q[1] - 0.07, q[0] + y, q[2] * 0.85 - 0.015) for q in pos],
             [(-n[1], n[0], n[2] / 0.85) for n in nrm], uv, tris))
    m.store("hand_fist", "The lamp hand's fist (for a parent scaled 0.3 x 0.34)", scale=(0.3, 0.34, 1))
    for name, hx, hy in (("hand_index", 0.035, 0.09), ("hand_middle", 0.035, 0.1), ("hand_thumb", 0.07, 0.035)):
        m = Mesh()
        m.group("finger")
        rounded_slab(m, hx, hy, min(hx, hy) * 0.97, prof(0.026), cap_front="front", cap_back="back", uv=(0.5, 0.5))
        m.groups = [("finger", [f for _, fs in m.groups for f in fs])]
        m.store(name, "A finger, rounded and bevelled (for a parent scaled %g x %g)" % (2 * hx, 2 * hy),
                scale=(2 * hx, 2 * hy, 1))


# --------------------------------------------------------------- models ----


def prims(name, materials):
    """The stored mesh's groups as glTF primitives: one material for all, or one per group."""
    groups = MESHES[name][1]
    if isinstance(materials, str):
        materials = [materials] * len(groups)
    return [(p, n, uv, t, mat) for (_, p, n, uv, t), mat in zip(groups, materials)]


def quad_mesh():
    """A unit quad in the XY plane facing -Z, uv over the whole texture."""
    m = Mesh()
    m.group("quad")
    m.quad([(-0.5, -0.5, 0), (-0.5, 0.5, 0), (0.5, 0.5, 0), (0.5, -0.5, 0)], [(0, 0), (0, 1), (1, 1), (1, 0)], (0, 0, -1))
    return m


def model_phone():
    g = Glb()
    g.material("Frame", color=(0.692, 0.711, 0.787, 1), metallic=0.9, roughness=0.3)
    g.material("Glass", color=(0.02, 0.02, 0.025, 1), metallic=0.0, roughness=0.08)
    g.material("Back", image=TEXTURES["phone_back"], image_name="phone_back", roughness=0.35)
    g.material("Camera", image=TEXTURES["phone_camera"], image_name="phone_camera", metallic=0.3, roughness=0.15)
    g.material("Board", image=TEXTURES["phone_board"], image_name="phone_board", metallic=0.1, roughness=0.45)
    g.material("Battery", image=TEXTURES["battery"], image_name="battery", metallic=0.2, roughness=0.5)
    g.material("Chip", image=TEXTURES["chip_broken"], image_name="chip_broken", roughness=0.55)
    g.material("Screen", image=TEXTURES["phone_screen"], image_name="phone_screen", unlit=True)
    quad_mesh().store("screen", "The screen: a unit quad facing -Z")
    body = g.mesh("PhoneBody", prims("phone_body", ["Frame", "Glass"]))
    g.node("Body", mesh=body)
    back = g.node("Phone_back", mesh=g.mesh("BackCover", prims("phone_backcover", "Back")), position=(0, 0, -0.07),
                  scale=(0.72, 1.44, 1))
    g.node("Phone_camera", mesh=g.mesh("Camera", prims("phone_camera", "Camera")), parent=back)
    g.node("Phone_board", mesh=g.mesh("Board", prims("phone_board", "Board")), position=(0, 0, -0.0405))
    g.node("Phone_screen", mesh=g.mesh("Screen", prims("screen", "Screen")), position=(0, 0, 0.041),
           euler=(0, 180, 0), scale=(0.68, 1.36, 1))
    g.node("Phone_battery", mesh=g.mesh("Battery", prims("battery", "Battery")), position=(0, -0.25, -0.047),
           scale=(0.5, 0.7, 0.012))
    chip = g.mesh("Chip", prims("chip", "Chip"))
    for k, x in enumerate((-0.2, 0, 0.2)):
        g.node("Chip%d" % (k + 1), mesh=chip, position=(x, 0.45, -0.047), scale=(0.16, 0.16, 0.012))
    g.write(os.path.join(ROOT, "Models/Phone/Phone.glb"))

    # The damaged battery: the pouch under a puffed pillow (Phone_battery's "Swell" shows it).
    g = Glb()
    g.material("BatteryDamaged", image=TEXTURES["battery_damage"], image_name="battery_damage", metallic=0.2,
               roughness=0.5)
    cell = g.node("Battery", mesh=g.mesh("Battery", prims("battery", "BatteryDamaged")), scale=(0.5, 0.7, 0.012))
    g.node("Swell", mesh=g.mesh("Swell", prims("battery_swell", "BatteryDamaged")), parent=cell)
    g.write(os.path.join(ROOT, "Models/Phone/BatterySwollen.glb"))


def model_tools():
    g = Glb()
    g.material("Can", image=TEXTURES["spray_can"], image_name="spray_can", metallic=0.6, roughness=0.3)
    g.node("Body", mesh=g.mesh("SprayCan", prims("spray_can", "Can")), scale=(0.16, 0.5, 1))
    g.node("Trigger", mesh=g.mesh("Nozzle", prims("spray_nozzle", "Can")), position=(0, 0.32, 0), scale=(0.1, 0.06, 1))
    g.write(os.path.join(ROOT, "Repair/SprayTool/SprayCan.glb"))

    g = Glb()
    g.material("Bristles", image=TEXTURES["brush"], image_name="brush", metallic=0.2, roughness=0.6)
    g.material("Wood", color=(0.171, 0.073, 0.033, 1), roughness=0.5)
    g.node("Head", mesh=g.mesh("BrushHead", prims("brush_head", "Bristles")), scale=(0.32, 0.22, 1))
    g.node("Handle", mesh=g.mesh("BrushHandle", prims("brush_handle", "Wood")), position=(0, -0.3, -0.01),
           scale=(0.1, 0.4, 1))
    g.write(os.path.join(ROOT, "Repair/Clean/Brush.glb"))

    g = Glb()
    g.material("Microfiber", image=TEXTURES["cloth"], image_name="cloth", roughness=0.9)
    g.node("Cloth", mesh=g.mesh("Cloth", prims("cloth", "Microfiber")), scale=(0.3, 0.3, 1))
    g.write(os.path.join(ROOT, "Repair/Clean/Cloth.glb"))

    g = Glb()
    g.material("Plug", image=TEXTURES["plug"], image_name="plug", metallic=0.3, roughness=0.35)
    g.material("Cable", color=(0.828, 0.828, 0.869, 1), roughness=0.6)
    g.node("Plug", mesh=g.mesh("Plug", prims("plug", "Plug")), scale=(0.14, 0.26, 0.05))
    g.node("Cord", mesh=g.mesh("Cord", prims("cord", "Cable")), position=(0, -2.13, 0), scale=(0.05, 4, 0.05))
    g.write(os.path.join(ROOT, "Repair/ChargeScreen/ChargeCable.glb"))

    g = Glb()
    g.material("LampBody", image=TEXTURES["uv_lamp"], image_name="uv_lamp", metallic=0.5, roughness=0.35)
    g.node("Lamp", mesh=g.mesh("UVLamp", prims("uv_lamp", "LampBody")), scale=(0.42, 0.1, 0.06))
    g.write(os.path.join(ROOT, "Repair/LockScreen/UVLamp.glb"))

    g = Glb()
    g.material("Scanner", image=TEXTURES["scanner"], image_name="scanner", metallic=0.1, roughness=0.4)
    g.node("Body", mesh=g.mesh("Scanner", prims("scanner", "Scanner")), scale=(1.0, 0.2, 0.08))
    g.write(os.path.join(ROOT, "Repair/Scanner/Scanner.glb"))

    g = Glb()
    g.material("Plastic", color=(0.085, 0.10, 0.13, 1), roughness=0.55)
    g.node("Tray", mesh=g.mesh("Tray", prims("tray", "Plastic")), position=(0, -0.05, 0), scale=(1.6, 0.1, 0.9))
    g.write(os.path.join(ROOT, "Repair/Tray.glb"))

    # The hand: one skinned mesh over the joints Palm, Index, Middle and Thumb as
    # Repair/Hand.prefab places them (its clips bend them), nails on the side the camera sees;
    # and the lamp hand's rigid fist and thumb.
    g = Glb()
    g.material("Skin", color=(0.748, 0.367, 0.214, 1), roughness=0.6)
    g.material("Nail", color=(0.86, 0.55, 0.50, 1), roughness=0.3)
    joints = (("Palm", (0, 0, 0), (0, 0, 0)), ("Index", (-0.06, 0.17, 0), (5, 0, 0)),
              ("Middle", (0.04, 0.17, 0), (5, 0, 0)), ("Thumb", (-0.15, -0.02, 0), (0, 0, 20)))
    rests = [rest_matrix(p, e) for _, p, e in joints]
    skin, nails = Part(), Part()
    # The palm (with its two curled fingers) on the Palm joint, in the hand's units.
    for _, pos, nrm, uv, tris in MESHES["hand_palm"][1]:
        sc = np.array([0.3, 0.34, 1.0])
        n = nrm / sc
        skin.add(pos * sc, n / np.linalg.norm(n, axis=1, keepdims=True), uv, tris, lambda q: [(0, 1.0)])

    def finger(k, length, r, along_x=False):
        """A capsule finger from the joint's knuckle; the base blends into the palm."""
        rest = rests[k]

        def place(mesh, flat=0.8):
            pos, nrm, uv, tris = flip(mesh)
            pos = np.asarray(pos) * [1, 1, flat]
            nrm = np.asarray(nrm) / [1, 1, flat]
            if along_x:  # lay the finger along -X (a quarter turn about Z)
                pos, nrm = pos[:, [1, 0, 2]] * [-1, 1, 1], nrm[:, [1, 0, 2]] * [-1, 1, 1]
            along = -pos[:, 0] if along_x else pos[:, 1]
            world = (rest @ np.c_[pos, np.ones(len(pos))].T).T[:, :3]
            wn = (rest[:3, :3] @ nrm.T).T
            return world, wn / np.linalg.norm(wn, axis=1, keepdims=True), uv, tris, along

        pos, nrm, uv, tris, along = place(capsule(0, 0, 0.0, length - r, r, lambda a, v: (0.5, 0.5)))
        table = {tuple(np.round(q, 6)): a for q, a in zip(pos, along)}
        skin.add(pos, nrm, uv, tris, lambda q: blend(table[tuple(np.round(q, 6))], -0.01, 0.05, 0, k))
        pos, nrm, uv, tris, _ = place(ellipsoid((0, length - r - 0.004, -r * 0.98), (r * 0.62, r * 0.8, r * 0.22),
                                                lambda d: (0.5, 0.5), seg=12, rings=6), flat=1.0)
        nails.add(pos, nrm, uv, tris, lambda q: [(k, 1.0)])

    finger(1, 0.18, 0.033)
    finger(2, 0.2, 0.033)
    finger(3, 0.14, 0.034, along_x=True)
    nodes = []
    for name, pos, euler in joints:
        nodes.append(g.node(name, position=pos, euler=euler, parent=nodes[0] if nodes else None))
    hand_skin = g.skin("HandSkin", nodes, rests)
    g.node("Hand", mesh=g.mesh("Hand", [skin.primitive("Skin"), nails.primitive("Nail")], skinned=True),
           skin=hand_skin)
    lamp = g.node("LampHand", position=(0.8, 0, 0))
    g.node("Fist", mesh=g.mesh("Fist", prims("hand_fist", "Skin")), parent=lamp, position=(0.32, -0.05, 0),
           scale=(0.3, 0.34, 1))
    g.node("Thumb", mesh=g.mesh("Thumb", prims("hand_thumb", "Skin")), parent=lamp, position=(0.14, 0.02, -0.001),
           euler=(0, 0, 20), scale=(0.14, 0.07, 1))
    g.write(os.path.join(ROOT, "Repair/Hand/Hand.glb"))


# --------------------------------------------------------------- worker ----
# The shop's worker (Characters/): a rounded body skinned to Hips (0, 0.3), Spine (0, 0.5) and
# Head (0, 0.7), facing -Z, about 1 unit tall; hair and shirt parts that the avatar swaps.

BONES = (("Hips", (0, 0.3, 0)), ("Spine", (0, 0.5, 0)), ("Head", (0, 0.7, 0)))


class Part:
    """Vertices with uv and bone weights (joint indices into the part's own skin)."""

    def __init__(self):
        self.p, self.n, self.uv, self.j, self.w, self.t = [], [], [], [], [], []

    def add(self, pos, nrm, uv, tris, weights):
        """weights(position) -> [(joint, weight), ...]."""
        base = len(self.p)
        for q, n, t in zip(pos, nrm, uv):
            self.p.append(q)
            self.n.append(n)
            self.uv.append(t)
            jw = (list(weights(q)) + [(0, 0.0)] * 4)[:4]
            self.j.append([k for k, _ in jw])
            self.w.append([x for _, x in jw])
        self.t += [(a + base, b + base, c + base) for a, b, c in tris]

    def primitive(self, material):
        return (self.p, self.n, self.uv, self.t, material, self.j, self.w)


def ellipsoid(c, r, uvf, seg=20, rings=14, polar=None):
    """An ellipsoid at c with radii r, facing out; polar(azimuth) limits it to a cap from the
    top pole (radians from +Y). uvf(unit direction) gives the uv of a point."""
    pos, nrm, uv, tris = [], [], [], []
    for i in range(rings + 1):
        for k in range(seg + 1):
            az = 2 * math.pi * k / seg
            lim = polar(az) if polar else math.pi
            th = lim * i / rings
            d = np.array([math.sin(th) * math.sin(az), math.cos(th), -math.sin(th) * math.cos(az)])
            pos.append(tuple(np.asarray(c) + d * r))
            n = d / np.asarray(r, float)
            nrm.append(tuple(n / np.linalg.norm(n)))
            uv.append(uvf(d))
    for i in range(rings):
        for k in range(seg):
            a, b = i * (seg + 1) + k, i * (seg + 1) + k + 1
            c2, d2 = a + seg + 1, b + seg + 1
            tris += [(a, c2, b), (b, c2, d2)]
    return pos, nrm, uv, tris


def capsule(x, z, y0, y1, r, uvf, seg=16):
    """A vertical capsule around (x, z) from y0 to y1 (the caps' centres), facing out."""
    prof = []
    for k in range(7):
        a = math.pi / 2 * k / 6
        prof.append((r * math.sin(a), y0 - r * math.cos(a)))
    for k in range(7):
        a = math.pi / 2 * k / 6
        prof.append((r * math.cos(a), y1 + r * math.sin(a)))
    pos, nrm, uv, tris = [], [], [], []
    for i, (pr, py) in enumerate(prof):
        # the normal from the centre of the nearer cap (or straight out on the cylinder)
        cy = y0 if py < y0 else y1 if py > y1 else py
        for k in range(seg + 1):
            az = 2 * math.pi * k / seg
            d = (math.sin(az), 0.0, -math.cos(az))
            q = (x + pr * d[0], py, z + pr * d[2])
            n = np.array([q[0] - x, py - cy, q[2] - z])
            pos.append(q)
            nrm.append(tuple(n / (np.linalg.norm(n) or 1)))
            uv.append(uvf(k / seg, (py - y0 + r) / (y1 - y0 + 2 * r)))
    for i in range(len(prof) - 1):
        for k in range(seg):
            a, b = i * (seg + 1) + k, i * (seg + 1) + k + 1
            tris += [(a, b, a + seg + 1), (b, b + seg + 1, a + seg + 1)]
    return pos, nrm, uv, tris


def flip(mesh):
    """Triangles wound the engine's way (clockwise seen from outside)."""
    p, n, uv, t = mesh
    return p, n, uv, [(a, c, b) for a, b, c in t]


def blend(y, lo, hi, a, b):
    """Weights on joints a and b across y from lo (all a) to hi (all b)."""
    t = min(max((y - lo) / (hi - lo), 0.0), 1.0)
    t = t * t * (3 - 2 * t)
    return [(a, 1 - t), (b, t)] if 0 < t < 1 else [(a if t == 0 else b, 1.0)]


def normal_map(height, strength):
    """A tangent-space normal map (linear; x along +u, y along +v, which runs up the picture)
    of a height field given with row 0 at the top, its slopes times strength per texel."""
    h, w = height.shape
    du = np.gradient(height, axis=1) * w
    dv = -np.gradient(height, axis=0) * h
    n = np.stack([-strength * du, -strength * dv, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    img = np.ones((h, w, 4))
    img[..., :3] = n * 0.5 + 0.5
    return img


def worker_textures():
    """Body atlas (128 x 128): the face over the left 64 x 64 of the top, colour swatches below."""
    w = h = 128
    img = canvas(w, h, (0.98, 0.80, 0.66))  # skin
    img[..., :3] *= (0.97 + 0.05 * noise(w, h, 6))[..., None]
    # Face (top-left 64 x 64, seen from the front): eyes with a catch light, brows, a smile, cheeks.
    for ex in (22, 42):
        paint(img, disc(w, h, ex, 28, 5.2), (1, 1, 1))
        paint(img, disc(w, h, ex + 0.6, 28.6, 3.6), (0.22, 0.14, 0.09))
        paint(img, disc(w, h, ex - 0.8, 27, 1.3), (1, 1, 1))
        paint(img, rrect_mask(w, h, ex - 5, 18.5, ex + 5, 20.5, 1), (0.35, 0.22, 0.14))
    for ex in (14, 50):
        paint(img, disc(w, h, ex, 38, 5, 4), (0.95, 0.50, 0.45), 0.45)
    yy, xx = np.mgrid[0:h, 0:w] + 0.5
    smile = np.clip(1.2 - np.abs(np.hypot(xx - 32, (yy - 34) * 1.1) - 10), 0, 1) * (yy > 38) * (np.abs(xx - 32) < 9)
    paint(img, smile, (0.55, 0.20, 0.18))
    paint(img, disc(w, h, 32, 34.5, 2.2, 1.5), (0.90, 0.62, 0.50), 0.8)  # the nose's highlight
    # Swatches: 32 x 32 squares in the bottom half (x from 0: trousers, shoes, scarf, undershirt).
    for k, rgb in enumerate(((0.16, 0.22, 0.40), (0.28, 0.17, 0.10), (0.10, 0.38, 0.90), (0.86, 0.88, 0.92))):
        paint(img, rrect_mask(w, h, k * 32 - 2, 62, k * 32 + 34, 130, 2), rgb)
    img[64:, :, :3] *= (0.94 + 0.08 * noise(w, 64, 3))[..., None]
    texture("worker_body", img)

    def hair(name, rgb):
        w2 = h2 = 64
        im = canvas(w2, h2, rgb)
        u, t = grid(w2, h2)
        strands = 0.5 + 0.5 * np.sin(u * 2 * math.pi * 9 + 2.5 * noise(w2, h2, 12))
        im[..., :3] *= (0.78 + 0.3 * strands)[..., None]
        im[..., :3] *= (1.1 - 0.3 * t)[..., None]  # lighter on top
        texture(name, im)
        texture(name + "_normal", normal_map(strands, 0.012))  # the strands' grooves

    hair("worker_hair1", (0.42, 0.25, 0.13))
    hair("worker_hair2", (0.16, 0.12, 0.12))
    # Shirt: green and white stripes around the body, a pocket and a badge; u around, v up.
    w, h = 128, 128
    u, t = grid(w, h)
    img = canvas(w, h, (0.96, 0.97, 0.95))
    stripe = ((t * 9) % 1.0) < 0.5
    paint(img, stripe.astype(float), (0.20, 0.66, 0.38))
    img[..., :3] *= (0.94 + 0.06 * noise(w, h, 4))[..., None]
    # Front (u near 0 and 1 faces -Z): a pocket on the left breast and a round badge on the right.
    paint(img, rrect_mask(w, h, 106, 28, 124, 48, 2.5), (0.12, 0.45, 0.25))
    paint(img, rrect_mask(w, h, 107.5, 31, 122.5, 46.5, 1.5), (0.97, 0.97, 0.95))
    paint(img, disc(w, h, 12, 38, 7), (1.0, 0.62, 0.12))
    paint(img, rrect_mask(w, h, 8.5, 32.5, 15.5, 43.5, 1.5), (1, 1, 1))  # the shop's mark: a small phone
    paint(img, rrect_mask(w, h, 10, 34, 14, 41, 0.5), (1.0, 0.62, 0.12))
    # Sleeves' and hem's darker cuffs (bottom rows).
    paint(img, (t > 0.94).astype(float), (0.12, 0.45, 0.25))
    texture("worker_shirt1", img)


def worker_model():
    worker_textures()
    swatch = lambda k: (k * 0.25 + 0.125, 0.25)  # the body atlas' swatches (v up)
    skin = (0.75, 0.75)  # a skin texel right of the face

    def face_uv(d):
        # The front half of the head (z < 0) over the face square; the rest on plain skin.
        if d[2] < -0.05:
            return (0.25 + d[0] * 0.23, 0.75 + d[1] * 0.23)
        return (0.75, 0.8)

    body = Part()
    head_w = lambda q: [(2, 1.0)]
    hips_w = lambda q: [(0, 1.0)]
    # Legs (trousers) and shoes on the hips; the torso from hips to spine; arms on the spine.
    for x in (-0.065, 0.065):
        body.add(*flip(capsule(x, 0.0, 0.1, 0.28, 0.056, lambda a, v: swatch(0))), hips_w)
        body.add(*flip(ellipsoid((x * 1.1, 0.035, -0.025), (0.062, 0.038, 0.092), lambda d: swatch(1), seg=14,
                                 rings=8)), hips_w)
    body.add(*flip(ellipsoid((0, 0.45, 0), (0.145, 0.2, 0.1), lambda d: swatch(3))),
             lambda q: blend(q[1], 0.36, 0.56, 0, 1))
    body.add(*flip(ellipsoid((0, 0.3, 0), (0.128, 0.07, 0.088), lambda d: swatch(0), seg=24, rings=10)),
             lambda q: [(0, 1.0)])  # the trousers' seat, joining legs and torso
    for x in (-0.185, 0.185):
        body.add(*flip(capsule(x, 0.0, 0.33, 0.55, 0.042, lambda a, v: skin)), lambda q: [(1, 1.0)])
    # Neck under a blue scarf, the head with its face, ears.
    body.add(*flip(capsule(0, 0.0, 0.62, 0.72, 0.045, lambda a, v: skin)), lambda q: blend(q[1], 0.64, 0.7, 1, 2))
    body.add(*flip(ellipsoid((0, 0.695, 0), (0.08, 0.055, 0.078), lambda d: swatch(2), seg=16, rings=8)),
             lambda q: blend(q[1], 0.64, 0.7, 1, 2))
    body.add(*flip(ellipsoid((0, 0.875, 0), (0.14, 0.145, 0.13), face_uv, seg=24, rings=16)), head_w)
    for x in (-0.138, 0.138):
        body.add(*flip(ellipsoid((x, 0.87, 0.005), (0.022, 0.034, 0.02), lambda d: skin, seg=10, rings=6)), head_w)

    def skinned(name, part, material, joints, image):
        g = Glb()
        bump = TEXTURES.get(image + "_normal")
        g.material(material, image=TEXTURES[image], image_name=image, roughness=0.7, normal=bump)
        root = g.node("Root")
        nodes, parent = [], root
        for bone, (x, y, z) in BONES:
            py = y - (nodes and BONES[len(nodes) - 1][1][1] or 0)
            parent = g.node(bone, position=(0, py, 0), parent=parent)
            nodes.append(parent)
        chosen = [nodes[k] for k in joints]
        skin = g.skin(name + "Skin", chosen, [BONES[k][1] for k in joints])
        g.node(name, mesh=g.mesh(name, [part.primitive(material)], skinned=True), skin=skin)
        return g

    skinned("Body", body, "Body", (0, 1, 2), "worker_body").write(os.path.join(ROOT, "Characters/Avatar/Worker.glb"))

    # Hair 1: a short cut with a side quiff; hair 2: a cap of dark hair with a bun.
    def cap(front, side, back):
        def polar(az):
            c = math.cos(az)  # 1 at the front (-Z), -1 at the back
            return (front * (1 + c) / 2 + back * (1 - c) / 2) if c < 0 else (front * c + side * (1 - c))
        return polar

    h1 = Part()
    h1.add(*flip(ellipsoid((0, 0.885, 0.004), (0.152, 0.155, 0.142), lambda d: (0.5 + d[0] * 0.45, 0.5 + d[1] * 0.45),
                           seg=24, rings=10, polar=cap(0.95, 1.45, 1.9))), lambda q: [(0, 1.0)])
    h1.add(*flip(ellipsoid((-0.05, 1.0, -0.06), (0.085, 0.045, 0.07), lambda d: (0.3, 0.9), seg=14, rings=8)),
           lambda q: [(0, 1.0)])
    skinned("Hair1", h1, "Hair1", (2,), "worker_hair1").write(os.path.join(ROOT, "Characters/Parts/Hair1.glb"))

    h2 = Part()
    h2.add(*flip(ellipsoid((0, 0.885, 0.004), (0.15, 0.153, 0.14), lambda d: (0.5 + d[0] * 0.45, 0.5 + d[1] * 0.45),
                           seg=24, rings=10, polar=cap(1.05, 1.6, 2.1))), lambda q: [(0, 1.0)])
    h2.add(*flip(ellipsoid((0, 1.045, 0.04), (0.07, 0.06, 0.065), lambda d: (0.5 + d[0] * 0.4, 0.5 + d[1] * 0.4),
                           seg=16, rings=10)), lambda q: [(0, 1.0)])
    skinned("Hair2", h2, "Hair2", (2,), "worker_hair2").write(os.path.join(ROOT, "Characters/Parts/Hair2.glb"))

    # Shirt: a shell over the torso and short sleeves, u around the body (0 at the front).
    sh = Part()
    wrap = lambda d: ((math.atan2(d[0], -d[2]) / (2 * math.pi)) % 1.0, 0.1 + 0.8 * (d[1] + 1) / 2)
    torso = ellipsoid((0, 0.45, 0), (0.158, 0.212, 0.112), wrap, seg=24, rings=14, polar=lambda az: 2.75)
    sh.add(*flip(torso), lambda q: blend(q[1], 0.36, 0.56, 0, 1))
    for x in (-0.185, 0.185):
        sleeve = capsule(x, 0.0, 0.49, 0.55, 0.052, lambda a, v: (0.3 + 0.4 * a, 0.05 + 0.9 * v), seg=14)
        keep = [k for k, q in enumerate(sleeve[0]) if q[1] >= 0.45]
        remap = {o: k for k, o in enumerate(keep)}
        tris = [tuple(remap[i] for i in t) for t in sleeve[3] if all(i in remap for i in t)]
        sleeve = ([sleeve[0][k] for k in keep], [sleeve[1][k] for k in keep], [sleeve[2][k] for k in keep], tris)
        sh.add(*flip(sleeve), lambda q: [(1, 1.0)])
    skinned("Shirt1", sh, "Shirt1", (0, 1), "worker_shirt1").write(os.path.join(ROOT, "Characters/Parts/Shirt1.glb"))


def main():
    phone_body()
    phone_textures()
    chips()
    battery()
    board()
    back_cover()
    camera()
    stage()
    tray()
    spray_can()
    cloth()
    brush()
    charge_cable()
    uv_lamp()
    scanner()
    hand()
    model_phone()
    model_tools()
    worker_model()


if __name__ == "__main__":
    main()
