"""A small binary glTF 2.0 writer (numpy only) for the art scripts.

Callers give everything in the engine's space (left-handed, +Y up, +Z forward, triangles as
the engine's meshes wind them, uv with v up); the writer turns it into glTF's right-handed
space the way the packer's import turns it back: z of positions, normals and translations is
negated, rotations (x, y, z, w) become (-x, -y, z, w), matrices S*M*S with S = diag(1, 1, -1),
triangles are wound the other way and v becomes 1 - v. A mesh written here is therefore
imported with the very positions, normals, uv and triangles it was given.

    g = Glb()
    g.material("Metal", color=(0.8, 0.8, 0.8, 1), metallic=0.9, roughness=0.3, image=png_bytes)
    body = g.mesh("Body", [(positions, normals, uv, triangles, "Metal")])
    g.node("Body", mesh=body, position=(0, 0, 0), euler=(0, 0, 0), scale=(1, 1, 1))
    g.write(path)
"""
import json
import math
import os
import struct

import numpy as np

ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
FLOAT, UNSIGNED_BYTE, UNSIGNED_SHORT, UNSIGNED_INT = 5126, 5121, 5123, 5125


def euler_quat(deg):
    """The engine's Euler rotation (Z, then X, then Y) as a quaternion (x, y, z, w)."""
    def axis(a, i):
        h = math.radians(a) / 2
        q = [0.0, 0.0, 0.0, math.cos(h)]
        q[i] = math.sin(h)
        return q

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]

    x, y, z = deg
    return mul(mul(axis(y, 1), axis(x, 0)), axis(z, 2))


def translation(p):
    m = np.eye(4)
    m[:3, 3] = p
    return m


def rest_matrix(position=(0, 0, 0), euler=(0, 0, 0)):
    """The engine's local transform of a node (translation, then the Euler rotation) as 4 x 4."""
    x, y, z, w = euler_quat(euler)
    r = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                  [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                  [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])
    m = translation(position)
    m[:3, :3] = r
    return m


def _clean(values):
    """Rounded floats for the JSON part (stable text, no -0)."""
    return [float(round(v, 6)) + 0.0 for v in values]


class Buffer:
    """One binary buffer with its views and accessors (views 4-byte aligned); `bound` writes an
    accessor's min and max."""

    def __init__(self, bound=_clean):
        self.bin = bytearray()
        self.views, self.accessors = [], []
        self.bound = bound

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin += b"\x00"
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.views.append(v)
        return len(self.views) - 1

    def accessor(self, array, kind, component=FLOAT, target=None, normalized=False, bounds=False):
        array = np.ascontiguousarray(array)
        a = {"bufferView": self.view(array.tobytes(), target), "componentType": component,
             "count": int(array.shape[0]), "type": kind}
        if normalized:
            a["normalized"] = True
        if bounds:
            a["min"] = self.bound(array.min(axis=0))
            a["max"] = self.bound(array.max(axis=0))
        self.accessors.append(a)
        return len(self.accessors) - 1

    def glb(self, doc, sort_keys=False):
        """The .glb file of doc, its accessors, views and buffer filled in from this buffer."""
        while len(self.bin) % 4:
            self.bin += b"\x00"
        doc["accessors"], doc["bufferViews"] = self.accessors, self.views
        doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(doc, separators=(",", ":"), sort_keys=sort_keys).encode()
        text += b" " * (-len(text) % 4)
        body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(self.bin), 0x004E4942)
        return struct.pack("<III", 0x46546C67, 2, 12 + len(body) + len(self.bin)) + body + bytes(self.bin)


