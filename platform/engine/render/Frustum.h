// Planes, camera frustums and axis-aligned boxes: what a camera can see, tested
// conservatively (a box that may touch the view counts as seen).
#pragma once

#include <array>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// The points p with dot(normal, p) + distance == 0; positive on the side the normal faces.
struct Plane {
    Vector3 normal{0, 0, 1};
    float distance = 0;
    float GetDistanceToPoint(Vector3 p) const { return glm::dot(normal, p) + distance; }
};

// Left, right, bottom, top, near, far; normals unit length, pointing into the frustum.
using FrustumPlanes = std::array<Plane, 6>;

// False only when the whole box lies on the outer side of one plane.
inline bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        float r = b.extents.x * std::abs(p.normal.x) + b.extents.y * std::abs(p.normal.y) +
                  b.extents.z * std::abs(p.normal.z);
        if (p.GetDistanceToPoint(b.center) < -r) return false;
    }
    return true;
}

// The axis-aligned box around a box carried through an affine matrix.
inline Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
    Bounds out;
    out.center = Vector3(m * Vector4(b.center, 1));
    for (int i = 0; i < 3; ++i)
        out.extents[i] = std::abs(m[0][i]) * b.extents.x + std::abs(m[1][i]) * b.extents.y +
                         std::abs(m[2][i]) * b.extents.z;
    return out;
}

}  // namespace engine
