// Stamps a decal texture onto the paint surface under a world point: `Paint` casts a ray
// from `range` behind the point along `direction` (world space, default straight down) and
// stamps the decal once at the hit's texture coordinates, `size` texels wide and turned by
// the given angle, tinted by `color` (or erasing alpha with `erase`).
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/Texture2D.h"

namespace paint {

class PaintSurface;

class DecalPainter : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("decal", &DecalPainter::decal)
            .Field("size", &DecalPainter::size)
            .Field("color", &DecalPainter::color)
            .Field("erase", &DecalPainter::erase)
            .Field("direction", &DecalPainter::direction)
            .Field("range", &DecalPainter::range)
            .Field("surface", &DecalPainter::surface)
            .Field("layerMask", &DecalPainter::layerMask)
            .Method("Paint", [](DecalPainter& d, engine::Vector3 point, std::optional<float> angle) {
                return d.Paint(point, angle.value_or(0));
            });
    }

    DecalPainter() = default;
    DecalPainter(const DecalPainter&) = default;
    ~DecalPainter() override;

    engine::Ref<engine::Texture2D> decal;
    float size = 32;
    engine::Color color = engine::Color::white();
    bool erase = false;
    engine::Vector3 direction{0, -1, 0};
    float range = 10;                   // how far behind and beyond the point the ray reaches
    engine::Ref<PaintSurface> surface;  // the surface painted (none: any)
    int layerMask = engine::Physics::DefaultRaycastLayers;

    // Stamps once under `point`, turned by `angle` degrees in the surface's texture. False
    // when there is no decal or no surface under the point.
    bool Paint(engine::Vector3 point, float angle = 0) { return Paint(point, direction, angle); }
    // The same, projected along `along` (world space) instead of `direction`.
    bool Paint(engine::Vector3 point, engine::Vector3 along, float angle);

protected:
    void OnCloned(const engine::CloneMap& map) override { map.Remap(surface); }
};

}  // namespace paint
