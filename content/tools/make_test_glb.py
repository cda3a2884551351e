#!/usr/bin/python3
"""Writes the small binary glTF the import tests pack (tests/data/gltf/Lamp.glb).

    content/tools/make_test_glb.py [OUT.glb]

A desk lamp in glTF's own terms (right-handed, +Y up, metres):
  Base    a box (0.4 x 0.1 x 0.4), material "Metal" (textured, normal map, no tangents in the file,
          two uv sets and vertex colours)
    Arm   at (0, 0.3, 0.1), turned 30 degrees about X; a quad, material "Glass" (blend, double-sided,
          emissive (0.5, 0.25, 0) at strength 2)
      Shade  at (0, 0.2, 0); a quad with tangents in the file, material "Metal"
    Bulb  at (0, 0.25, 0); a spot light (KHR_lights_punctual)
  Cable   a skinned strip over the joints Bone0 (at (0.5, 0, 0)) and its child Bone1 (0.5 further on X)
  Bone0 / Bone1
  View    a perspective camera (yfov 0.8)
Animation "Swing" (1 s): Arm moves from y 0.3 to 0.5 (linear) and turns 90 degrees about Y (linear),
its scale steps to 2 at 0.5 s; Bone1 turns 45 degrees about Z.
"""
import math
import os
import sys

import numpy as np

import png_writer
from glb_writer import Buffer

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "../../tests/data/gltf/Lamp.glb")


png = png_writer.png_bytes


def box(sx, sy, sz):
    """24 vertices (4 per face, counter-clockwise from outside), normals, uv."""
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    pos, nrm, uv, idx = [], [], [], []
    half = np.array([sx, sy, sz]) / 2
    for n, u, v in faces:
        n, u, v = map(np.array, (n, u, v))
        base = len(pos)
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            pos.append((n + cu * u + cv * v) * half)
            nrm.append(n)
            uv.append(((cu + 1) / 2, (1 - cv) / 2))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return (np.array(pos, np.float32), np.array(nrm, np.float32), np.array(uv, np.float32),
            np.array(idx, np.uint16))


def quad(w, h):
    pos = np.array([[-w / 2, -h / 2, 0], [w / 2, -h / 2, 0], [w / 2, h / 2, 0], [-w / 2, h / 2, 0]], np.float32)
    nrm = np.tile(np.array([0, 0, 1], np.float32), (4, 1))
    uv = np.array([[0, 1], [1, 1], [1, 0], [0, 0]], np.float32)
    return pos, nrm, uv, np.array([0, 1, 2, 0, 2, 3], np.uint16)


def axis_angle(axis, degrees):
    a = math.radians(degrees) / 2
    x, y, z = axis
    return [x * math.sin(a), y * math.sin(a), z * math.sin(a), math.cos(a)]


