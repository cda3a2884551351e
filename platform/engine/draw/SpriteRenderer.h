// Sprites in the scene: a sprite drawn as a quad in the object's XY plane (its size is the
// sprite's rectangle over its pixels per unit, placed by its pivot), tinted by `color`,
// with the sprite's texture through "Sprites/Default" unless a material is set. Sprites
// draw after a camera's meshes, by sorting order, then far to near.
#pragma once

#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    ~SpriteRenderer() override;

    Sprite* sprite() const { return m_sprite.get(); }
    void SetSprite(Sprite* s) { m_sprite = Ref<Sprite>(s); }
    Color color = Color::white();
    bool flipX = false, flipY = false;

    // The quad in local space: min and max corners.
    Rect localRect() const;
    Bounds bounds() const override;
    // The shared "Sprites/Default" material drawn when none is set.
    static Material* defaultMaterial();

private:
    Ref<Sprite> m_sprite;
};

}  // namespace engine
