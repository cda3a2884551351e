// The lit look off-screen on the software rasterizer, by pixel probes: a highlight where the
// light puts it, normal maps, the shadow on the stage, the multisampled edge, the output
// encoding. Each case builds a scene and checks relations between probes (or known values).
#include "DrawSupport.h"

namespace drawtest {
namespace {

constexpr int kSize = 128;

class LookProbeTest : public testsupport::EngineTest, public Keeper {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(kSize, kSize);
    }
    void TearDown() override {
        if (FrameRenderer* r = Graphics::renderer()) r->ambientLight = Color(0.25f, 0.25f, 0.25f, 1);
        keep.clear();
        EngineTest::TearDown();
    }

public:
    Material* Lit(Color base, float roughness = 0.6f) {
        Material* m = Keep(std::make_unique<Material>("Standard"));
        m->SetColor(base);
        m->SetFloat("_Roughness", roughness);
        return m;
    }
    GameObject* Object(const std::string& name, Mesh* mesh, Material* mat, Vector3 pos = {0, 0, 0}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        return go;
    }
    Light* Sun(Vector3 from, float intensity = 1) {
        GameObject* go = GameObject::Create("Sun");
        go->transform()->SetPosition(from);
        go->transform()->LookAt({0, 0, 0});
        auto* l = go->AddComponent<Light>();
        l->intensity = intensity;
        return l;
    }
    Camera* Ortho(float halfHeight, Color background = Color(0, 0, 0)) {
        Camera* cam = MakeCamera("Camera", background);
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(halfHeight);
        return cam;
    }
};

int Luma(Color32 c) {
    return (int(c.r) + int(c.g) + int(c.b)) / 3;
}

// The screen pixel of a world point.
Vector2Int Pixel(Camera* cam, Vector3 world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    return {int(std::floor(p.x)), int(std::floor(p.y))};
}

struct LookCase {
    const char* name;
    // Builds the scene; gives the check of the drawn frame (false: the frame is written).
    std::function<std::function<bool(const Shot&)>(LookProbeTest&)> build;
};

TEST_F(LookProbeTest, LitMaterialsShadowsEdgesAndEncoding) {
    const std::vector<LookCase> cases = {
        {"a lit sphere: the highlight where the light puts it, a darker rim",
         [](LookProbeTest& t) -> std::function<bool(const Shot&)> {
             Camera* cam = t.Ortho(1.25f);
             t.Object("Ball", t.Keep(MakeSphere(1)), t.Lit(Color(0.5f, 0.5f, 0.5f), 0.3f));
             // Light from the upper left, in front: the highlight sits where the normal halves
             // the light and the view, (-0.215, 0.215) on the sphere's face.
             t.Sun({-1, 1, -2}, 1.0f);
             Vector2Int hi = Pixel(cam, {-0.215f, 0.215f, -0.95f}),
                        mirror = Pixel(cam, {0.215f, -0.215f, -0.95f});
             Vector2Int rim = Pixel(cam, {0.95f, -0.1f, -0.3f}), centre = Pixel(cam, {0, 0, -1});
             return [=](const Shot& s) {
                 int h = Luma(s.At(hi.x, hi.y)), m = Luma(s.At(mirror.x, mirror.y));
                 int r = Luma(s.At(rim.x, rim.y)), c = Luma(s.At(centre.x, centre.y));
                 EXPECT_GT(h, m + 25) << "highlight " << h << " vs the mirrored point " << m;
                 EXPECT_GT(h, c + 10) << "highlight " << h << " vs the centre " << c;
                 EXPECT_GT(c, r + 40) << "centre " << c << " vs the rim away from the light " << r;
                 EXPECT_GT(r, 0) << "the environment lights the rim";
                 return h > m + 25 && h > c + 10 && c > r + 40 && r > 0;
             };
         }},
        {"a normal-mapped quad differs from the flat one where its normals tilt",
         [](LookProbeTest& t) -> std::function<bool(const Shot&)> {
             Camera* cam = t.Ortho(1.0f);
             // Left half of the map tilts the normal to -x (towards the light), right half to +x.
             auto* map = t.Keep(std::make_unique<Texture2D>(8, 8, "Bump"));
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x)
                     map->SetPixel32(x, y, x < 4 ? Color32{51, 128, 230, 255} : Color32{204, 128, 230, 255});
             map->filterMode = FilterMode::Point;
             map->Apply();
             Material* flat = t.Lit(Color(0.6f, 0.6f, 0.6f));
             Material* bumped = t.Lit(Color(0.6f, 0.6f, 0.6f));
             bumped->SetTexture("_BumpMap", map);
             t.Object("Flat", t.Keep(MakeQuad({0.9f, 1.8f}, true)), flat, {-0.5f, 0, 0});
             t.Object("Bumped", t.Keep(MakeQuad({0.9f, 1.8f}, true)), bumped, {0.5f, 0, 0});
             t.Sun({-2, 0, -1}, 1.0f);
             Vector2Int fl = Pixel(cam, {-0.75f, 0, 0}), fr = Pixel(cam, {-0.25f, 0, 0});
             Vector2Int bl = Pixel(cam, {0.3f, 0, 0}), br = Pixel(cam, {0.7f, 0, 0});
             return [=](const Shot& s) {
                 int a = Luma(s.At(fl.x, fl.y)), b = Luma(s.At(fr.x, fr.y));
                 int c = Luma(s.At(bl.x, bl.y)), d = Luma(s.At(br.x, br.y));
                 EXPECT_NEAR(a, b, 3) << "the flat quad is even";
                 EXPECT_GT(c, d + 30) << "tilted towards the light " << c << " vs away " << d;
                 EXPECT_GT(c, a + 10) << "brighter than flat where the map tilts to the light";
                 EXPECT_LT(d, b - 10) << "darker than flat where it tilts away";
                 return std::abs(a - b) <= 3 && c > d + 30 && c > a + 10 && d < b - 10;
             };
         }},
        {"the stage under an object is darker than the open stage",
         [](LookProbeTest& t) -> std::function<bool(const Shot&)> {
             Camera* cam = MakeCamera("Camera", Color(0, 0, 0), {0, 6, -6});
             cam->transform()->LookAt({0, 0, 0});
             auto* floor = t.Keep(MakeQuad({8, 8}));
             GameObject* stage = t.Object("Stage", floor, t.Lit(Color(0.7f, 0.7f, 0.7f)));
             stage->transform()->SetLocalEulerAngles({90, 0, 0});  // facing up
             t.Object("Box", t.Keep(MakeCube(1)), t.Lit(Color(0.8f, 0.3f, 0.2f)), {0, 1.5f, 0});
             // From above, a little from +x: the shadow lies on the floor at x = -1.1 .. 0.2,
             // z = -0.5 .. 0.5; the camera sees its part left of the box.
             t.Sun({3, 10, 0}, 1.0f);
             Vector2Int under = Pixel(cam, {-0.9f, 0, 0}), open = Pixel(cam, {2.0f, 0, 0});
             return [=](const Shot& s) {
                 int u = Luma(s.At(under.x, under.y)), o = Luma(s.At(open.x, open.y));
                 EXPECT_GT(o, u + 40) << "open " << o << " vs shadowed " << u;
                 EXPECT_GT(u, 0) << "the environment still lights the shadow";
                 return o > u + 40 && u > 0;
             };
         }},
        {"a multisampled edge pixel lies between its two colours",
         [](LookProbeTest& t) -> std::function<bool(const Shot&)> {
             Camera* cam = t.Ortho(kSize / 2.0f);  // one unit a pixel
             Material* white = t.Keep(std::make_unique<Material>("Unlit/Texture"));
             // A white rectangle whose right edge crosses a pixel at 30 % of its width.
             Vector3 edge(0.3f, 0, 0);
             Vector2Int px = Pixel(cam, edge);
             float frac = cam->WorldToScreenPoint(edge).x - float(px.x);
             auto* quad = t.Keep(MakeQuad({100, 40}));
             t.Object("Panel", quad, white, {0.3f - 50, 0, 0});
             return [=](const Shot& s) {
                 int inside = Luma(s.At(px.x - 2, px.y)), outside = Luma(s.At(px.x + 2, px.y));
                 int e = Luma(s.At(px.x, px.y));
                 // With the quad on the left the pixel is `frac` covered, else 1 - frac.
                 bool left = inside > outside;
                 float covered = left ? frac : 1 - frac;
                 EXPECT_GT(std::max(inside, outside), 250);
                 EXPECT_LT(std::min(inside, outside), 5);
                 EXPECT_GT(e, 20) << "edge pixel " << e << " (covered " << covered << ")";
                 EXPECT_LT(e, 235) << "edge pixel " << e << " (covered " << covered << ")";
                 return e > 20 && e < 235;
             };
         }},
        {"linear 0.5 grey reads 188 after encoding; an unlit 0.5 texel stays 128",
         [](LookProbeTest& t) -> std::function<bool(const Shot&)> {
             Graphics::renderer()->ambientLight = Color(0, 0, 0, 1);
             Camera* cam = t.Ortho(1.0f);
             Material* glow = t.Lit(Color(0, 0, 0));
             glow->SetFloat("_Roughness", 1);
             glow->SetColor("_EmissionColor", Color(0.5f, 0.5f, 0.5f));
             t.Object("Glow", t.Keep(MakeQuad({0.9f, 1.8f})), glow, {-0.5f, 0, 0});
             auto* grey = t.Keep(std::make_unique<Texture2D>(2, 2, "Grey"));
             grey->Fill({128, 128, 128, 255});
             grey->Apply();
             Material* unlit = t.Keep(std::make_unique<Material>("Unlit/Texture"));
             unlit->SetMainTexture(grey);
             t.Object("Plain", t.Keep(MakeQuad({0.9f, 1.8f})), unlit, {0.5f, 0, 0});
             Vector2Int a = Pixel(cam, {-0.5f, 0, 0}), b = Pixel(cam, {0.5f, 0, 0});
             return [=](const Shot& s) {
                 Color32 lit = s.At(a.x, a.y), plain = s.At(b.x, b.y);
                 EXPECT_TRUE(Near(lit, {188, 188, 188, 255}, 3))
                     << int(lit.r) << "," << int(lit.g) << "," << int(lit.b);
                 EXPECT_TRUE(Near(plain, {128, 128, 128, 255}, 3)) << int(plain.r);
                 return Near(lit, {188, 188, 188, 255}, 3) && Near(plain, {128, 128, 128, 255}, 3);
             };
         }},
    };
    ASSERT_NE(Graphics::renderer(), nullptr);
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto check = c.build(*this);
        Shot shot;
        ASSERT_TRUE(Take(shot));
        if (!check(shot)) WriteArtifact(shot, std::string("look-") + std::to_string(&c - cases.data()));
        PlayerLoop::ResetWorld();
        Graphics::renderer()->ambientLight = Color(0.25f, 0.25f, 0.25f, 1);
        keep.clear();
    }
}