def main():
    b = Buffer(bound=lambda values: [float(x) for x in values])
    meshes = []

    # Base: no tangents in the file (the packer computes them), two uv sets, vertex colours.
    p, n, uv, idx = box(0.4, 0.1, 0.4)
    colors = np.tile(np.array([1.0, 0.5, 0.25, 1.0], np.float32), (len(p), 1))
    meshes.append({"name": "BaseMesh", "primitives": [{
        "attributes": {"POSITION": b.accessor(p, "VEC3", target=34962, bounds=True),
                       "NORMAL": b.accessor(n, "VEC3", target=34962),
                       "TEXCOORD_0": b.accessor(uv, "VEC2", target=34962),
                       "TEXCOORD_1": b.accessor(uv * 0.5, "VEC2", target=34962),
                       "COLOR_0": b.accessor(colors, "VEC4", target=34962)},
        "indices": b.accessor(idx, "SCALAR", 5123, target=34963), "material": 0}]})

    # Arm: a quad in the second material.
    p, n, uv, idx = quad(0.1, 0.3)
    meshes.append({"name": "ArmMesh", "primitives": [{
        "attributes": {"POSITION": b.accessor(p, "VEC3", bounds=True), "NORMAL": b.accessor(n, "VEC3"),
                       "TEXCOORD_0": b.accessor(uv, "VEC2")},
        "indices": b.accessor(idx, "SCALAR", 5123), "material": 1}]})

    # Shade: a quad with tangents (+X, w +1: glTF's bitangent cross(N, T) * w = +Y, up the image).
    p, n, uv, idx = quad(0.2, 0.2)
    tangents = np.tile(np.array([1, 0, 0, 1], np.float32), (4, 1))
    meshes.append({"name": "ShadeMesh", "primitives": [{
        "attributes": {"POSITION": b.accessor(p, "VEC3", bounds=True), "NORMAL": b.accessor(n, "VEC3"),
                       "TANGENT": b.accessor(tangents, "VEC4"), "TEXCOORD_0": b.accessor(uv, "VEC2")},
        "indices": b.accessor(idx, "SCALAR", 5123), "material": 0}]})

    # Cable: a strip along +X from 0.5 to 1.5 over two joints (weights by distance).
    xs = np.linspace(0.5, 1.5, 5, dtype=np.float32)
    p = np.array([[x, y, 0] for x in xs for y in (-0.02, 0.02)], np.float32)
    n = np.tile(np.array([0, 0, 1], np.float32), (len(p), 1))
    joints = np.array([[0, 1, 0, 0]] * len(p), np.uint8)
    t = np.clip((p[:, 0] - 0.5), 0, 1)
    weights = np.stack([1 - t, t, np.zeros_like(t), np.zeros_like(t)], axis=1).astype(np.float32)
    idx = []
    for k in range(len(xs) - 1):
        a = 2 * k
        idx += [a, a + 2, a + 3, a, a + 3, a + 1]
    meshes.append({"name": "CableMesh", "primitives": [{
        "attributes": {"POSITION": b.accessor(p, "VEC3", bounds=True), "NORMAL": b.accessor(n, "VEC3"),
                       "JOINTS_0": b.accessor(joints, "VEC4", 5121), "WEIGHTS_0": b.accessor(weights, "VEC4")},
        "indices": b.accessor(np.array(idx, np.uint16), "SCALAR", 5123), "material": 0}]})
    # Inverse bind matrices (column-major): the joints at x 0.5 and x 1.0.
    ibm = np.zeros((2, 16), np.float32)
    for j, x in enumerate((0.5, 1.0)):
        m = np.eye(4, dtype=np.float32)
        m[0, 3] = -x
        ibm[j] = m.T.reshape(16)
    ibm_acc = b.accessor(ibm, "MAT4")

    # The texture: 4 x 4, red on top, blue below.
    pixels = []
    for y in range(4):
        pixels += [255, 0, 0, 255] * 4 if y < 2 else [0, 0, 255, 255] * 4
    image_view = b.view(png(4, 4, pixels))

    # Animation "Swing".
    times = b.accessor(np.array([[0], [1]], np.float32), "SCALAR", bounds=True)
    step_times = b.accessor(np.array([[0], [0.5]], np.float32), "SCALAR", bounds=True)
    moves = b.accessor(np.array([[0, 0.3, 0.1], [0, 0.5, 0.1]], np.float32), "VEC3")
    # The arm's turn: about X by 30 (its rest), then 90 about Y on top.
    q0 = np.array(axis_angle((1, 0, 0), 30))
    qy = np.array(axis_angle((0, 1, 0), 90))
    (x1, y1, z1, w1), (x2, y2, z2, w2) = qy, q0  # qy * q0
    q1 = np.array([w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
                   w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2])
    turns = b.accessor(np.array([q0, q1], np.float32), "VEC4")
    scales = b.accessor(np.array([[1, 1, 1], [2, 2, 2]], np.float32), "VEC3")
    bend = b.accessor(np.array([axis_angle((0, 0, 1), 0), axis_angle((0, 0, 1), 45)], np.float32), "VEC4")

    nodes = [
        {"name": "Base", "mesh": 0, "children": [1, 3]},                                              # 0
        {"name": "Arm", "mesh": 1, "translation": [0, 0.3, 0.1], "rotation": axis_angle((1, 0, 0), 30),
         "children": [2]},                                                                            # 1
        {"name": "Shade", "mesh": 2, "translation": [0, 0.2, 0]},                                     # 2
        {"name": "Bulb", "translation": [0, 0.25, 0], "extensions": {"KHR_lights_punctual": {"light": 0}}},  # 3
        {"name": "Cable", "mesh": 3, "skin": 0},                                                      # 4
        {"name": "Bone0", "translation": [0.5, 0, 0], "children": [6]},                               # 5
        {"name": "Bone1", "translation": [0.5, 0, 0]},                                                # 6
        {"name": "View", "camera": 0, "translation": [0, 1, 3]},                                      # 7
    ]
    doc = {
        "asset": {"version": "2.0", "generator": "vornix make_test_glb.py"},
        "extensionsUsed": ["KHR_lights_punctual", "KHR_materials_emissive_strength"],
        "scene": 0,
        "scenes": [{"nodes": [0, 4, 5, 7]}],
        "nodes": nodes,
        "meshes": meshes,
        "skins": [{"name": "CableSkin", "joints": [5, 6], "skeleton": 5, "inverseBindMatrices": ibm_acc}],
        "materials": [
            {"name": "Metal", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.7, 0.6, 1], "metallicFactor": 0.9,
                                                      "roughnessFactor": 0.3, "baseColorTexture": {"index": 0}},
             "normalTexture": {"index": 1, "scale": 0.5}},
            {"name": "Glass", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 1, 0.5], "metallicFactor": 0,
                                                      "roughnessFactor": 0.1},
             "emissiveFactor": [0.5, 0.25, 0], "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2}},
             "alphaMode": "BLEND", "doubleSided": True},
        ],
        "textures": [{"source": 0, "sampler": 0}, {"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9729}],
        "images": [{"name": "Stripes", "bufferView": image_view, "mimeType": "image/png"}],
        "cameras": [{"type": "perspective", "perspective": {"yfov": 0.8, "znear": 0.05, "zfar": 50}}],
        "extensions": {"KHR_lights_punctual": {"lights": [
            {"type": "spot", "color": [1, 0.9, 0.8], "intensity": 2, "range": 5,
             "spot": {"innerConeAngle": 0.2, "outerConeAngle": 0.5}}]}},
        "animations": [{"name": "Swing", "samplers": [
            {"input": times, "output": moves, "interpolation": "LINEAR"},
            {"input": times, "output": turns, "interpolation": "LINEAR"},
            {"input": step_times, "output": scales, "interpolation": "STEP"},
            {"input": times, "output": bend, "interpolation": "LINEAR"}],
            "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                         {"sampler": 1, "target": {"node": 1, "path": "rotation"}},
                         {"sampler": 2, "target": {"node": 1, "path": "scale"}},
                         {"sampler": 3, "target": {"node": 6, "path": "rotation"}}]}],
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.bin)}],
    }
    data = b.glb(doc)
    with open(OUT, "wb") as f:
        f.write(data)
    print(f"{os.path.normpath(OUT)}: {len(data)} bytes")


if __name__ == "__main__":
    main()
