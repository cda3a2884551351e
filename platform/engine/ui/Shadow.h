// Text shadows and outlines as mesh modifiers beside a graphic (usually a Text): copies of
// the mesh, shifted by `effectDistance` canvas units and drawn in `effectColor` under the
// original, so labels stay readable over pictures.
//
// `Shadow` adds one copy at (dx, dy); `Outline` adds four at (±dx, ±dy). With
// `useGraphicAlpha` each copy's alpha is the effect's alpha times the vertex's own, so a
// fading label fades its shadow too. Place them after colour effects (a gradient) so the
// copies keep the effect colour.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class Shadow : public BaseMeshEffect {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("effectColor", &Shadow::effectColor, &Shadow::SetEffectColor)
            .Property("effectDistance", &Shadow::effectDistance, &Shadow::SetEffectDistance)
            .Property("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::SetUseGraphicAlpha);
    }

    Shadow() = default;
    Shadow(const Shadow&) = default;
    ~Shadow() override;

    Color effectColor() const { return m_effectColor; }
    void SetEffectColor(Color c);
    // Clamped to ±600 units on each axis.
    Vector2 effectDistance() const { return m_effectDistance; }
    void SetEffectDistance(Vector2 d);
    bool useGraphicAlpha() const { return m_useGraphicAlpha; }
    void SetUseGraphicAlpha(bool v);

    void ModifyMesh(VertexHelper& vh) override;

protected:
    // Appends, in front of the original triangles, one copy of the first `count` vertices
    // (and the triangles among them) moved by (x, y) in the effect colour.
    void AddCopy(VertexHelper& vh, int count, size_t indexCount, float x, float y) const;
    void Changed();

private:
    Color m_effectColor{0, 0, 0, 0.5f};
    Vector2 m_effectDistance{1, -1};
    bool m_useGraphicAlpha = true;
};

class Outline : public Shadow {
public:
    Outline() = default;
    Outline(const Outline&) = default;
    ~Outline() override;

    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
