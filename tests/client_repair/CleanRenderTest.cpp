// The back cleaning as drawn: a red cover under an opaque brown dirt layer; the brush's
// decal erases the dirt where the moving finger scrubs, so the cover shows there and only
// there, and a still finger leaves the dirt whole. Checked by probing pixels (±3).
#include <gtest/gtest.h>

#include "engine/input/InputEvents.h"
#include "engine/physics/Collider.h"
#include "engine_draw/DrawSupport.h"
#include "paint/ChangeCounter.h"
#include "paint/DecalPainter.h"
#include "paint/PaintSurface.h"
#include "repair/BackCleanModule.h"

using namespace client;
using namespace engine;

namespace {

// The camera shows 2 units across this many pixels, so 64 pixels make a unit. The probe
// coordinates depend on it.
constexpr int kSize = 128;
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kDirt{120, 80, 40, 255};

class CleanRenderTest : public testsupport::EngineTest, public drawtest::Keeper {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(kSize, kSize);
        Input::Reset();
        // The pointer family is static, so TearDown sets it back to Mouse for later tests.
        Application::SetPointerFamily(PointerFamily::Touch);
    }
    void TearDown() override {
        Application::SetPointerFamily(PointerFamily::Mouse);
        keep.clear();
        EngineTest::TearDown();
    }
    // The returned pointer is borrowed: Keep owns the texture until TearDown clears `keep`.
    Texture2D* Plain(Color32 c, int size = 4) {
        Texture2D* t = Keep(std::make_unique<Texture2D>(size, size));
        t->Fill(c);
        t->Apply();
        return t;
    }
    // A 1.6 x 1.6 quad facing up at height y, both sides drawn.
    GameObject* Quad(const char* name, float y, Texture2D* texture, Color color, int queue) {
        auto* mesh = Keep(std::make_unique<Mesh>(name));
        const float k = 0.8f;
        mesh->vertices = {{-k, 0, -k}, {k, 0, -k}, {k, 0, k}, {-k, 0, k}};
        mesh->normals.assign(4, Vector3(0, 1, 0));
        mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The last two triangles repeat the first two with reversed winding, such as 0, 2, 1 for
        // 0, 1, 2.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
        mesh->RecalculateBounds();
        Material* m = Keep(std::make_unique<Material>("Unlit/Texture"));
        m->SetMainTexture(texture);
        m->SetColor(color);
        m->renderQueue = queue;
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, y, 0});
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        go->AddComponent<MeshRenderer>()->SetSharedMaterials({m});
        return go;
    }
};

TEST_F(CleanRenderTest, TheMovingBrushUncoversTheBackWhereItScrubsAndAStillOneLeavesTheDirt) {
    // 64 pixels a unit, looking straight down: world (x, z) is at pixel (64 + 64x, 64 + 64z).
    Camera* cam = drawtest::MakeCamera("Camera", Color::black(), {0, 10, 0});
    cam->transform()->SetLocalEulerAngles({90, 0, 0});
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1);
    Quad("Cover", 0, Plain({255, 255, 255, 255}), Color::red(), 2000);
    // Just above the cover and in a later queue, so the dirt is blended over a cover already drawn
    // and erased texels let the red through.
    GameObject* dirt = Quad("Dirt", 0.01f, Plain(kDirt), Color::white(), 3000);
    const float k = 0.8f;
    // Same corners and texture coordinates as the drawn quad, so a hit on the collider leads to
    // the texel seen at that place.
    dirt->AddComponent<MeshCollider>()->SetGeometry({{-k, 0, -k}, {k, 0, -k}, {k, 0, k}, {-k, 0, k}},
                                                    {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2},
                                                    {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    auto* surface = dirt->AddComponent<paint::PaintSurface>();
    // 64 texels over 1.6 units make 40 a unit, so the 16-texel decal covers 0.4 units.
    surface->width = surface->height = 64;
    auto* counter = dirt->AddComponent<paint::ChangeCounter>();
    // Erasing shows in the alpha. The count is all 64 * 64 = 4096 texels while the dirt is whole
    // and falls as it is erased.
    counter->SetChannels(paint::ChangeChannels::Alpha);
    counter->SetThreshold(0.15f);

    GameObject* brush = GameObject::Create("Brush");
    // World 0.4 is at pixel 64 + 64 * 0.4 = 89.6, hence the probe at (90, 90). Its mirror point at
    // -0.4 is pixel 38.4, and the centre lies 0.4 from the brush, beyond the decal's half width of
    // 0.2.
    brush->transform()->SetPosition({0.4f, 0.5f, 0.4f});
    auto* decal = brush->AddComponent<paint::DecalPainter>();
    Texture2D* disc = Plain({255, 255, 255, 255}, 16);
    decal->decal = disc;
    decal->size = 16;  // 0.4 units, 25 pixels
    decal->erase = true;

    auto* module = GameObject::Create("Phone")->AddComponent<BackCleanModule>();
    module->m_step = BackCleanModule::BACK_STEP;
    module->m_cleanValue = BackCleanModule::kNotMeasured;
    module->m_cleanChangeCounter = counter;
    module->m_backPainterDecal = decal;

    struct Probe {
        int x, y;
        Color32 expected;
    };
    // Takes one frame and tests all its probes before writing the artifact, so a failure reports
    // each wrong pixel but saves a single image.
    auto check = [&](const char* what, std::initializer_list<Probe> probes) {
        SCOPED_TRACE(what);
        drawtest::Shot shot;
        ASSERT_TRUE(drawtest::Take(shot));
        bool ok = true;
        for (const Probe& p : probes) {
            Color32 got = shot.At(p.x, p.y);
            bool near = drawtest::Near(got, p.expected, 3);
            EXPECT_TRUE(near) << "(" << p.x << ", " << p.y << "): " << int(got.r) << " " << int(got.g) << " "
                              << int(got.b);
            ok = ok && near;
        }
        if (!ok) drawtest::WriteArtifact(shot, std::string("clean_render_") + what);
    };

    // The finger only supplies the movement. Even at (20, 10) it is off the quad, at about x =
    // -0.69, z = -0.84; the paint lands under the brush object.
    InputInjector::TouchBegin(0, 10, 10);
    Frames(1);
    for (int i = 0; i < 5; ++i) {
        // Holds the finger down for five frames without moving it, so paint that depended on touch
        // alone would show in the probes.
        InputInjector::TouchStay(0);
        Frames(1);
    }
    check("still", {{90, 90, kDirt}, {38, 38, kDirt}});
    EXPECT_EQ(counter->count(), 64 * 64);
    InputInjector::TouchMove(0, 20, 10);
    Frames(1);
    check("moved", {{90, 90, kRed}, {38, 38, kDirt}, {64, 64, kDirt}});
    EXPECT_LT(counter->count(), 64 * 64);
    Frames(1);  // the fraction is read before the brush paints
    // The frame with the move still measured 4096 / 4096 = 1. This frame is the first to read the
    // smaller count.
    EXPECT_LT(module->CleanValue(), 1.0f);
}

}  // namespace
