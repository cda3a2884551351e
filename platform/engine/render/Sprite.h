// Sprites: a rectangle of a texture (in pixels) with a pivot, pixels per unit and a
// nine-slice border (left, bottom, right, top, in pixels).
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite final : public Object {
public:
    // `pivot` is normalised within the rectangle ((0.5, 0.5) is the centre).
    static std::unique_ptr<Sprite> Create(Texture2D* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, Vector4 border = Vector4(0));
    Sprite(const Sprite&) = default;

    Texture2D* texture() const { return m_texture.get(); }
    Rect rect() const { return m_rect; }
    Rect textureRect() const { return m_rect; }
    // Pivot in pixels from the rectangle's lower-left corner.
    Vector2 pivot() const { return {m_pivot.x * m_rect.width, m_pivot.y * m_rect.height}; }
    Vector2 normalizedPivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    Vector4 border() const { return m_border; }
    // Texture coordinates of the rectangle: (uMin, vMin, uMax, vMax).
    Vector4 uv() const;
    // Size in world units.
    Vector2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }

private:
    Sprite() = default;
    Ref<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
    Vector4 m_border{0};
};

}  // namespace engine
