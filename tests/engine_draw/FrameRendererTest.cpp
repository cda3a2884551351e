// The frame renderer's logic on the recording device: UI batches, stencil and scissor
// state, uploads by version (and by region), resources of destroyed objects, oversized
// textures, passes per camera.
#include "DrawSupport.h"
#include "engine/assets/Prefab.h"
#include "engine/render/NullDevice.h"
#include "engine/render/Shaders.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/StaticBatching.h"

namespace drawtest {
namespace {

// Runs the real frame renderer on a device that only records, so tests read passes, draws, uploads
// and state from the device instead of looking at pixels. The world is the engine's global scene:
// what a test creates there is drawn by the next Draw.
class FrameRendererTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The viewport, frustum and tiling numbers in the tests assume this square screen of 200 x
        // 200 pixels.
        Screen::SetResolution(200, 200);
        renderer = std::make_unique<FrameRenderer>(device);
    }
    void TearDown() override {
        // The renderer goes first, while the engine state from the base fixture and the device it
        // was built on still exist.
        renderer.reset();
        EngineTest::TearDown();
    }
    // Uploads of device meshes so far, over all meshes.
    int MeshUploads() const {
        // Sums over the meshes the device holds now; a freed mesh takes its uploads out of the
        // sum. Compare two results only when no mesh was freed in between.
        int n = 0;
        for (auto& [id, m] : device.meshes) n += m.uploads;
        return n;
    }
    void Draw() {
        // Drops the passes recorded by the frame before, so the device shows this frame alone; a
        // frame the renderer skips therefore leaves no draws at all. Canvases are updated before
        // rendering so that UI changes made by the test are in the batches.
        device.ClearFrame();
        Canvas::ForceUpdateCanvases();
        renderer->Render();
    }
    // Joins the draws of the passes in pass order. The result is a copy and stays valid when the
    // next Draw clears the device.
    std::vector<gfx::DrawItem> Draws() const {
        std::vector<gfx::DrawItem> out;
        for (auto& p : device.passes) out.insert(out.end(), p.draws.begin(), p.draws.end());
        return out;
    }
    // Declared before the renderer, which is built on it, so that it is also destroyed after it.
    gfx::NullDevice device;
    std::unique_ptr<FrameRenderer> renderer;
};

// A mesh filter and renderer on `go` drawing `mesh` with `material`.
MeshRenderer* AddMesh(GameObject* go, Mesh* mesh, Material* material) {
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(material);
    return r;
}

TEST_F(FrameRendererTest, UIBatchesByMaterialTextureAndClip) {
    // Each row builds its graphics under a fresh canvas; the number of stencil modes is also the
    // number of draws expected.
    struct Case {
        const char* name;
        std::function<void(Transform* root)> build;
        std::vector<gfx::StencilMode> batches;  // stencil mode of each draw, in order
        int scissored;
    };
    using S = gfx::StencilMode;
    Font* font = Font::GetDefault();
    const std::vector<Case> cases = {
        {"ten plain images: one draw",
         [](Transform* root) {
             // The images are 10 wide and 12 apart, so they do not overlap, and they share
             // material, texture and clip: nothing splits the batch.
             for (int i = 0; i < 10; ++i) MakeGraphic("I", root, {10, 10}, {float(i * 12), 0});
         },
         {S::Off},
         0},
        {"image, text, image, text: the texture changes each time",
         [font](Transform* root) {
             // The four graphics lie on top of each other at the centre, so their order matters.
             // Putting both images in one draw would paint the second image under the first text.
             for (int i = 0; i < 2; ++i) {
                 MakeGraphic("I", root, {10, 10});
                 Text* t = MakeGraphic<Text>("T", root, {80, 20});
                 t->SetFont(font);
                 t->SetText("ab");
             }
         },
         {S::Off, S::Off, S::Off, S::Off},
         0},
        {"two clip rectangles: two draws, both scissored",
         [](Transform* root) {
             // Images A and B share the clip of their parent and join into one draw; the other
             // parent has another rectangle, which the scissor state of one draw cannot hold as
             // well.
             for (float x : {-50.0f, 50.0f}) {
                 RectTransform* clip = MakeRect("Clip", root, {40, 40}, {x, 0});
                 clip->gameObject()->AddComponent<RectMask2D>();
                 MakeGraphic("A", clip, {10, 10});
                 MakeGraphic("B", clip, {10, 10});
             }
         },
         {S::Off, S::Off},
         2},
        {"a mask: write, content, then undo",
         [](Transform* root) {
             // The mask graphic raises the stencil value, A and B are tested against it in one
             // draw, and a further draw lowers it again. Without that last step the mask's area
             // would stay marked for whatever is drawn later. The image after it is outside the
             // mask and uses no stencil.
             Image* m = MakeGraphic("Mask", root, {50, 50});
             m->gameObject()->AddComponent<Mask>();
             MakeGraphic("A", m->transform(), {10, 10});
             MakeGraphic("B", m->transform(), {10, 10});
             MakeGraphic("After", root, {10, 10});
         },
         {S::Increment, S::Test, S::Decrement, S::Off},
         0},
        {"invisible graphics (alpha 0, inactive, disabled) draw nothing",
         [](Transform* root) {
             // Four ways to be invisible: own alpha, inactive object, disabled component, and
             // alpha 0 inherited from a group. None may leave an empty draw behind.
             MakeGraphic("Clear", root, {10, 10}, {0, 0}, Color::clear());
             MakeGraphic("Inactive", root, {10, 10})->gameObject()->SetActive(false);
             MakeGraphic("Disabled", root, {10, 10})->SetEnabled(false);
             RectTransform* g = MakeRect("Group", root, {10, 10});
             g->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
             MakeGraphic("InGroup", g, {10, 10});
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas* canvas = MakeCanvas();
        c.build(canvas->transform());
        Draw();
        auto draws = Draws();
        // An assertion rather than an expectation, because the loop below indexes the expected
        // modes by draw.
        ASSERT_EQ(draws.size(), c.batches.size());
        int scissored = 0;
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].stencil, c.batches[i]) << i;
            EXPECT_EQ(device.ProgramName(draws[i].program), "UI/Default");
            // Adds 1 for a draw with the scissor on and 0 otherwise.
            scissored += draws[i].scissor;
        }
        EXPECT_EQ(scissored, c.scissored);
        EXPECT_EQ(renderer->stats().uiBatches, int(c.batches.size()));
        // Removes this row's canvas; otherwise its batches would be counted in the next row too.
        PlayerLoop::ResetWorld();
    }
}