// The cheaper programs (a flat stage lit per vertex and reading the shadow map's coverage;
// receivers running shadow code only where other casters' shadows fall) draw what the full
// programs draw: the same pixels at probes on the open stage near and far, in the shadow, and
// on the box.
TEST_F(LookProbeTest, CheapVariantsDrawAsTheFullPrograms) {
    FrameRenderer* renderer = Graphics::renderer();
    ASSERT_NE(renderer, nullptr);
    Camera* cam = MakeCamera("Camera", Color(0, 0, 0), {0, 5, -6});
    cam->transform()->LookAt({0, 0, 0});
    auto* tex = Keep(std::make_unique<Texture2D>(4, 4, "Checks"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tex->SetPixel32(x, y, (x + y) % 2 ? Color32{200, 180, 150, 255} : Color32{120, 140, 170, 255});
    tex->Apply();
    Material* floorMat = Lit(Color(1, 1, 1), 0.7f);
    floorMat->SetTexture("_MainTex", tex);
    GameObject* stage = Object("Stage", Keep(MakeQuad({10, 10})), floorMat);
    stage->transform()->SetLocalEulerAngles({90, 0, 0});
    stage->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
    Object("Box", Keep(MakeCube(1)), Lit(Color(0.8f, 0.3f, 0.2f), 0.4f), {0, 1.2f, 0});
    Sun({3, 10, 1}, 1.0f);
    const Vector3 points[] = {
        {2.5f, 0, -2.5f}, {-3, 0, 3}, {-0.9f, 0, 0}, {0, 1.7f, 0}, {-0.3f, 1.2f, -0.5f}};
    Shot cheap, full;
    ASSERT_TRUE(Take(cheap));
    renderer->cheapVariants = false;
    bool taken = Take(full);
    renderer->cheapVariants = true;
    ASSERT_TRUE(taken);
    bool same = true;
    for (const Vector3& p : points) {
        Vector2Int px = Pixel(cam, p);
        Color32 a = cheap.At(px.x, px.y), b = full.At(px.x, px.y);
        EXPECT_TRUE(Near(a, b, 4)) << "at (" << p.x << ", " << p.y << ", " << p.z << "): " << int(a.r) << ","
                                   << int(a.g) << "," << int(a.b) << " vs " << int(b.r) << "," << int(b.g)
                                   << "," << int(b.b);
        same = same && Near(a, b, 4);
    }
    Vector2Int under = Pixel(cam, {-0.9f, 0, 0}), open = Pixel(cam, {2.5f, 0, -2.5f});
    EXPECT_LT(Luma(cheap.At(under.x, under.y)) + 20, Luma(cheap.At(open.x, open.y))) << "the shadow shows";
    if (!same) {
        WriteArtifact(cheap, "look-cheap");
        WriteArtifact(full, "look-full");
    }
}

TEST_F(LookProbeTest, AnUnchangedStageIsCopiedFromItsLayerUnderChangingOverlays) {
    FrameRenderer* renderer = Graphics::renderer();
    ASSERT_NE(renderer, nullptr);
    renderer->Invalidate();
    Camera* cam = Ortho(2, Color(0.1f, 0.1f, 0.3f));
    GameObject* red = Object("Red", Keep(MakeCube(0.8f)), Lit(Color(0.9f, 0.2f, 0.1f)), {-1, 0.8f, 0});
    Object("Green", Keep(MakeCube(0.8f)), Lit(Color(0.2f, 0.8f, 0.3f)), {1, -0.8f, 0});
    Sun({2, 3, -5});
    Canvas* canvas = MakeCanvas();
    Image* button = MakeGraphic("Button", canvas->transform(), {20, 20}, {0, 0}, Color(0, 0, 1));
    // Half see-through over the red cube: blends over the copied stage as over the drawn one.
    Vector2Int redAt = Pixel(cam, {-1, 0.8f, 0});
    MakeGraphic("Veil", canvas->transform(), {8, 8},
                {float(redAt.x) - kSize / 2.0f, float(redAt.y) - kSize / 2.0f}, Color(1, 1, 1, 0.5f));
    const Vector3 points[] = {{-1, 0.8f, 0}, {-0.8f, 0.6f, 0}, {1, -0.8f, 0}, {1, 1, 0}, {-1.5f, -1.5f, 0}};
    const Vector2Int ui{kSize / 2, kSize / 2};
    // Two frames draw the stage alike (the second keeps it), the third copies it.
    Shot shot;
    for (Color c : {Color(0, 1, 1), Color(1, 0, 1), Color(1, 1, 0)}) {
        button->SetColor(c);
        ASSERT_TRUE(Take(shot));
        EXPECT_TRUE(Near(shot.At(ui.x, ui.y), ToColor32(c), 2)) << "each frame's UI shows";
    }
    EXPECT_TRUE(renderer->stats().fromLayer);
    EXPECT_TRUE(Near(shot.At(ui.x, ui.y), Color32{255, 255, 0, 255}, 2)) << "the changed UI shows";
    Shot full;
    renderer->cacheSceneLayer = false;
    renderer->Invalidate();
    bool taken = Take(full);
    renderer->cacheSceneLayer = true;
    ASSERT_TRUE(taken);
    EXPECT_FALSE(renderer->stats().fromLayer);
    bool same = true;
    for (const Vector3& p : points) {
        Vector2Int px = Pixel(cam, p);
        Color32 a = shot.At(px.x, px.y), b = full.At(px.x, px.y);
        EXPECT_TRUE(Near(a, b, 1)) << "at (" << p.x << ", " << p.y << "): " << int(a.r) << "," << int(a.g)
                                   << "," << int(a.b) << " vs " << int(b.r) << "," << int(b.g) << ","
                                   << int(b.b);
        same = same && Near(a, b, 1);
    }
    Color32 bg = full.At(Pixel(cam, {1, 1, 0}).x, Pixel(cam, {1, 1, 0}).y);
    EXPECT_GT(Luma(full.At(redAt.x, redAt.y)), Luma(bg) + 40) << "the veil and the cube show";
    if (!same) {
        WriteArtifact(shot, "layer-cached");
        WriteArtifact(full, "layer-full");
    }
    // A moved cube drops the layer: its new place shows at once, its old one is cleared.
    red->transform()->SetPosition({1, 0.8f, 0});
    button->SetColor(Color(0, 1, 0));
    ASSERT_TRUE(Take(shot));
    EXPECT_FALSE(renderer->stats().fromLayer);
    Vector2Int moved = Pixel(cam, {1, 0.8f, 0}), old = Pixel(cam, {-0.8f, 0.6f, 0});
    EXPECT_GT(int(shot.At(moved.x, moved.y).r), int(bg.r) + 60) << "the cube at its new place";
    EXPECT_TRUE(Near(shot.At(old.x, old.y), bg, 2)) << "and gone from the old one";
    // The moved stage is kept again, and a UI change over it still shows.
    for (Color c : {Color(1, 0, 0), Color(1, 1, 1)}) {
        button->SetColor(c);
        ASSERT_TRUE(Take(shot));
    }
    EXPECT_TRUE(renderer->stats().fromLayer);
    EXPECT_TRUE(Near(shot.At(ui.x, ui.y), Color32{255, 255, 255, 255}, 2));
    EXPECT_GT(int(shot.At(moved.x, moved.y).r), int(bg.r) + 60);
    EXPECT_TRUE(Near(shot.At(old.x, old.y), bg, 2));
    // A figure walking behind the still cubes: the stage up to it comes from the layer with its
    // depth, so the cube in front still hides it.
    Material* flat = Keep(std::make_unique<Material>("Unlit/Texture"));
    flat->SetColor(Color(1, 0.5f, 0));
    flat->renderQueue = 3000;
    GameObject* walker = Object("Walker", Keep(MakeQuad({1.2f, 0.5f})), flat, {0.6f, -0.8f, 1});
    for (float x : {0.6f, 0.65f, 0.7f}) {
        walker->transform()->SetPosition({x, -0.8f, 1});
        ASSERT_TRUE(Take(shot));
    }
    EXPECT_TRUE(renderer->stats().fromLayer);
    Vector2Int front = Pixel(cam, {1, -0.8f, 0}), beside = Pixel(cam, {0.25f, -0.8f, 0});
    EXPECT_TRUE(Near(shot.At(beside.x, beside.y), Color32{255, 128, 0, 255}, 3)) << "the figure at its place";
    Color32 cube = shot.At(front.x, front.y);
    EXPECT_GT(int(cube.g), int(cube.r) + 40) << "the cube in front of it";
    if (testing::Test::HasFailure()) WriteArtifact(shot, "layer-walker");
}

}  // namespace
}  // namespace drawtest
