/*
 * Works out a sprite's quad in local units and its world-space box, and registers the component's
 * properties by name. bounds() transforms the corners of localRect(), so a change to the quad's
 * size or pivot carries over to it; flipping affects neither.
 */
#include "engine/draw/SpriteRenderer.h"

#include "engine/assets/ComponentFields.h"
#include "engine/core/GameObject.h"

namespace engine {

SpriteRenderer::~SpriteRenderer() = default;

VORNIX_REGISTER_COMPONENT(SpriteRenderer, .Property("sprite", &SpriteRenderer::SetSprite)
                                              .Field("color", &SpriteRenderer::color)
                                              .Field("flipX", &SpriteRenderer::flipX)
                                              .Field("flipY", &SpriteRenderer::flipY)
                                              .Field("sortingOrder", &Renderer::sortingOrder)
                                              .Property("sharedMaterial", &Renderer::SetSharedMaterial));

Rect SpriteRenderer::localRect() const {
    Sprite* s = sprite();
    if (!s) return {};
    // A missing or negative scale counts as 100, which avoids dividing by zero. At 100, a sprite
    // 200 pixels wide with its pivot at x = 100 spans -1 to 1.
    float ppu = s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : 100;
    Vector2 p = s->pivot() / ppu;
    return Rect(-p.x, -p.y, s->rect().width / ppu, s->rect().height / ppu);
}

Bounds SpriteRenderer::bounds() const {
    Rect r = localRect();
    Bounds b;
    bool first = true;
    const Transform* t = transform();
    // All four corners are needed, because under rotation any of them can be the outermost.
    for (Vector2 c : {Vector2(r.x, r.y), Vector2(r.x + r.width, r.y + r.height), Vector2(r.x, r.y + r.height),
                      Vector2(r.x + r.width, r.y)}) {
        Vector3 w = t ? t->TransformPoint(Vector3(c, 0)) : Vector3(c, 0);
        // The first corner starts the box; encapsulating it into the default box would keep that
        // box's own extent in the result.
        if (first)
            b = Bounds(w, Vector3(0));
        else
            b.Encapsulate(w);
        first = false;
    }
    return b;
}

Material* SpriteRenderer::defaultMaterial() {
    static auto* m = new Material("Sprites/Default");
    return m;
}

}  // namespace engine