TEST_F(FrameRendererTest, TexturesUploadByVersionAndRegionAndAreFreedWithTheirObject) {
    Canvas* canvas = MakeCanvas();
    auto tex = std::make_unique<Texture2D>(16, 16, "Painted");
    MakeGraphic<RawImage>("Raw", canvas->transform(), {50, 50})->SetTexture(tex.get());
    Draw();
    ASSERT_EQ(device.textures.size(), 1u);
    auto& rec = device.textures.begin()->second;
    EXPECT_EQ(rec.uploads, 1);
    Draw();
    EXPECT_EQ(rec.uploads, 1) << "unchanged: no upload";
    // Writing the pixel changes only the copy in memory. The upload follows from ApplyRegion,
    // whose x, y, width and height arrive at the device as the rectangle {3, 4, 2, 5}.
    tex->SetPixel32(3, 4, {1, 2, 3, 4});
    tex->ApplyRegion(3, 4, 2, 5);
    Draw();
    EXPECT_EQ(rec.uploads, 2);
    EXPECT_EQ(rec.lastRegion, (gfx::IntRect{3, 4, 2, 5}));
    // Apply without a region has to replace the small rectangle remembered from before, so the
    // last region becomes the full 16 x 16.
    tex->Apply();
    Draw();
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(device.textures.begin()->second.lastRegion, (gfx::IntRect{0, 0, 16, 16}))
        << "whole texture again";
    // The RawImage is still in the scene and referred to this texture, so the draw after this also
    // covers a graphic whose texture has gone.
    tex.reset();
    Draw();
    EXPECT_TRUE(device.textures.empty()) << "freed with its object";
}

TEST_F(FrameRendererTest, FontAtlasUploadsOnlyTheNewGlyphsRows) {
    Canvas* canvas = MakeCanvas();
    Text* t = MakeGraphic<Text>("T", canvas->transform(), {150, 30});
    t->SetText("a");
    Draw();
    auto* atlas = dynamic_cast<FontAtlas*>(t->mainTexture());
    ASSERT_NE(atlas, nullptr);
    // The font atlas is recognised by its one-channel format, since the device holds other
    // textures under ids the test does not know. This is its upload count after the first text.
    int before = 0;
    for (auto& [id, r] : device.textures)
        if (r.format == gfx::PixelFormat::R8) before = r.uploads;
    // The letter a is in the atlas already, so Z is the new visible glyph. One further upload is
    // expected, with a region smaller than the atlas in both directions.
    t->SetText("a Z");
    Draw();
    for (auto& [id, r] : device.textures) {
        if (r.format != gfx::PixelFormat::R8) continue;
        EXPECT_EQ(r.uploads, before + 1);
        EXPECT_LT(r.lastRegion.w, atlas->width());
        EXPECT_LT(r.lastRegion.h, atlas->height());
    }
}

TEST_F(FrameRendererTest, OversizedTextureIsScaledDownWithOneWarning) {
    device.maxSize = 64;
    Canvas* canvas = MakeCanvas();
    auto tex = std::make_unique<Texture2D>(256, 32, "Wide");
    MakeGraphic<RawImage>("Raw", canvas->transform(), {50, 50})->SetTexture(tex.get());
    Draw();
    // Forces a second upload of the same texture, to show that the warning is not given once per
    // upload. The scale is 64 / 256 = 1/4 on both axes, so 256 x 32 becomes 64 x 8 and keeps its
    // proportions.
    tex->Apply();
    Draw();
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(device.textures.begin()->second.width, 64);
    EXPECT_EQ(device.textures.begin()->second.height, 8);
    EXPECT_EQ(log.Count("Texture 'Wide' (256x32) is larger than the device allows (64); drawn at 64x8"), 1);
}

TEST_F(FrameRendererTest, CamerasMeshesAndPasses) {
    Camera* rtCam = MakeCamera("ToTexture", Color::red());
    auto rt = std::make_unique<RenderTexture>(32, 16);
    rtCam->SetTargetTexture(rt.get());
    // A depth below the main camera's makes this camera draw first, so its texture is ready before
    // the screen is drawn.
    rtCam->SetDepth(-5);
    Camera* main = MakeCamera("Main", Color::blue());
    main->SetClearFlags(CameraClearFlags::Depth);
    // The right half of the screen in fractions: x 0.5 and width 0.5 of 200 pixels give the
    // viewport {100, 0, 100, 200} checked below.
    main->SetRect(Rect(0.5f, 0, 0.5f, 1));
    auto mesh = MakeCube();
    Material lit("Standard"), custom("Custom/Glass");
    // This queue puts the object among the transparent ones. The shader name is one the renderer
    // does not know, which tests its fallback at the same time.
    custom.renderQueue = 3000;
    GameObject* a = GameObject::Create("A");
    a->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
    a->AddComponent<MeshRenderer>()->SetSharedMaterials({&lit});
    GameObject* b = GameObject::Create("B");
    b->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
    b->AddComponent<MeshRenderer>()->SetSharedMaterials({&custom});
    Draw();
    // No camera clears the screen's colour: a black clear first; then the render-texture
    // camera (lower depth), then main, whose depth clear is limited to its viewport. No
    // overlay canvas: no overlay pass.
    ASSERT_EQ(device.passes.size(), 3u);
    // Target 0 is the screen; a render texture gets an id of its own.
    EXPECT_EQ(device.passes[0].desc.target, 0u);
    EXPECT_TRUE(device.passes[0].desc.clearColor && device.passes[0].desc.clearDepth);
    EXPECT_EQ(device.passes[0].desc.viewport, (gfx::IntRect{0, 0, 200, 200}));
    // Drops the checked clear pass, so from here index 0 is the texture camera and index 1 the
    // main camera.
    device.passes.erase(device.passes.begin());
    EXPECT_NE(device.passes[0].desc.target, 0u);
    EXPECT_EQ(device.passes[0].desc.viewport, (gfx::IntRect{0, 0, 32, 16}));
    EXPECT_TRUE(device.passes[0].desc.clearColor);
    EXPECT_EQ(device.passes[1].desc.target, 0u);
    EXPECT_EQ(device.passes[1].desc.viewport, (gfx::IntRect{100, 0, 100, 200}));
    EXPECT_FALSE(device.passes[1].desc.clearColor);
    EXPECT_TRUE(device.passes[1].desc.clearDepth);
    ASSERT_EQ(device.passes[1].draws.size(), 2u);
    EXPECT_EQ(device.passes[1].draws[0].blend, gfx::BlendMode::Opaque);
    EXPECT_EQ(device.passes[1].draws[1].blend, gfx::BlendMode::Alpha) << "transparent after opaque";
    EXPECT_EQ(device.ProgramName(device.passes[1].draws[1].program), "Standard") << "unknown names draw lit";
    // One device mesh for the shared mesh, uploaded again only when it changes.
    int uploads = MeshUploads();
    Draw();
    EXPECT_EQ(MeshUploads(), uploads);
    mesh->MarkChanged();
    Draw();
    EXPECT_EQ(MeshUploads(), uploads + 1);
}

