/*
 * Paints on a quad through DecalPainter and ScreenPainter and reads single texels back to see what
 * was hit. The decal test calls Paint directly, while the screen test sends touches and steps
 * frames, since that painter works from input. Both rely on the quad's fixed mapping from position
 * to texel. The last test builds the same parts from a JSON template and checks that a copy of the
 * object paints and counts on its own surface.
 */
#include "PaintFixture.h"
#include "engine/assets/Prefab.h"
#include "paint/DecalPainter.h"
#include "paint/ScreenPainter.h"

using namespace engine;
using namespace paint;
using painttest::kBlack;
using painttest::kWhite;
using painttest::PaintTest;
using I = engine::InputInjector;

namespace {

TEST_F(PaintTest, DecalPainterStampsAtTheHitAndNowhereElse) {
    PaintSurface* s = QuadSurface(1);  // uv = ((x + 1) / 2, (y + 1) / 2)
    auto* counter = s->gameObject()->AddComponent<ChangeCounter>();
    // The surface starts white, so with white as the reference the count is the number of texels
    // painted in another colour.
    counter->SetReferenceColor(Color::white());
    auto* painter = GameObject::Create("Brush")->AddComponent<DecalPainter>();
    Texture2D red(4, 4);
    red.Fill({255, 0, 0, 255});
    painter->decal = Ref<Texture2D>(&red);
    painter->size = 8;
    painter->direction = {0, 0, 1};
    // The ray starts in front of the quad and runs along +z. x = 0.5 gives u = 0.75, and 0.75 * 64
    // = 48.
    EXPECT_TRUE(painter->Paint({0.5f, 0.5f, -2}));  // texel (48, 48)
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A decal of size 8 centred on 48 covers 44 to 51 on both axes, which is 8 * 8 = 64
            // texels.
            bool inside = x >= 44 && x < 52 && y >= 44 && y < 52;
            ASSERT_EQ(s->texture()->GetPixel32(x, y), inside ? (Color32{255, 0, 0, 255}) : kWhite)
                << x << "," << y;
        }
    EXPECT_EQ(counter->count(), 64);
    // The quad ends at 1, so a ray at 3 meets no collider.
    EXPECT_FALSE(painter->Paint({3, 3, -2})) << "nothing under the point";
    // u = 0.25 puts the centre at texel 16.
    EXPECT_TRUE(painter->Paint({-0.5f, -0.5f, -2}, 45));
    EXPECT_EQ(s->texture()->GetPixel32(16, 16), (Color32{255, 0, 0, 255}));
    // Unturned, the decal would cover 12 to 19 and include this texel. Turned by 45 degrees, its
    // side crosses the diagonal 4 texels from the centre, and this texel lies nearly 5 away.
    EXPECT_EQ(s->texture()->GetPixel32(12, 12), kWhite) << "the corner of a turned decal";
    // The turned square still has an area of about 64, but how many edge texels it takes depends
    // on rounding, so only a lower bound is checked.
    EXPECT_GT(counter->count(), 64 + 40);
    painter->decal.Reset();
    // The point is over the quad, so the empty decal is what makes this fail.
    EXPECT_FALSE(painter->Paint({0, 0, -2}));
}

TEST_F(PaintTest, ScreenPainterPaintsContinuousStrokesFromTouchesNotOverUI) {
    // 100 screen pixels per unit; the quad spans 640 pixels: 10 pixels per texel,
    // texel x = (screen x - 360) / 10 + 32.
    struct Case {
        const char* name;
        bool overUI;
        bool paints;
    };
    // The same drag runs twice; only the UI rectangle differs, covering the whole screen or
    // nothing.
    const Case cases[] = {{"touch drag", false, true}, {"finger over UI", true, false}};
    MainCamera();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PaintSurface* s = QuadSurface(3.2f);
        auto* tool = GameObject::Create("Tool");
        tool->AddComponent<BoxCollider>();  // the tool under the finger is looked through
        auto* painter = tool->AddComponent<ScreenPainter>();
        painter->size = 4;
        painter->color = Color::black();
        if (k.overUI)
            FakeUI({0, 0, 720, 1280});
        else
            FakeUI({0, 0, 0, 0});
        // 130 pixels (13 texels, more than three brush widths) per frame.
        I::TouchBegin(0, 100, 640);
        Frames(1);
        // Moves the tool to screen x = 360 - 260 = 100, where the touch began, so that its own
        // collider is in the finger's way.
        tool->transform()->SetPosition({-2.6f, 0, 0});
        // The finger stops at 230, 360, 490 and 620, which are texels 19, 32, 45 and 58. With a
        // brush of 4, separate dabs would leave white gaps between them.
        for (float x = 230; x <= 620; x += 130) {
            I::TouchMove(0, x, 640);
            Frames(1);
        }
        // Asked while the finger is still down; after the touch ends it must be false in both
        // cases.
        EXPECT_EQ(painter->painting(), k.paints);
        I::TouchEnd(0);
        Frames(1);
        EXPECT_FALSE(painter->painting());
        // From the texel of the first touch to that of the last. Under UI none of them may be
        // black.
        for (int x = 6; x <= 58; ++x)
            ASSERT_EQ(s->texture()->GetPixel32(x, 32) == kBlack, k.paints) << "texel " << x;
        // The stroke starts at texel 6 and the brush reaches 2 further, so 3 stays white. So does
        // row 36 below, 4 away from the middle of the stroke.
        EXPECT_EQ(s->texture()->GetPixel32(3, 32), kWhite);
        EXPECT_EQ(s->texture()->GetPixel32(32, 36), kWhite);
        // With the finger up nothing more is painted.
        int before = 0;
        for (auto& p : s->texture()->GetPixels32()) before += p == kBlack;
        Frames(2);
        int after = 0;
        for (auto& p : s->texture()->GetPixels32()) after += p == kBlack;
        EXPECT_EQ(before, after);
        // Both cases use the same place in the world, so the old tool and quad must be gone before
        // the next ones are made.
        DestroyImmediate(tool);
        DestroyImmediate(s->gameObject());
    }
}

}  // namespace

