/*
 * Turns a world point into one Stamp call on the surface a ray finds there.
 */
#include "paint/DecalPainter.h"

#include "engine/assets/ComponentFields.h"
#include "paint/PaintSurface.h"
#include "paint/ScreenPainter.h"

namespace paint {

using namespace engine;

DecalPainter::~DecalPainter() = default;

bool DecalPainter::Paint(Vector3 point, Vector3 along, float angle) {
    Texture2D* tex = decal.get();
    float len = glm::length(along);
    // The negated comparisons also reject NaN.
    if (!tex || !(len > 0) || !(range > 0)) return false;
    Vector3 dir = along / len;
    RaycastHit hit;
    // With range 10, pointing down at height 3, the ray runs from 13 to -7.
    PaintSurface* s = RaycastSurface(Ray(point - dir * range, dir), hit, 2 * range, layerMask, surface.get());
    if (!s) return false;
    // Stamp reads just colour and erase from this brush.
    s->Stamp(hit.textureCoord, *tex, size, angle, {size, 1, color, erase, nullptr});
    return true;
}

// Object templates.
VORNIX_REGISTER_COMPONENT(DecalPainter, .Describe<DecalPainter>());

}  // namespace paint