TEST_F(FrameRendererTest, SpriteRenderersComeFromTemplatesAndBatchByTexture) {
    // The template gives A every field that is checked and leaves B at its defaults, so they
    // differ in colour, flip and sorting order when they are drawn.
    auto prefab = Prefab::Parse(R"({"name": "Sprites", "children": [
        {"name": "A", "components": [{"type": "SpriteRenderer", "color": [1, 0, 0, 1], "flipX": true, "sortingOrder": 2}]},
        {"name": "B", "components": [{"type": "SpriteRenderer"}]}]})",
                                "test.prefab");
    ASSERT_NE(prefab, nullptr);
    GameObject* root = InstantiateObject(prefab.get());
    ASSERT_NE(root, nullptr);
    auto* a = root->transform()->GetChild(0)->gameObject()->GetComponent<SpriteRenderer>();
    auto* b = root->transform()->GetChild(1)->gameObject()->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->color, Color::red());
    EXPECT_TRUE(a->flipX);
    EXPECT_EQ(a->sortingOrder, 2);
    // A field the loader could not read would be expected to show up here even if the values above
    // were right.
    EXPECT_TRUE(log.errors().empty());
    Texture2D tex(4, 4);
    a->SetSprite(tex.defaultSprite());
    b->SetSprite(tex.defaultSprite());
    MakeCamera("Camera", Color::black());
    Draw();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "one texture, one material: one draw";
    // Two sprites of two triangles each: 2 x 6 = 12 indices. Their different colour, flip and
    // sorting order do not split the batch.
    EXPECT_EQ(draws[0].indexCount, 12u);
    EXPECT_EQ(device.ProgramName(draws[0].program), "Sprites/Default");
    EXPECT_EQ(draws[0].blend, gfx::BlendMode::Alpha);
}

// Particle systems: after the opaque meshes, one draw a system back to front, a quad a
// particle, blended as the material's shader says, culled by layer, capped per frame, and
// one device mesh a system reused from frame to frame.
TEST_F(FrameRendererTest, ParticleSystemsDrawAQuadAParticleBackToFront) {
    Camera* cam = MakeCamera("Camera", Color::black());  // at z = -10, looking along +z
    auto cube = MakeCube();
    Material opaque("Standard");
    GameObject* box = GameObject::Create("Box");
    AddMesh(box, cube.get(), &opaque);
    Material additive("Particles/Additive");
    // The systems lie 5, 15 and 10 units from the camera and are created in neither distance
    // order, so the expected order 5, 4, 3 can only come from sorting by distance.
    MakeBurst("Near", {0, 0, -5}, Color::white(), 1, 3);
    MakeBurst("Far", {0, 0, 5}, Color::white(), 1, 5, &additive);
    MakeBurst("Middle", {0, 0, 0}, Color::white(), 1, 4);
    ParticleSystem* hidden = MakeBurst("Hidden", {0, 0, 1}, Color::white(), 1, 6);
    hidden->gameObject()->SetLayer(5);
    // Clears only bit 5, so that layer is hidden and the others stay visible.
    cam->SetCullingMask(~(1 << 5));
    Draw();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u) << "the cube and three systems; the hidden layer is culled";
    EXPECT_EQ(draws[0].blend, gfx::BlendMode::Opaque);
    const uint32_t quads[3] = {5, 4, 3};  // far, middle, near
    for (int i = 0; i < 3; ++i) {
        const gfx::DrawItem& d = draws[size_t(i) + 1];
        SCOPED_TRACE(i);
        // A quad is two triangles over four vertices: the far system's 5 particles give 30 indices
        // and 20 vertices.
        EXPECT_EQ(d.indexCount, quads[i] * 6) << "a quad a particle";
        EXPECT_EQ(device.meshes[d.mesh].vertices, quads[i] * 4);
        EXPECT_EQ(d.blend, i == 0 ? gfx::BlendMode::Additive : gfx::BlendMode::Alpha);
        EXPECT_EQ(device.ProgramName(d.program), i == 0 ? "Particles/Additive" : "Particles/Alpha");
        EXPECT_TRUE(d.depthTest);
        EXPECT_FALSE(d.depthWrite);
        EXPECT_NE(d.textures[0], 0u) << "the soft round default texture";
    }
    // 5 + 4 + 3 quads; the 6 of the hidden system are not counted.
    EXPECT_EQ(renderer->stats().particleQuads, 12);
    EXPECT_EQ(renderer->stats().particleSystems, 3);
    EXPECT_EQ(gfx::FindShader("Particles/Soft").name, "Particles/Alpha") << "the family's entry";

    // Warm: the same meshes, one upload each a frame.
    const size_t meshes = device.meshes.size();
    const int uploads = device.meshes[draws[1].mesh].uploads;
    Draw();
    EXPECT_EQ(device.meshes.size(), meshes);
    EXPECT_EQ(device.meshes[draws[1].mesh].uploads, uploads + 1);

    // The cap: systems in scene order take quads while there are any left (3 + 4 of 5).
    renderer->maxParticleQuads = 7;
    Draw();
    draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // Near was created first and takes 3 quads, Far gets the remaining 4 of its 5, and Middle gets
    // no draw. The sum is compared because the draws are sorted by distance, not by who took quads
    // first.
    EXPECT_EQ(draws[1].indexCount + draws[2].indexCount, 7u * 6);
    EXPECT_EQ(renderer->stats().particleQuads, 7);

    // A destroyed system's mesh is freed on the next frame.
    renderer->maxParticleQuads = 1000;
    // With the cap lifted the three systems are drawn again before meshes are counted, so the
    // difference below is due to the destroyed system alone. Its 3 quads go too: 12 - 3 = 9.
    Draw();
    const size_t before = device.meshes.size();
    DestroyImmediate(GameObject::Find("Near"));
    Draw();
    EXPECT_EQ(device.meshes.size(), before - 1);
    EXPECT_EQ(renderer->stats().particleQuads, 9);
}

