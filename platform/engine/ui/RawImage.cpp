/*
 * Builds one textured quad and requests only the updates a change needs: a new texture dirties
 * vertices and material, a new texture rectangle just the vertices.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture.h"

namespace engine {

void RawImage::SetTexture(Texture* t) {
    if (t == m_texture.get()) return;
    m_texture = Ref<Texture>(t);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetUVRect(Rect r) {
    if (r == m_uvRect) return;
    m_uvRect = r;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    Texture* t = m_texture.get();
    RectTransform* rt = rectTransform();
    if (!t || !rt) return;
    // A texture 256 pixels wide with m_uvRect.width 0.5 gives a width of 128.
    float w = float(t->width()) * m_uvRect.width, h = float(t->height()) * m_uvRect.height;
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, w);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    Color32 c = ToColor32(color());
    Rect u = m_uvRect;
    vh.AddVert(Vector3(r.xMin(), r.yMin(), 0), c, Vector2(u.xMin(), u.yMin()));
    vh.AddVert(Vector3(r.xMin(), r.yMax(), 0), c, Vector2(u.xMin(), u.yMax()));
    vh.AddVert(Vector3(r.xMax(), r.yMax(), 0), c, Vector2(u.xMax(), u.yMax()));
    vh.AddVert(Vector3(r.xMax(), r.yMin(), 0), c, Vector2(u.xMax(), u.yMin()));
    // The indices count from 0, so vh must be empty on entry. Both triangles share the diagonal
    // from corner 0 to corner 2 and wind the same way.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

}  // namespace engine
