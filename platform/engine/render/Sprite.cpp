/*
 * Makes sprites and gives their pixel rectangle as texture coordinates, computed from the
 * texture's size at the time of the call.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                       Vector4 border) {
    std::unique_ptr<Sprite> s(new Sprite());
    s->m_texture = texture;
    s->m_rect = rect;
    s->m_pivot = pivot;
    // size() divides by this, so zero and negative values become 100.
    s->m_pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->m_border = border;
    if (texture) s->SetName(texture->name());
    return s;
}

Vector4 Sprite::uv() const {
    Texture2D* t = m_texture.get();
    if (!t || t->width() == 0 || t->height() == 0) return {0, 0, 1, 1};
    // An xMin of 16 on a 64 wide texture gives 0.25.
    float w = float(t->width()), h = float(t->height());
    return {m_rect.xMin() / w, m_rect.yMin() / h, m_rect.xMax() / w, m_rect.yMax() / h};
}

}  // namespace engine
