// Paints where the screen is touched: while enabled and pointer 0 (the left mouse button,
// or the first touch) is down and not over a UI element, casts a ray from the camera
// through the pointer each frame and paints the nearest paint surface it hits (or only
// `surface` when set) with its brush, as a stroke from the last frame's hit to this one,
// so a fast drag leaves no gaps. Lifting the finger, leaving the surface or passing over
// UI ends the stroke.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "paint/Brush.h"

namespace paint {

class PaintSurface;

class ScreenPainter : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("size", &ScreenPainter::size)
            .Field("hardness", &ScreenPainter::hardness)
            .Field("color", &ScreenPainter::color)
            .Field("erase", &ScreenPainter::erase)
            .Field("brushTexture", &ScreenPainter::brushTexture)
            .Field("camera", &ScreenPainter::camera)
            .Field("surface", &ScreenPainter::surface)
            .Field("layerMask", &ScreenPainter::layerMask)
            .Field("maxDistance", &ScreenPainter::maxDistance)
            .Property("painting", &ScreenPainter::painting);
    }

    ScreenPainter() = default;
    ScreenPainter(const ScreenPainter&) = default;
    ~ScreenPainter() override;

    // The brush (brush.h): diameter in texels of the surface, hardness, colour or erase.
    float size = 16;
    float hardness = 1;
    engine::Color color = engine::Color::white();
    bool erase = false;
    engine::Ref<engine::Texture2D> brushTexture;
    // The camera cast from (none: the main camera); the surface painted (none: any).
    engine::Ref<engine::Camera> camera;
    engine::Ref<PaintSurface> surface;
    int layerMask = engine::Physics::DefaultRaycastLayers;
    float maxDistance = engine::Physics::Infinity;

    Brush brush() const;
    // Whether a stroke is under way (the last frame painted).
    bool painting() const { return m_last.get() != nullptr; }

protected:
    void Update() override;
    void OnDisable() override { m_last.Reset(); }
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Ref<PaintSurface> m_last;
    engine::Vector2 m_lastUV{0, 0};
};

// The paint surface nearest along `ray` (only `only` when given), with the hit.
PaintSurface* RaycastSurface(const engine::Ray& ray, engine::RaycastHit& hit, float maxDistance,
                             int layerMask, PaintSurface* only = nullptr);

}  // namespace paint