// Culling: a camera draws what may meet its frustum (world boxes of meshes, sprites,
// particle systems and skinned meshes in their bones' pose) on the layers of its mask.
// The camera is at z = -10 looking along +z, 200 x 200 pixels: perspective (60 degrees,
// near 0.3, far 1000) reaches x = +-6.06 at z = 0.5; orthographic (size 5) x = +-5.
TEST_F(FrameRendererTest, CamerasDrawOnlyWhatMeetsTheirFrustumAndMask) {
    enum Kind { Cube, Sprite2D, Burst, Skinned };
    // Rows leave out the trailing fields when the defaults do: unturned, unscaled, layer 0, and a
    // mask of -1, which has every bit set.
    struct Case {
        const char* name;
        bool ortho;
        Kind kind;
        Vector3 pos;  // the centre of a unit box (a burst: of its particle)
        bool drawn;
        float angle = 0, scale = 1;  // about z; uniform
        int layer = 0, mask = -1;
    };
    // A cube reaches 0.5 to each side of its position. At x = 6.5 its left side is at 6.0, inside
    // 6.06, and at 6.62 it is at 6.12, outside. The far plane is at z = -10 + 1000 = 990: a cube
    // at 990.3 begins at 989.8 and is drawn, one at 990.6 begins at 990.1 and is not. Turned by 45
    // degrees the reach grows to 0.707, so 5.6 - 0.707 = 4.89 is inside the orthographic limit of
    // 5.
    const std::vector<Case> cases = {
        {"perspective: in the middle", false, Cube, {0, 0, 0}, true},
        {"perspective: straddling the right plane", false, Cube, {6.5f, 0, 0}, true},
        {"perspective: just past the right plane", false, Cube, {6.62f, 0, 0}, false},
        {"perspective: just past the top plane", false, Cube, {0, 6.62f, 0}, false},
        {"perspective: straddling the bottom plane", false, Cube, {0, -6.5f, 0}, true},
        {"perspective: behind the camera", false, Cube, {0, 0, -10.6f}, false},
        {"perspective: straddling the near plane", false, Cube, {0, 0, -9.4f}, true},
        {"perspective: straddling the far plane", false, Cube, {0, 0, 990.3f}, true},
        {"perspective: past the far plane", false, Cube, {0, 0, 990.6f}, false},
        {"orthographic: just inside the left plane", true, Cube, {-5.45f, 0, 0}, true},
        {"orthographic: just outside the left plane", true, Cube, {-5.55f, 0, 0}, false},
        {"orthographic: just outside the top plane", true, Cube, {0, 5.55f, 0}, false},
        {"orthographic: turned, a corner reaches in", true, Cube, {5.6f, 0, 0}, true, 45},
        {"orthographic: scaled, its side reaches in", true, Cube, {6.4f, 0, 0}, true, 0, 3},
        {"orthographic: a far sprite beside the view", true, Sprite2D, {5.55f, 0, 100}, false},
        {"orthographic: a sprite straddling the right plane", true, Sprite2D, {5.45f, 0, 0}, true},
        {"perspective: a burst in view", false, Burst, {0, 0, 0}, true},
        {"perspective: a burst beside the view", false, Burst, {8, 0, 0}, false},
        {"orthographic: a burst whose quad reaches in", true, Burst, {5.3f, 0, 0}, true},
        {"skinned: the bone in view, the renderer's own object not", false, Skinned, {0, 0, 0}, true},
        {"skinned: the bone beside the view", false, Skinned, {20, 0, 0}, false},
        {"a layer the mask holds", false, Cube, {0, 0, 0}, true, 0, 1, 5, 1 << 5},
        {"a layer the mask leaves out", false, Cube, {0, 0, 0}, false, 0, 1, 5, ~(1 << 5)},
        {"a layer the mask leaves out, sprite", true, Sprite2D, {0, 0, 0}, false, 0, 1, 3, 1},
    };
    auto cube = MakeCube();
    Material opaque("Standard");
    Texture2D tex(100, 100);  // a sprite of one unit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera("Camera", Color::black());
        cam->SetOrthographic(c.ortho);
        cam->SetCullingMask(c.mask);
        GameObject* go = nullptr;
        // Declared outside the branch that fills it, because the renderer component refers to it
        // until the world is reset at the end of the iteration.
        Mesh bones("Skinned");
        if (c.kind == Cube) {
            go = GameObject::Create("Cube");
            AddMesh(go, cube.get(), &opaque);
            go->transform()->SetPosition(c.pos);
            go->transform()->SetLocalEulerAngles({0, 0, c.angle});
            go->transform()->SetLocalScale(Vector3(c.scale));
        } else if (c.kind == Sprite2D) {
            go = GameObject::Create("Sprite");
            auto* r = go->AddComponent<SpriteRenderer>();
            r->SetSprite(tex.defaultSprite());
            go->transform()->SetPosition(c.pos);
            // A sprite's centre need not be at its object's position. The first placement makes
            // the offset measurable, the second takes it out: with a centre 0.5 right of the
            // object, the object moves 0.5 left.
            go->transform()->SetPosition(c.pos + (c.pos - r->bounds().center));  // centred on pos
        } else if (c.kind == Burst) {
            go = MakeBurst("Burst", c.pos, Color::white(), 1, 1)->gameObject();
        } else {
            // One triangle around the origin on one bone at pos; the renderer's object far off.
            Transform* bone = GameObject::Create("Bone")->transform();
            bones.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
            bones.SetTriangles({0, 1, 2});
            BoneWeight w;
            // The whole weight is on one bone and the bind pose is the identity, so the triangle
            // simply follows the bone's transform.
            w.weight[0] = 1;
            bones.boneWeights = {w, w, w};
            bones.bindposes = {Matrix4x4(1.0f)};
            bone->SetPosition(c.pos);
            go = GameObject::Create("Skin");
            // At x = 50 the object itself is far out of view, so a box taken from its own
            // transform would cull the mesh in the row that expects it to be drawn.
            go->transform()->SetPosition({50, 0, 0});
            auto* r = go->AddComponent<SkinnedMeshRenderer>();
            r->SetSharedMesh(&bones);
            r->SetBones({bone});
            r->SetSharedMaterial(&opaque);
        }
        go->SetLayer(c.layer);
        Draw();
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u);
        // An object not drawn was culled by the frustum only if the mask holds its layer. Layer 5
        // with mask ~(1 << 5) gives bit 0, so the expected count is 0 although nothing is drawn.
        bool byFrustum = !c.drawn && ((c.mask >> c.layer) & 1);
        EXPECT_EQ(renderer->stats().culled, byFrustum ? 1 : 0) << "the frustum's count leaves the mask's out";
        PlayerLoop::ResetWorld();
    }
}

// The renderer keeps its list of drawables and their world boxes from frame to frame: each
// change after a first frame (which cached the boxes: the cube in view under a holder at
// the origin, a second cube out of view) shows in the next.
TEST_F(FrameRendererTest, TheKeptListAndBoxesFollowChangesAfterCaching) {
    auto cube = MakeCube();
    Mesh far("Far");  // a triangle far to the right
    far.vertices = {{99, 0, 0}, {100, 0, 0}, {100, 1, 0}};
    far.SetTriangles({0, 1, 2});
    Material opaque("Unlit/Texture");
    // The objects each change works on: the cube in view, its parent, and the second cube that
    // starts out of view at y = 50.
    struct Scene {
        GameObject *cube, *holder, *aside;
    };
    // The count is that of the frame after the change: 0 when the cube leaves the view or the
    // list, 1 when nothing changes, 2 when a second object comes into view.
    struct Case {
        const char* name;
        std::function<void(const Scene&)> change;
        size_t draws;
    };
    // The row that changes the parent passes false, so the cube keeps its local position and lands
    // on its new parent at y = 50. Keeping the world position would leave it in view.
    const std::vector<Case> cases = {
        {"nothing changed", [](const Scene&) {}, 1},
        {"moved out of view",
         [](const Scene& s) {
             s.cube->transform()->SetPosition({30, 0, 0});
         },
         0},
        {"moved by its parent",
         [](const Scene& s) {
             // Only the holder is touched. The cube's local position stays the same, so a box that
             // depended on the object's own changes alone would be stale here.
             s.holder->transform()->SetPosition({0, 30, 0});
         },
         0},
        {"re-parented under the one out of view",
         [](const Scene& s) { s.cube->transform()->SetParent(s.aside->transform(), false); }, 0},
        {"the one out of view moved into view",
         [](const Scene& s) {
             s.aside->transform()->SetPosition({2, 0, 0});
         },
         2},
        {"renderer disabled", [](const Scene& s) { s.cube->GetComponent<MeshRenderer>()->SetEnabled(false); },
         0},
        {"object deactivated", [](const Scene& s) { s.cube->SetActive(false); }, 0},
        {"its parent deactivated", [](const Scene& s) { s.holder->SetActive(false); }, 0},
        {"renderer destroyed", [](const Scene& s) { DestroyImmediate(s.cube->GetComponent<MeshRenderer>()); },
         0},
        {"mesh filter destroyed",
         [](const Scene& s) { DestroyImmediate(s.cube->GetComponent<MeshFilter>()); }, 0},
        {"object destroyed", [](const Scene& s) { DestroyImmediate(s.cube); }, 0},
        {"the mesh changed",
         [&](const Scene&) {
             // No transform changes: the mesh moves inside its object, and MarkChanged is what
             // tells the renderer to work the box out again. The other cube uses this mesh too and
             // also stays out of view.
             for (Vector3& v : cube->vertices) v.x += 30;
             cube->MarkChanged();
         },
         0},
        {"another mesh set", [&](const Scene& s) { s.cube->GetComponent<MeshFilter>()->SetSharedMesh(&far); },
         0},
        {"its layer left the mask", [](const Scene& s) { s.cube->SetLayer(4); }, 0},
        {"a renderer added in view",
         [&](const Scene&) { AddMesh(GameObject::Create("New"), cube.get(), &opaque); }, 2},
    };
    // One row edits the vertices of the shared cube, so the originals are put back at the start of
    // each row.
    const std::vector<Vector3> vertices = cube->vertices;
    // Each Draw must issue its draws here; otherwise the row without a change would record none
    // instead of one.
    renderer->skipUnchangedFrames = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layer 4 is left out from the start, so moving the cube to that layer is the only change
        // in its row.
        MakeCamera("Camera", Color::black())->SetCullingMask(~(1 << 4));
        cube->vertices = vertices;
        cube->MarkChanged();
        Scene s;
        s.holder = GameObject::Create("Holder");
        s.cube = GameObject::Create("Cube", s.holder->transform());
        AddMesh(s.cube, cube.get(), &opaque);
        s.aside = GameObject::Create("Aside");
        s.aside->transform()->SetPosition({0, 50, 0});
        AddMesh(s.aside, cube.get(), &opaque);
        // This first frame fills the list and the boxes. The checks after it make sure the row
        // starts with one cube drawn and one culled.
        Draw();
        ASSERT_EQ(Draws().size(), 1u);
        ASSERT_EQ(renderer->stats().culled, 1);
        c.change(s);
        Draw();
        EXPECT_EQ(Draws().size(), c.draws);
        PlayerLoop::ResetWorld();
    }
}