namespace {

TEST_F(PaintTest, TemplatesSetUpSurfacesCountersAndPainters) {
    std::string err;
    // The surface references name the child Foam, and each must resolve to the PaintSurface on it,
    // also from the counter on Foam itself.
    auto prefab = Prefab::Parse(R"({
        "name": "Tool",
        "components": [{"type": "ScreenPainter", "size": 24, "hardness": 0.5, "color": [0, 0, 1, 1],
                        "erase": true, "surface": {"ref": "Foam"}, "maxDistance": 50},
                       {"type": "DecalPainter", "size": 12, "direction": [0, 0, 1], "range": 3,
                        "color": "#FF0000", "surface": {"ref": "Foam"}}],
        "children": [
          {"name": "Foam", "components": [
             {"type": "PaintSurface", "width": 128, "height": 32},
             {"type": "ChangeCounter", "reference": "Color", "referenceColor": [0, 0, 0, 0],
              "channels": "Alpha", "threshold": 0.25, "surface": {"ref": "Foam"}}]}
        ]})",
                                "Templates/tool.json", &err);
    ASSERT_TRUE(prefab) << err;
    GameObject* root = prefab->Instantiate();
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    auto* painter = root->GetComponent<ScreenPainter>();
    auto* decal = root->GetComponent<DecalPainter>();
    auto* foam = root->transform()->Find("Foam")->gameObject();
    auto* surface = foam->GetComponent<PaintSurface>();
    auto* counter = foam->GetComponent<ChangeCounter>();
    ASSERT_TRUE(painter && decal && surface && counter);
    EXPECT_EQ(painter->size, 24);
    EXPECT_EQ(painter->hardness, 0.5f);
    EXPECT_TRUE(painter->erase);
    EXPECT_EQ(painter->color, Color(0, 0, 1, 1));
    EXPECT_EQ(painter->surface.get(), surface);
    EXPECT_EQ(decal->size, 12);
    EXPECT_EQ(decal->surface.get(), surface);
    // A hex colour without an alpha part is read as opaque.
    EXPECT_EQ(decal->color, Color(1, 0, 0, 1));
    EXPECT_EQ(counter->channels(), ChangeChannels::Alpha);
    EXPECT_EQ(counter->threshold(), 0.25f);
    EXPECT_EQ(counter->total(), 128 * 32);
    // Only alpha is compared: white has 1 and the reference 0, a difference well over the
    // threshold of 0.25.
    EXPECT_EQ(counter->count(), 128 * 32) << "a white surface differs from clear everywhere";
    // A copy paints and counts its own surface.
    GameObject* copy = Instantiate(root);
    auto* copySurface = copy->transform()->Find("Foam")->gameObject()->GetComponent<PaintSurface>();
    auto* copyCounter = copySurface->gameObject()->GetComponent<ChangeCounter>();
    // A reference to an object inside the copied tree must point to its counterpart in the copy,
    // not back to the original.
    EXPECT_EQ(copy->GetComponent<ScreenPainter>()->surface.get(), copySurface);
    EXPECT_EQ(copyCounter->surface(), copySurface);
    copySurface->PaintStroke({0, 0.5f}, {1, 0.5f}, {8, 1, Color::white(), true});
    // The stroke crosses the full width with a brush of 8, clearing 8 of the 32 rows, so 24 rows
    // still differ from the clear reference.
    EXPECT_EQ(copyCounter->count(), 128 * 24);
    EXPECT_EQ(counter->count(), 128 * 32);
}

}  // namespace
