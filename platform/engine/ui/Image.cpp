/*
 * Draws a sprite, or a plain coloured rectangle without one, as a single quad, a partly filled
 * quad or a nine-slice grid. Setters ignore an unchanged value and otherwise mark the graphic
 * dirty, and OnPopulateMesh later reads the settings. It takes the rectangle from DrawingRect,
 * which may shrink it to the sprite's aspect, and chooses the layout by type. The ratio from
 * pixelsPerUnit converts sprite pixels to canvas units for the preferred size, the native size and
 * the slice borders.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"

namespace engine {

Image::Image(const Image& o)
    : Graphic(o),
      m_sprite(o.m_sprite),
      m_type(o.m_type),
      m_preserveAspect(o.m_preserveAspect),
      m_fillCenter(o.m_fillCenter),
      m_fillMethod(o.m_fillMethod),
      m_fillAmount(o.m_fillAmount),
      m_fillOrigin(o.m_fillOrigin) {}

Image::~Image() = default;

Sprite* Image::sprite() const {
    // The reference is held as a plain Object, so anything that is not a Sprite reads as null
    // here.
    return dynamic_cast<Sprite*>(m_sprite.get());
}

void Image::SetSprite(Sprite* s) {
    if (s == sprite()) return;
    m_sprite = Ref<Object>(s);
    // A new sprite can change the preferred size as well as the picture, so layout is marked too;
    // the other setters only touch the vertices.
    SetAllDirty();
}
void Image::SetType(Type t) {
    if (t == m_type) return;
    m_type = t;
    SetVerticesDirty();
}
void Image::SetPreserveAspect(bool v) {
    if (v == m_preserveAspect) return;
    m_preserveAspect = v;
    SetVerticesDirty();
}
void Image::SetFillCenter(bool v) {
    if (v == m_fillCenter) return;
    m_fillCenter = v;
    SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
    if (m == m_fillMethod) return;
    m_fillMethod = m;
    SetVerticesDirty();
}
void Image::SetFillAmount(float v) {
    // NaN and both infinities become 0, so positive infinity empties the image while 1.7 is
    // clamped to 1. A stored NaN would also never compare equal below.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (v == m_fillAmount) return;
    m_fillAmount = v;
    SetVerticesDirty();
}
void Image::SetFillOrigin(int v) {
    if (v == m_fillOrigin) return;
    m_fillOrigin = v;
    SetVerticesDirty();
}

Texture* Image::mainTexture() const {
    Sprite* s = sprite();
    return s ? s->texture() : nullptr;
}

// Sprite pixels per canvas unit: a sprite at 200 on a canvas with reference 100 gives 2, so 64
// pixels take 32 units. The result is kept positive because callers divide by it. The base method
// is not virtual, so a call through a Graphic pointer returns the canvas scale factor instead.
float Image::pixelsPerUnit() const {
    Sprite* s = sprite();
    float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float ref = c ? c->referencePixelsPerUnit() : 100.0f;
    float p = ref > 0 ? spritePpu / ref : 1.0f;
    return p > 0 ? p : 1.0f;
}

float Image::preferredWidth() const {
    Sprite* s = sprite();
    return s ? s->rect().width / pixelsPerUnit() : 0.0f;
}

float Image::preferredHeight() const {
    Sprite* s = sprite();
    return s ? s->rect().height / pixelsPerUnit() : 0.0f;
}

void Image::SetNativeSize() {
    Sprite* s = sprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // The anchors must coincide first, because the size delta is relative to the anchor rectangle
    // and only then equals the full size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(s->rect().width, s->rect().height) / pixelsPerUnit());
    SetAllDirty();
}

Rect Image::DrawingRect() const {
    Rect r = GetPixelAdjustedRect();
    Sprite* s = sprite();
    if (!m_preserveAspect || !s || !(s->rect().height > 0) || !(r.height > 0)) return r;
    float spriteRatio = s->rect().width / s->rect().height;
    float rectRatio = r.width / r.height;
    Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f);
    // Shrinks one axis and shares the spare room out by the pivot. A square sprite in a 200 by 100
    // rectangle takes the else branch: width becomes 100 and, with pivot 0.5, x moves by 50.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

namespace {
void AddQuad(VertexHelper& vh, Vector2 p0, Vector2 p1, Color32 c, Vector2 uv0, Vector2 uv1) {
    // Indices count from the vertices already present, so quads can be appended one after another.
    int start = vh.currentVertCount();
    vh.AddVert(Vector3(p0.x, p0.y, 0), c, Vector2(uv0.x, uv0.y));
    vh.AddVert(Vector3(p0.x, p1.y, 0), c, Vector2(uv0.x, uv1.y));
    vh.AddVert(Vector3(p1.x, p1.y, 0), c, Vector2(uv1.x, uv1.y));
    vh.AddVert(Vector3(p1.x, p0.y, 0), c, Vector2(uv1.x, uv0.y));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}
}  // namespace

void Image::OnPopulateMesh(VertexHelper& vh) {
    Sprite* s = sprite();
    Color32 c = ToColor32(color());
    Rect r = DrawingRect();
    Vector4 uv = s ? s->uv() : Vector4(0, 0, 1, 1);
    Vector2 p0(r.xMin(), r.yMin()), p1(r.xMax(), r.yMax());
    Vector2 u0(uv.x, uv.y), u1(uv.z, uv.w);

    if (m_type == Type::Filled) {
        // Leaves the mesh empty for a practically invisible fill. This branch also returns before
        // the border code, so a filled image is not sliced.
        if (m_fillAmount <= 0.001f) return;
        int a = m_fillMethod == FillMethod::Horizontal ? 0 : 1;
        float f = m_fillAmount;
        // Position and texture coordinates are cut by the same share, which uncovers the picture
        // instead of squeezing it. At 0.25 over 0 to 200, origin 1 keeps 150 to 200 and other
        // origins keep 0 to 50.
        if (m_fillOrigin == 1) {
            p0[a] = p1[a] - (p1[a] - p0[a]) * f;
            u0[a] = u1[a] - (u1[a] - u0[a]) * f;
        } else {
            p1[a] = p0[a] + (p1[a] - p0[a]) * f;
            u1[a] = u0[a] + (u1[a] - u0[a]) * f;
        }
        AddQuad(vh, p0, p1, c, u0, u1);
        return;
    }

    Vector4 border = s ? s->border() : Vector4(0);
    bool sliced =
        m_type == Type::Sliced && s && border != Vector4(0) && s->rect().width > 0 && s->rect().height > 0;
    if (!sliced) {
        AddQuad(vh, p0, p1, c, u0, u1);
        return;
    }
    // Nine-slice: the border (left, bottom, right, top) keeps its size in canvas units,
    // shrunk evenly when the rectangle is smaller than both borders.
    float ppu = pixelsPerUnit();
    Vector4 b = border / ppu;
    for (int a = 0; a < 2; ++a) {
        float size = p1[a] - p0[a];
        // Entries a and a + 2 are the opposite borders of one axis. Borders of 20 and 40 in a size
        // of 30 are halved to 10 and 20, leaving no centre; without this they would overlap.
        float sum = b[a] + b[a + 2];
        if (sum > size && sum > 0) {
            float k = std::max(size, 0.0f) / sum;
            b[a] *= k;
            b[a + 2] *= k;
        }
    }
    Rect sr = s->rect();
    Vector2 tex(s->texture() ? float(s->texture()->width()) : sr.width,
                s->texture() ? float(s->texture()->height()) : sr.height);
    Vector2 xs[4] = {{p0.x, 0}, {p0.x + b.x, 0}, {p1.x - b.z, 0}, {p1.x, 0}};
    float ys[4] = {p0.y, p0.y + b.y, p1.y - b.w, p1.y};
    // Texture offsets use the unscaled border in pixels over the whole texture's size, so a
    // shrunken border still shows its full part of the sprite: 16 pixels of 256 is 0.0625.
    float us[4] = {u0.x, u0.x + border.x / tex.x, u1.x - border.z / tex.x, u1.x};
    float vs[4] = {u0.y, u0.y + border.y / tex.y, u1.y - border.w / tex.y, u1.y};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!m_fillCenter && x == 1 && y == 1) continue;
            Vector2 q0(xs[x].x, ys[y]), q1(xs[x + 1].x, ys[y + 1]);
            // Drops cells without area, such as those of a missing border or a centre squeezed to
            // nothing.
            if (q1.x - q0.x <= 0 || q1.y - q0.y <= 0) continue;
            AddQuad(vh, q0, q1, c, Vector2(us[x], vs[y]), Vector2(us[x + 1], vs[y + 1]));
        }
}

}  // namespace engine