// Objects at the same distance draw in hierarchy order, which follows a change of it.
TEST_F(FrameRendererTest, TransparentTiesFollowTheHierarchyOrder) {
    MakeCamera("Camera", Color::black());
    auto cube = MakeCube();
    // The materials differ only in colour, which is how the test tells the two draws apart.
    Material first("Unlit/Texture"), second("Unlit/Texture");
    // Puts both in the transparent queue. They stand at the same place, so their distances tie and
    // only the hierarchy can decide.
    first.renderQueue = second.renderQueue = 3000;
    first.SetColor("_Color", Color::red());
    second.SetColor("_Color", Color::green());
    Transform* root = GameObject::Create("Root")->transform();
    GameObject* a = GameObject::Create("A", root);
    AddMesh(a, cube.get(), &first);
    AddMesh(GameObject::Create("B", root), cube.get(), &second);
    renderer->skipUnchangedFrames = false;
    Draw();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].uniforms.color, Vector4(1, 0, 0, 1));
    // Changes the order among siblings and nothing else: no object moves, so the sorted order must
    // not depend on a move to be renewed.
    a->transform()->SetAsLastSibling();
    Draw();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].uniforms.color, Vector4(0, 1, 0, 1)) << "B first now";
}

// Static batching: four cubes in a row and a fifth far out of view share one material,
// a sixth has another, all under one root; after Combine the pieces in view that follow
// each other in the batch are one draw, each change after it shows in the next frame.
TEST_F(FrameRendererTest, StaticBatchesDrawNeighbouringPiecesInOneDraw) {
    auto cube = MakeCube();
    // A different mesh of half the size, with the same 36 indices, for the row that swaps a
    // piece's mesh.
    auto other = MakeCube(0.5f);
    Material a("Unlit/Texture"), b("Unlit/Texture");
    b.SetColor(Color::red());
    struct Case {
        const char* name;
        std::function<void(GameObject* root, const std::vector<GameObject*>& pieces)> change;
        // Index counts of the draws using material a, in no particular order. The count of draws
        // below also includes those with material b, such as the red cube.
        std::vector<uint32_t> drawsOfA;  // index counts
        size_t draws;
    };
    // Six faces of two triangles: 6 x 6 = 36.
    const uint32_t k = 36;  // a cube's indices
    const std::vector<Case> cases = {
        {"combined", [](GameObject*, const std::vector<GameObject*>&) {}, {4 * k}, 2},
        {"a piece disabled",
         [](GameObject*, const std::vector<GameObject*>& p) {
             // Taking out the second of four visible pieces leaves a gap in the batch's indices:
             // one piece before it and two after it cannot share a draw. With the red cube that
             // makes three draws.
             p[1]->GetComponent<MeshRenderer>()->SetEnabled(false);
         },
         {k, 2 * k},
         3},
        {"a piece's object deactivated",
         [](GameObject*, const std::vector<GameObject*>& p) { p[0]->SetActive(false); },
         {3 * k},
         2},
        {"a piece destroyed",
         [](GameObject*, const std::vector<GameObject*>& p) { DestroyImmediate(p[2]); },
         {2 * k, k},
         3},
        {"the root moved",
         [](GameObject* root, const std::vector<GameObject*>&) {
             // The pieces move along with their root and keep their places relative to it, so the
             // batch holds together.
             root->transform()->SetPosition({0, 1, 0});
         },
         {4 * k},
         2},
        {"a piece moved against the root",
         [](GameObject*, const std::vector<GameObject*>& p) {
             // Moving one piece relative to the root makes its combined vertices wrong. It is
             // drawn by itself, between a run of one and a run of two: 36, 72 and 36 indices, plus
             // the red cube.
             p[1]->transform()->SetPosition({-1.5f, 0.5f, 0});
         },
         {k, 2 * k, k},
         4},
        {"a piece given another material",
         [&](GameObject*, const std::vector<GameObject*>& p) {
             // The last visible piece leaves the run of four. It now has the red cube's material,
             // yet the two remain separate draws: one run of a and two of b.
             p[3]->GetComponent<MeshRenderer>()->SetSharedMaterial(&b);
         },
         {3 * k},
         3},
        {"a piece given another mesh",
         [&](GameObject*, const std::vector<GameObject*>& p) {
             // The piece must show its new mesh and not its old part of the batch, so it gets a
             // draw of its own beside the run of three.
             p[0]->GetComponent<MeshFilter>()->SetSharedMesh(other.get());
         },
         {k, 3 * k},
         3},
        {"a copy of a piece",
         [](GameObject*, const std::vector<GameObject*>& p) { Instantiate(p[0]); },
         {4 * k, k},
         3},
    };
    renderer->skipUnchangedFrames = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCamera("Camera", Color::black());
        GameObject* root = GameObject::Create("Root");
        std::vector<GameObject*> pieces;
        // The first four stand within the view; the one at x = 40 is far outside it. It is
        // combined with the rest all the same.
        for (float x : {-3.0f, -1.5f, 0.0f, 1.5f, 40.0f}) {
            GameObject* go = GameObject::Create("Piece", root->transform());
            go->transform()->SetPosition({x, 0, 0});
            AddMesh(go, cube.get(), &a);
            pieces.push_back(go);
        }
        GameObject* red = GameObject::Create("Red", root->transform());
        red->transform()->SetPosition({0, -2, 0});
        AddMesh(red, cube.get(), &b);
        // Five pieces and the red cube. The second call finds nothing left to combine and must not
        // count or change the pieces again.
        EXPECT_EQ(StaticBatchingUtility::Combine(root), 6);
        EXPECT_EQ(StaticBatchingUtility::Combine(root), 0) << "combined once";
        // The change comes before the first frame, so the renderer meets a batch whose pieces no
        // longer all match it.
        c.change(root, pieces);
        Draw();
        auto draws = Draws();
        EXPECT_EQ(draws.size(), c.draws);
        // Material a keeps its white default colour and b is red, so the colour in the uniforms
        // tells whose draw it is.
        std::vector<uint32_t> ofA;
        for (auto& d : draws)
            if (d.uniforms.color == Vector4(1, 1, 1, 1)) ofA.push_back(d.indexCount);
        // Both lists are sorted because the test is about how the pieces are grouped, not about
        // the order of the draws.
        std::sort(ofA.begin(), ofA.end());
        std::vector<uint32_t> expected = c.drawsOfA;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ofA, expected);
        EXPECT_EQ(renderer->stats().culled, 1) << "the far piece by its own box";
        // A draw of more than one cube has to use the root's matrix, since the combined vertices
        // are placed relative to the root. Each row leaves at least two neighbouring pieces, so
        // there is one such draw to find.
        EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const gfx::DrawItem& d) {
            return d.indexCount > k && d.uniforms.model == root->transform()->localToWorldMatrix();
        })) << "a batch placed by the root";
        PlayerLoop::ResetWorld();
    }
}

