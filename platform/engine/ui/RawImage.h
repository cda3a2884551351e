// A graphic that shows a texture (or a plain colour without one) over its rectangle,
// through a texture rectangle in normalised coordinates.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("texture", &RawImage::texture, &RawImage::SetTexture)
            .Property("uvRect", &RawImage::uvRect, &RawImage::SetUVRect)
            .Method("SetNativeSize", &RawImage::SetNativeSize);
    }

    RawImage() = default;
    RawImage(const RawImage& o) = default;

    Texture* texture() const { return m_texture.get(); }
    void SetTexture(Texture* t);
    Rect uvRect() const { return m_uvRect; }
    void SetUVRect(Rect r);
    Texture* mainTexture() const override { return m_texture.get(); }
    // Sizes the rectangle to the texture in pixels.
    void SetNativeSize();

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Ref<Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

}  // namespace engine
