// Images: a sprite (or a plain colour without one) drawn over the rectangle, simple,
// nine-sliced or filled (horizontally or vertically by fillAmount).
#pragma once

#include <utility>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

class Sprite;

// Both a drawable and a layout element. pixelsPerUnit here hides Graphic's, which is not virtual:
// called through a Graphic pointer it gives the canvas scale, called on an Image the sprite's
// scale.
class Image : public Graphic, public ILayoutElement {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // preferredWidth and preferredHeight are given no setter, so they are read-only here. The
        // name tables are declared further down, which works because a member function body sees
        // the whole class.
        m.Property("sprite", &Image::sprite, &Image::SetSprite)
            .Property("type", &Image::type, &Image::SetType)
            .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
            .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
            .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
            .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect)
            .Property("preferredWidth", &Image::preferredWidth)
            .Property("preferredHeight", &Image::preferredHeight)
            .Method("SetNativeSize", &Image::SetNativeSize)
            .Enum("Type", Image::kTypeNames)
            .Enum("FillMethod", Image::kFillMethodNames);
    }

    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    // Kept in step with Type by hand: a new enumerator without a row here would have no name in
    // what Describe publishes.
    static constexpr std::pair<const char*, Type> kTypeNames[] = {
        {"Simple", Type::Simple},
        {"Sliced", Type::Sliced},
        {"Tiled", Type::Tiled},
        {"Filled", Type::Filled},
    };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };
    static constexpr std::pair<const char*, FillMethod> kFillMethodNames[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
    };

    Image() = default;
    Image(const Image& o);
    ~Image() override;

    Sprite* sprite() const;
    void SetSprite(Sprite* s);
    Type type() const { return m_type; }
    void SetType(Type t);
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool v);
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool v);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m);
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float v);
    // 0 fills from the left / bottom, 1 from the right / top.
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int v);

    // Replaces Graphic's version, which returns null for a plain colour.
    Texture* mainTexture() const override;
    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    // Sizes the rectangle to the sprite.
    void SetNativeSize();

    // The minimum and flexible sizes are constants; of the layout values, the two preferred ones
    // alone are computed.
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

protected:
    // Takes the place of Graphic's single quad; mesh modifiers on the object then rewrite what it
    // fills in.
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect DrawingRect() const;
    // Held as the base Object type, while sprite() hands it out as a Sprite.
    Ref<Object> m_sprite;
    Type m_type = Type::Simple;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    float m_fillAmount = 1;
    int m_fillOrigin = 0;
};

}  // namespace engine