TEST_F(FrameRendererTest, LitMaterialsPickTheirProgramFeaturesAndDefaults) {
    Camera* cam = MakeCamera("Camera", Color(0, 0, 0));
    (void)cam;
    auto tex = std::make_unique<Texture2D>(4, 4, "Map");
    auto plain = MakeCube(1);
    auto rich = MakeCube(1);
    // The plain cube has neither tangents nor a second UV set. The same material on the two cubes
    // therefore shows which features depend on the mesh.
    rich->tangents.assign(rich->vertices.size(), Vector4(1, 0, 0, 1));
    rich->uv2.assign(rich->vertices.size(), Vector2(0.5f));
    auto quad = MakeQuad({1, 1});
    struct Case {
        const char* name;
        std::function<void(Material&)> set;
        // Rows that write false or true here mean 0 or 1 by conversion, the plain or the rich
        // cube.
        int mesh;           // 0 the plain cube, 1 the cube with tangents and a second set, 2 a quad
        uint32_t features;  // besides the environment's
        bool transparent;
    };
    const std::vector<Case> cases = {
        {"defaults", [](Material&) {}, false, 0, false},
        {"a flat mesh", [](Material&) {}, 2, 0, false},
        {"a flat mesh with a metallic-roughness map is not lit as flat",
         [&](Material& m) { m.SetTexture("_MetallicRoughnessMap", tex.get()); }, 2,
         gfx::kFeatureMetallicRoughnessMap, false},
        {"base colour and metallic-roughness maps",
         [&](Material& m) {
             m.SetMainTexture(tex.get());
             m.SetTexture("_MetallicRoughnessMap", tex.get());
         },
         false, gfx::kFeatureBaseMap | gfx::kFeatureMetallicRoughnessMap, false},
        {"a normal map needs tangents", [&](Material& m) { m.SetTexture("_BumpMap", tex.get()); }, false, 0,
         false},
        {"a normal map with tangents", [&](Material& m) { m.SetTexture("_BumpMap", tex.get()); }, true,
         gfx::kFeatureNormalMap, false},
        {"occlusion on the second set when the mesh has it",
         [&](Material& m) { m.SetTexture("_OcclusionMap", tex.get()); }, true,
         gfx::kFeatureOcclusionMap | gfx::kFeatureOcclusionUv2, false},
        {"occlusion on uv0 otherwise", [&](Material& m) { m.SetTexture("_OcclusionMap", tex.get()); }, false,
         gfx::kFeatureOcclusionMap, false},
        {"emission map, mask, double-sided",
         [&](Material& m) {
             m.SetTexture("_EmissionMap", tex.get());
             // Alpha mode 1 asks for the mask feature and stays opaque; the last row uses 2, which
             // blends and sets no feature bit.
             m.SetFloat("_AlphaMode", 1);
             m.SetFloat("_DoubleSided", 1);
         },
         false, gfx::kFeatureEmissionMap | gfx::kFeatureAlphaMask | gfx::kFeatureDoubleSided, false},
        {"blend", [&](Material& m) { m.SetFloat("_AlphaMode", 2); }, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material mat("Standard");
        c.set(mat);
        GameObject* go = GameObject::Create("Thing");
        go->AddComponent<MeshFilter>()->SetSharedMesh(c.mesh == 2 ? quad.get()
                                                      : c.mesh    ? rich.get()
                                                                  : plain.get());
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(&mat);
        r->shadowCastingMode = ShadowCastingMode::Off;
        // These bits depend on the scene's environment and lights, not on the material, so they
        // are masked out of the comparisons.
        uint32_t scene =
            gfx::kFeatureEnvironment | gfx::kFeatureDirectionalOnly | gfx::kFeatureLightCountMask;
        // The cheaper variants: flat meshes of constant roughness and metalness lit as flat, the
        // rest without a normal map and one-sided with their diffuse ambient per vertex.
        bool flat = c.mesh == 2 && !(c.features & gfx::kFeatureMetallicRoughnessMap);
        // The extra bit expected while cheap variants are on. The quad with default material
        // expects the flat one and the cube with a base map expects vertex irradiance. A normal
        // map with tangents or a double-sided material expects none, so its program is the full
        // one already.
        uint32_t cheap = flat ? uint32_t(gfx::kFeatureFlat)
                         : (c.features & (gfx::kFeatureNormalMap | gfx::kFeatureDoubleSided))
                             ? 0u
                             : uint32_t(gfx::kFeatureVertexIrradiance);
        Draw();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(device.ProgramFeatures(Draws()[0].program) & ~scene, c.features | cheap);
        // The same object is drawn twice, with and without the cheap variants, so the material's
        // own features can be compared exactly.
        renderer->cheapVariants = false;
        renderer->Invalidate();  // the frame may be the same
        Draw();
        // The renderer is shared by the rows, so the setting goes back before the next one.
        renderer->cheapVariants = true;
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const gfx::DrawItem& d = draws[0];
        EXPECT_EQ(device.ProgramName(d.program), "Standard");
        EXPECT_EQ(device.ProgramFeatures(d.program) & ~scene, c.features) << "the full program";
        EXPECT_EQ(d.blend, c.transparent ? gfx::BlendMode::Alpha : gfx::BlendMode::Opaque);
        // Blended surfaces leave the depth buffer alone, so that they do not hide what is drawn
        // after them.
        EXPECT_EQ(d.depthWrite, !c.transparent);
        // The environment slots are filled although the test sets up no environment, so the
        // program has something to sample.
        EXPECT_NE(d.textures[gfx::kSlotEnvSpecular], 0u);
        EXPECT_NE(d.textures[gfx::kSlotEnvDiffuse], 0u);
        // Rows without features also include the normal map without tangents and the blended
        // material; neither may disturb the default numbers.
        if (c.features == 0) {
            EXPECT_EQ(d.uniforms.params0, Vector4(0, 0.6f, 1, 1))
                << "metallic 0, roughness 0.6, bump and occlusion 1";
            EXPECT_EQ(d.uniforms.params1, Vector4(0, 0, 0, 0.5f)) << "no emission, cutoff 0.5";
        }
        // Only the row's object goes; the camera was created once, before the loop. It must go
        // before the material, which is a local of this iteration.
        DestroyImmediate(go);
    }
}

TEST_F(FrameRendererTest, ShadowCastersFillTheMapBeforeTheCameraDraws) {
    MakeCamera("Camera", Color(0, 0, 0), {0, 5, -5})->transform()->LookAt({0, 0, 0});
    auto cube = MakeCube(1);
    Material lit("Standard");
    GameObject* floor = GameObject::Create("Floor");
    // A thin slab of 10 x 10 units under the box, with its top at y = 0.05.
    floor->transform()->SetLocalScale({10, 0.1f, 10});
    AddMesh(floor, cube.get(), &lit);
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({0, 1, 0});
    AddMesh(box, cube.get(), &lit);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetPosition({1, 5, 0});
    sun->transform()->LookAt({0, 0, 0});
    auto* light = sun->AddComponent<Light>();
    Draw();
    EXPECT_EQ(device.depthTargets, 1);
    ASSERT_EQ(device.passes.size(), 2u);  // the shadow map, the camera
    const auto& shadow = device.passes[0];
    // The shadow map is cleared in colour as well as depth, since the map also records coverage.
    EXPECT_TRUE(shadow.desc.depthOffset && shadow.desc.clearDepth && shadow.desc.clearColor);
    EXPECT_EQ(shadow.desc.color, Color(1, 1, 1, 0)) << "the farthest depth, no coverage";
    ASSERT_EQ(shadow.draws.size(), 2u) << "both cast";
    for (const auto& d : shadow.draws) {
        EXPECT_EQ(device.ProgramName(d.program), "Hidden/ShadowCaster");
    }
    EXPECT_EQ(renderer->stats().shadowCasters, 2);
    // The floor runs shadow code where the box's shadow can fall; nothing above the box shadows it.
    int shadowed = 0;
    for (const auto& d : device.passes[1].draws) {
        uint32_t f = device.ProgramFeatures(d.program);
        // Both objects use the same cube, so the model matrix is what tells the box from the
        // floor.
        bool isBox = d.uniforms.model == box->transform()->localToWorldMatrix();
        if (f & gfx::kFeatureShadows) {
            // Shadow code is allowed only on the floor, and only inside a scissor rectangle, not
            // over the floor's whole area.
            EXPECT_TRUE(!isBox && d.scissor);
        }
        // The map is bound exactly when the program reads it.
        EXPECT_EQ(d.textures[gfx::kSlotShadow] != 0, bool(f & gfx::kFeatureShadows));
        EXPECT_FALSE(f & gfx::kFeatureShadowCoverage) << "the floor casts: depths are compared";
        shadowed += bool(f & gfx::kFeatureShadows);
    }
    // One piece of the floor has the shadow code; the other draws of the camera have none.
    EXPECT_EQ(shadowed, 1);
    EXPECT_EQ(device.lights.shadow.x, 1.0f) << "full strength";
    EXPECT_EQ(device.lights.shadow.w, 0.0f) << "the first light";
    // A light without shadows: no shadow pass, no shadow variant.
    light->shadows = LightShadows::None;
    Draw();
    // With no shadows to cast the map's pass disappears altogether, and the camera's pass becomes
    // the first.
    ASSERT_EQ(device.passes.size(), 1u);
    for (const auto& d : device.passes[0].draws)
        EXPECT_FALSE(device.ProgramFeatures(d.program) & gfx::kFeatureShadows);
}

// A large receiver that casts nothing (the stage's table) pays for shadow lookups only
// where a caster's shadow can fall: the shadowed program inside that rectangle, the plain
// one on the strips around it, every pixel of the receiver drawn once.
TEST_F(FrameRendererTest, LargeReceiversDrawShadowCodeOnlyWhereShadowsCanFall) {
    Camera* cam = MakeCamera("Camera", Color(0, 0, 0), {0, 10, 0});
    cam->transform()->LookAt({0, 0, 0});
    cam->SetOrthographic(true);
    // The camera looks straight down and sees 10 x 10 units on 200 x 200 pixels, 20 pixels a unit.
    // The 20 x 20 floor therefore covers the whole screen.
    cam->SetOrthographicSize(5);
    auto cube = MakeCube(1);
    Material lit("Standard");
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetLocalScale({20, 0.1f, 20});
    floor->AddComponent<MeshFilter>()->SetSharedMesh(cube.get());
    auto* floorRenderer = floor->AddComponent<MeshRenderer>();
    floorRenderer->SetSharedMaterial(&lit);
    floorRenderer->shadowCastingMode = ShadowCastingMode::Off;
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({1, 1, 1});
    AddMesh(box, cube.get(), &lit);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetPosition({1, 5, 0});
    sun->transform()->LookAt({0, 0, 0});
    sun->AddComponent<Light>();
    Draw();
    ASSERT_EQ(device.passes.size(), 2u);
    // Splits the camera's draws: pieces of the floor carry a scissor rectangle, the box does not.
    std::vector<gfx::DrawItem> shadowed, plain;
    for (const auto& d : device.passes[1].draws) {
        if (d.scissor)
            (device.ProgramFeatures(d.program) & gfx::kFeatureShadows ? shadowed : plain).push_back(d);
        else
            EXPECT_FALSE(device.ProgramFeatures(d.program) & gfx::kFeatureShadows)
                << "the box: nothing above it casts";
    }
    ASSERT_EQ(shadowed.size(), 1u);
    EXPECT_TRUE(device.ProgramFeatures(shadowed[0].program) & gfx::kFeatureShadowCoverage)
        << "the floor lies below every caster and casts nothing: it reads the coverage";
    // A rectangle in the middle of the screen leaves four strips around it; touching one edge
    // leaves three, and filling a corner leaves two.
    ASSERT_GE(plain.size(), 2u);
    ASSERT_LE(plain.size(), 4u);
    EXPECT_EQ(plain[0].textures[gfx::kSlotShadow], 0u);
    // The box's shadow falls inside the shadowed rectangle.
    const gfx::IntRect f = shadowed[0].scissorRect;
    // The point on the floor right below the box. The sun moves the shadow sideways by only 1/5 of
    // the height, putting its centre near x = 0.8, so this point is still well within it.
    Vector3 boxOnScreen = cam->WorldToScreenPoint({1, 0, 1});
    EXPECT_TRUE(boxOnScreen.x > f.x && boxOnScreen.x < f.x + f.w && boxOnScreen.y > f.y &&
                boxOnScreen.y < f.y + f.h);
    // At most a quarter of the 40000 pixels may pay for lookups; a rectangle covering the whole
    // screen would pass the containment check but not this one.
    EXPECT_LT(int64_t(f.w) * f.h, 200 * 200 / 4) << "a small part of the screen";
    // The pieces tile the screen (the floor covers it) without overlapping.
    std::vector<gfx::IntRect> pieces{f};
    for (const auto& d : plain) pieces.push_back(d.scissorRect);
    int64_t area = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        area += int64_t(pieces[i].w) * pieces[i].h;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const auto &a = pieces[i], &b = pieces[j];
            // Rectangles that only touch count as apart: one ending at x = 100 and one starting
            // there share no pixel.
            bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << "pieces " << i << " and " << j << " overlap";
        }
    }
    // Together with the overlap check this shows that each pixel is covered once: a gap would make
    // the sum smaller.
    EXPECT_EQ(area, 200 * 200);
    // A point light listed before the sun, reaching a corner: the strips loop over the sun
    // alone (directional lights come first), the shadowed part over both.
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetParent(floor->transform());  // found before the sun
    lamp->transform()->SetPosition({-4, 1, -4});
    auto* point = lamp->AddComponent<Light>();
    point->type = LightType::Point;
    point->range = 1;
    Draw();
    int strips = 0;
    for (const auto& d : device.passes[1].draws) {
        // The number of lights a program loops over is stored inside its feature bits, so it is
        // cut out with the mask and shifted down.
        uint32_t f = device.ProgramFeatures(d.program),
                 lights = (f & gfx::kFeatureLightCountMask) >> gfx::kFeatureLightCountShift;
        if (f & gfx::kFeatureShadows) {
            EXPECT_EQ(lights, 2u);
            // The lamp is a point light, so the program for both lights cannot be the one limited
            // to directional lights.
            EXPECT_FALSE(f & gfx::kFeatureDirectionalOnly);
        } else if (d.scissor) {
            EXPECT_EQ(lights, 1u) << "the sun alone";
            EXPECT_TRUE(f & gfx::kFeatureDirectionalOnly);
            ++strips;
        }
    }
    EXPECT_GE(strips, 2);
    // A w of 0 marks a directional light. The shadow's w is the index of the light that casts it,
    // so it must follow the sun to its place in the sorted list.
    EXPECT_EQ(device.lights.position[0].w, 0.0f) << "the sun first";
    EXPECT_EQ(device.lights.shadow.w, 0.0f);
}

