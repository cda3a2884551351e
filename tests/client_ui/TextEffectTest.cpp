// Per-glyph gradients: the colours at each glyph's top, middle and bottom vertices for both
// gradient types, on synthetic quads and on a real label.
#include <gtest/gtest.h>

#include "engine_ui/UITestSupport.h"
#include "ui/TextEffect.h"

namespace {

using namespace engine;
using namespace uitest;
using client::GradientType;
using client::TextEffect;

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{9, 9, 9, 200};

// One glyph quad TL, TR, BR, BL from y = top to y = bottom, with uv0 down the texture's y.
void AddGlyph(VertexHelper& vh, float x, float top, float bottom) {
    const Vector2 pos[4] = {{x, top}, {x + 8, top}, {x + 8, bottom}, {x, bottom}};
    const Vector2 uv[4] = {{0.1f, 0.9f}, {0.2f, 0.9f}, {0.2f, 0.5f}, {0.1f, 0.5f}};
    int start = vh.currentVertCount();
    for (int i = 0; i < 4; ++i) {
        UIVertex v;
        v.position = Vector3(pos[i], 0);
        v.color = kGrey;
        v.uv0 = uv[i];
        v.uv2 = v.uv3 = Vector2(3, 4);
        vh.AddVert(v);
    }
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

class TextEffectTest : public UITest {
protected:
    TextEffect* MakeEffect(GradientType type) {
        auto* e = MakeRect("Label", nullptr, {100, 40})->gameObject()->AddComponent<TextEffect>();
        e->SetGradientType(type);
        e->SetTopColor(ToColor(kRed));
        e->SetMiddleColor(ToColor(kGreen));
        e->SetBottomColor(ToColor(kBlue));
        return e;
    }
};

TEST_F(TextEffectTest, ColoursAtTheTopMiddleAndBottomOfEachGlyph) {
    struct Case {
        GradientType type;
        size_t perGlyph;
        std::vector<Color32> colours;  // of one glyph's vertices, in order
    };
    const std::vector<Case> cases = {
        {GradientType::OneColor, 4, {kGrey, kGrey, kGrey, kGrey}},
        {GradientType::TwoColor, 4, {kRed, kRed, kBlue, kBlue}},
        {GradientType::ThreeColor, 8, {kRed, kRed, kGreen, kGreen, kGreen, kGreen, kBlue, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        TextEffect* e = MakeEffect(c.type);
        VertexHelper vh;
        AddGlyph(vh, 0, 10, 0);      // a glyph on the first line
        AddGlyph(vh, 20, -30, -36);  // a short one on a later line
        e->ModifyMesh(vh);
        ASSERT_EQ(size_t(vh.currentVertCount()), 2 * c.perGlyph);
        ASSERT_EQ(size_t(vh.currentIndexCount()), 2 * c.perGlyph / 4 * 6);
        for (size_t g = 0; g < 2; ++g)
            for (size_t i = 0; i < c.perGlyph; ++i) {
                const UIVertex& v = vh.vertices()[g * c.perGlyph + i];
                EXPECT_EQ(v.color.r, c.colours[i].r) << g << "/" << i;
                EXPECT_EQ(v.color.g, c.colours[i].g) << g << "/" << i;
                EXPECT_EQ(v.color.b, c.colours[i].b) << g << "/" << i;
                EXPECT_EQ(v.uv2, Vector2(0, 0));
                EXPECT_EQ(v.uv3, Vector2(0, 0));
            }
        // Triangles pair each four emitted vertices: (j, j+1, j+2), (j+2, j+3, j).
        const auto& idx = vh.indices();
        EXPECT_EQ(std::vector<uint32_t>(idx.begin(), idx.begin() + 6),
                  (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    }
}

TEST_F(TextEffectTest, TheMiddleLineSitsAtTheOffsetOfEachGlyphsHeight) {
    struct Case {
        float offset, ml, mr, mlV;
    };
    // A glyph from y = 10 (top) to 0; MR is pulled 0.1 towards the bottom, ML is not.
    const std::vector<Case> cases = {
        {0.5f, 5, 4.95f, 0.7f}, {-1, 10, 10, 0.9f}, {2, 0, -0.1f, 0.5f}, {0.25f, 7.5f, 7.475f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        TextEffect* e = MakeEffect(GradientType::ThreeColor);
        e->SetColorOffset(c.offset);
        VertexHelper vh;
        AddGlyph(vh, 0, 10, 0);
        e->ModifyMesh(vh);
        ASSERT_EQ(vh.currentVertCount(), 8);
        const auto& v = vh.vertices();
        // TL, TR, MR, ML, ML, MR, BR, BL
        EXPECT_NEAR(v[2].position.y, c.mr, 1e-4f);
        EXPECT_NEAR(v[3].position.y, c.ml, 1e-4f);
        EXPECT_EQ(v[4].position, v[3].position);
        EXPECT_EQ(v[5].position, v[2].position);
        EXPECT_NEAR(v[3].uv0.y, c.mlV, 1e-5f);
        EXPECT_FLOAT_EQ(v[3].uv0.x, 0.1f);
        EXPECT_FLOAT_EQ(v[2].position.x, 8);
    }
}

TEST_F(TextEffectTest, AlphaEmptyMeshesAndASwitchedOffEffect) {
    TextEffect* e = MakeEffect(GradientType::TwoColor);
    e->SetAlpah(0.5f);
    EXPECT_EQ(e->m_TopColor.a, 127);
    EXPECT_EQ(e->m_MiddleColor.a, 127);
    EXPECT_EQ(e->m_BottomColor.a, 127);
    EXPECT_FLOAT_EQ(e->GetAlpha(), 0.5f);
    e->SetAlpah(1);
    EXPECT_EQ(e->m_BottomColor.a, 255);
    EXPECT_NEAR(e->GetTopColor().r, 1.0f, 1e-6f);

    VertexHelper empty;
    e->ModifyMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);

    e->SetEnabled(false);
    VertexHelper vh;
    AddGlyph(vh, 0, 10, 0);
    e->ModifyMesh(vh);
    EXPECT_EQ(vh.vertices()[0].color.r, kGrey.r);  // untouched
    EXPECT_EQ(vh.vertices()[0].uv2, Vector2(3, 4));
}

TEST_F(TextEffectTest, ALabelOfFiveGlyphsGetsEightVerticesAGlyphAndRefreshRebuildsIt) {
    MakeCanvas();
    Text* text = MakeGraphic<Text>("Title", GameObject::Find("Canvas")->transform(), {600, 200});
    text->SetFontSize(40);
    text->SetText("ab\ncde");
    auto* e = text->gameObject()->AddComponent<TextEffect>();
    EXPECT_EQ(e->TextGraphic(), text);
    e->SetTopColor(Color::white());
    e->SetBottomColor(Color::black());
    e->Refresh();
    const UIMesh& two = text->mesh();
    ASSERT_EQ(two.vertices.size(), 20u);
    for (size_t g = 0; g < 5; ++g) {  // whatever its line, each glyph fades white to black
        EXPECT_EQ(two.vertices[g * 4].color.r, 255);
        EXPECT_EQ(two.vertices[g * 4 + 3].color.r, 0);
        EXPECT_GT(two.vertices[g * 4].position.y, two.vertices[g * 4 + 3].position.y);
    }
    e->SetGradientType(GradientType::ThreeColor);
    EXPECT_EQ(text->mesh().vertices.size(), 20u);  // the setters do not rebuild
    e->Refresh();
    EXPECT_EQ(text->mesh().vertices.size(), 40u);
    EXPECT_EQ(text->mesh().indices.size(), 60u);  // 20 triangles

    // Without a graphic the text property raises; a non-text graphic gives none.
    auto* bare = MakeRect("Bare", nullptr, {10, 10})->gameObject()->AddComponent<TextEffect>();
    EXPECT_THROW(bare->TextGraphic(), std::runtime_error);
    bare->gameObject()->AddComponent<Image>();
    EXPECT_EQ(bare->TextGraphic(), nullptr);
}

}  // namespace