class Glb(Buffer):
    def __init__(self, generator="vornix content/tools"):
        super().__init__()
        self.generator = generator
        self.meshes, self.nodes, self.roots, self.skins = [], [], [], []
        self.materials, self.material_index = [], {}
        self.images, self.textures = [], []
        self.image_index = {}

    # ---- materials

    def _texture(self, png, name):
        key = bytes(png)
        if key not in self.image_index:
            self.images.append({"name": name, "bufferView": self.view(key), "mimeType": "image/png"})
            self.textures.append({"source": len(self.images) - 1})
            self.image_index[key] = len(self.textures) - 1
        return {"index": self.image_index[key]}

    def material(self, name, color=(1, 1, 1, 1), metallic=0.0, roughness=0.6, image=None, image_name=None,
                 normal=None, normal_scale=1.0, emissive=None, emissive_image=None, alpha="OPAQUE",
                 double_sided=False, unlit=False):
        """A metallic-roughness material; image, normal and emissive_image are PNG bytes."""
        pbr = {"baseColorFactor": _clean(color), "metallicFactor": float(metallic),
               "roughnessFactor": float(roughness)}
        if image is not None:
            pbr["baseColorTexture"] = self._texture(image, image_name or name)
        m = {"name": name, "pbrMetallicRoughness": pbr}
        if normal is not None:
            m["normalTexture"] = dict(self._texture(normal, (image_name or name) + "_normal"), scale=float(normal_scale))
        if emissive is not None:
            m["emissiveFactor"] = _clean(emissive)
        if emissive_image is not None:
            m["emissiveTexture"] = self._texture(emissive_image, (image_name or name) + "_emission")
        if alpha != "OPAQUE":
            m["alphaMode"] = alpha
        if double_sided:
            m["doubleSided"] = True
        if unlit:
            m["extensions"] = {"KHR_materials_unlit": {}}
        self.materials.append(m)
        self.material_index[name] = len(self.materials) - 1
        return len(self.materials) - 1

    # ---- meshes and nodes

    def mesh(self, name, primitives, skinned=False):
        """primitives: [(positions, normals, uv, triangles, material name[, joints, weights])].

        positions, normals: N x 3; uv: N x 2 (v up); triangles: M x 3 as the engine winds them;
        joints (N x 4 integers) and weights (N x 4) for a skinned mesh."""
        prims = []
        for p in primitives:
            pos, nrm, uv, tri, mat = p[:5]
            pos = np.array(pos, np.float32).reshape(-1, 3) * np.float32([1, 1, -1])
            nrm = np.array(nrm, np.float32).reshape(-1, 3) * np.float32([1, 1, -1])
            tex = np.array(uv, np.float32).reshape(-1, 2)
            tex = np.stack([tex[:, 0], 1 - tex[:, 1]], axis=1).astype(np.float32)
            tri = np.array(tri, np.int64).reshape(-1, 3)[:, [0, 2, 1]]
            itype = UNSIGNED_SHORT if len(pos) < 65536 else UNSIGNED_INT
            idx = tri.reshape(-1).astype(np.uint16 if itype == UNSIGNED_SHORT else np.uint32)
            attrs = {"POSITION": self.accessor(pos, "VEC3", target=ARRAY_BUFFER, bounds=True),
                     "NORMAL": self.accessor(nrm, "VEC3", target=ARRAY_BUFFER),
                     "TEXCOORD_0": self.accessor(tex, "VEC2", target=ARRAY_BUFFER)}
            if skinned:
                joints, weights = p[5], p[6]
                attrs["JOINTS_0"] = self.accessor(np.array(joints, np.uint8).reshape(-1, 4), "VEC4", UNSIGNED_BYTE,
                                                   target=ARRAY_BUFFER)
                attrs["WEIGHTS_0"] = self.accessor(np.array(weights, np.float32).reshape(-1, 4), "VEC4",
                                                    target=ARRAY_BUFFER)
            prims.append({"attributes": attrs, "indices": self.accessor(idx, "SCALAR", itype, ELEMENT_ARRAY_BUFFER),
                          "material": self.material_index[mat]})
        self.meshes.append({"name": name, "primitives": prims})
        return len(self.meshes) - 1

    def node(self, name, mesh=None, position=None, euler=None, scale=None, parent=None, skin=None):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = mesh
        if skin is not None:
            n["skin"] = skin
        if position is not None and any(position):
            n["translation"] = _clean((position[0], position[1], -position[2]))
        if euler is not None and any(euler):
            x, y, z, w = euler_quat(euler)
            n["rotation"] = _clean((-x, -y, z, w))
        if scale is not None and tuple(scale) != (1, 1, 1):
            n["scale"] = _clean(scale)
        self.nodes.append(n)
        index = len(self.nodes) - 1
        if parent is None:
            self.roots.append(index)
        else:
            self.nodes[parent].setdefault("children", []).append(index)
        return index

    def skin(self, name, joints, binds):
        """joints: node indices; binds: each joint's place (engine space) at bind time, a
        position (x, y, z) or a 4 x 4 matrix (the joint's rest transform in the model)."""
        S = np.diag([1.0, 1.0, -1.0, 1.0])
        ibm = np.zeros((len(joints), 16), np.float32)
        for k, b in enumerate(binds):
            m = np.asarray(b, float)
            if m.shape == (3,):
                m = translation(m)
            ibm[k] = (S @ np.linalg.inv(m) @ S).T.reshape(16)
        self.skins.append({"name": name, "joints": list(joints), "skeleton": joints[0],
                           "inverseBindMatrices": self.accessor(ibm, "MAT4")})
        return len(self.skins) - 1

    def write(self, path):
        doc = {"asset": {"version": "2.0", "generator": self.generator}, "scene": 0,
               "scenes": [{"nodes": self.roots}], "nodes": self.nodes, "meshes": self.meshes,
               "materials": self.materials}
        if any("extensions" in m for m in self.materials):
            doc["extensionsUsed"] = ["KHR_materials_unlit"]
        if self.skins:
            doc["skins"] = self.skins
        if self.images:
            doc["images"], doc["textures"] = self.images, self.textures
        data = self.glb(doc, sort_keys=True)
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