// A caster the camera does not see still shadows what it does see; it is not drawn itself.
TEST_F(FrameRendererTest, CastersOutOfViewStillFillTheShadowMap) {
    MakeCamera("Camera", Color(0, 0, 0), {0, 5, -5})->transform()->LookAt({0, 0, 0});
    auto cube = MakeCube(1);
    Material lit("Standard");
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetLocalScale({10, 0.1f, 10});
    AddMesh(floor, cube.get(), &lit);
    GameObject* high = GameObject::Create("High");  // far above the view, over the floor
    high->transform()->SetPosition({0, 20, 0});
    // Uses the same material and mesh as the floor, so only its place keeps it out of the camera's
    // pass.
    AddMesh(high, cube.get(), &lit);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetPosition({1, 30, 0});
    sun->transform()->LookAt({0, 0, 0});
    sun->AddComponent<Light>();
    Draw();
    ASSERT_EQ(device.passes.size(), 2u);  // the shadow map, the camera
    EXPECT_EQ(device.passes[0].draws.size(), 2u) << "both cast";
    for (const auto& d : device.passes[1].draws)
        EXPECT_EQ(d.uniforms.model, floor->transform()->localToWorldMatrix())
            << "the camera draws the floor only";
    // The count is the camera's: the high cube is culled from its view although it was drawn into
    // the shadow map.
    EXPECT_EQ(renderer->stats().culled, 1);
}

TEST_F(FrameRendererTest, OpaqueFrontToBackThenTransparentAndUnchangedFramesAreNotDrawnAgain) {
    MakeCamera("Camera", Color(0, 0, 0), {0, 0, -10});
    auto cube = MakeCube(1);
    Material opaque("Unlit/Texture"), glass("Unlit/Texture");
    glass.renderQueue = 3000;
    // The objects are created in mixed order, so neither creation order nor the hierarchy gives
    // the expected result.
    auto add = [&](const char* name, float z, Material* m) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, z});
        AddMesh(go, cube.get(), m);
        return go;
    };
    add("Far", 5, &opaque);
    add("GlassNear", 0, &glass);
    GameObject* near = add("Near", 1, &opaque);
    add("GlassFar", 4, &glass);
    Canvas* canvas = MakeCanvas();
    // The canvas adds the fifth draw and gives the changes below something in the UI to alter.
    Image* label = MakeGraphic("Label", canvas->transform(), {20, 20});
    Draw();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    // Column 3 of the model matrix holds the translation, so its z is the object's position and
    // identifies the draw.
    auto z = [](const gfx::DrawItem& d) { return d.uniforms.model[3].z; };
    EXPECT_EQ(z(draws[0]), 1) << "the nearer opaque first";
    EXPECT_EQ(z(draws[1]), 5);
    EXPECT_EQ(z(draws[2]), 4) << "transparent far to near";
    EXPECT_EQ(z(draws[3]), 0);
    EXPECT_FALSE(renderer->stats().skipped);
    int presents = device.presents;
    int uploads = MeshUploads();
    // The same frame again: nothing issued, nothing uploaded.
    Draw();
    EXPECT_TRUE(renderer->stats().skipped);
    // Skipping must also leave out the present: the count taken after the first frame stays the
    // same.
    EXPECT_EQ(device.drawCount(), 0u);
    EXPECT_EQ(MeshUploads(), uploads);
    EXPECT_EQ(device.presents, presents);
    // Each kind of change draws the frame again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"an object moved",
         [&] {
             // A move within the view keeps the number of draws at five, so only the skipped flag
             // and the draws show that the frame was issued.
             near->transform()->SetPosition({0, 0.5f, 1});
         }},
        {"a UI colour", [&] { label->SetColor(Color::red()); }},
        {"a mesh changed", [&] { cube->MarkChanged(); }},
        {"the screen's size", [&] { Screen::SetResolution(210, 200); }},
        {"asked to", [&] { renderer->Invalidate(); }},
    };
    // The changes add up, since nothing is reset between them. Each must cause exactly one full
    // frame of five draws and then let the renderer rest, which also shows that Invalidate lasts
    // for one frame only.
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        Draw();
        EXPECT_FALSE(renderer->stats().skipped);
        EXPECT_EQ(device.drawCount(), 5u);
        Draw();
        EXPECT_TRUE(renderer->stats().skipped) << "and then rests";
    }
}

}  // namespace
}  // namespace drawtest
