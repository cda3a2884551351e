// Off-screen rendering on the software rasterizer, checked by probing pixels at the
// centres of known areas (±3 per channel).
#include <nlohmann/json.hpp>
#include "DrawSupport.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/Shaders.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/StaticBatching.h"

namespace drawtest {
namespace {

// Builds small scenes through the engine's object API, renders them off screen at 128 by 128 and
// compares single pixels with colours worked out by hand. The first test runs a table of cases:
// build a scene, take a shot, check its probes, then empty the world for the next case. The later
// tests cover what a plain table cannot express, such as repeated sizes, counted ink, changes
// between shots, read-back and log output. Probe coordinates start at the bottom left with y
// upwards, so a graphic centred on a full-screen canvas has its middle at (64, 64).
constexpr int kSize = 128;
// Absorbs rounding between a float colour and its byte: 0.5 is 127.5 and may land on 127 or 128,
// while the probes name one value.
constexpr int kTolerance = 3;
const Color32 kGrey{128, 128, 128, 255};

// Fixture that also owns the assets a test makes: Keep takes the unique_ptr and hands back a raw
// pointer, which components then refer to. Those pointers are good until keep is cleared.
class RenderProbeTest : public testsupport::EngineTest, public Keeper {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes after the base set-up and fixes the size the probe positions are worked out from.
        // With a 128-pixel screen one overlay canvas unit is one pixel, so an offset of -30 from
        // the centre is x 34.
        Screen::SetResolution(kSize, kSize);
    }
    void TearDown() override {
        keep.clear();
        EngineTest::TearDown();
    }
};

// One row of the table. The builder receives the fixture so that it can pass its meshes, textures
// and materials to Keep; they have to outlive the builder, because the shot is taken after it
// returns.
struct Case {
    const char* name;
    std::function<void(RenderProbeTest&)> build;
    std::vector<Probe> probes;
};

// A grey full-screen backdrop on an overlay canvas.
Canvas* Backdrop() {
    Canvas* c = MakeCanvas();
    // Added before a case's own graphics, so those draw over it. 128 / 255 gives exactly the byte
    // in kGrey, which makes an untouched area easy to tell from a black or clear one.
    MakeGraphic("Backdrop", c->transform(), {kSize, kSize}, {0, 0},
                Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
    return c;
}

TEST_F(RenderProbeTest, ProbesOfKnownAreas) {
    const std::vector<Case> cases = {
        {"image colour and tint",
         [](RenderProbeTest&) {
             Canvas* c = Backdrop();
             MakeGraphic("Red", c->transform(), {40, 40}, {-30, 0}, Color::red());
             Image* tinted = MakeGraphic("Tinted", c->transform(), {40, 40}, {30, 0}, Color(0, 1, 0));
             // Duration 0 applies the fade at once, with no frames to step. The tint multiplies
             // the image's own colour: green 1 times 0.5 gives 128, and red and blue stay 0.
             tinted->CrossFadeColor(Color(0.5f, 0.5f, 0.5f), 0, true, true);
         },
         {{34, 64, {255, 0, 0, 255}}, {94, 64, {0, 128, 0, 255}}, {64, 120, kGrey}}},
        {"canvas-group alpha over a known background",
         [](RenderProbeTest&) {
             Canvas* c = MakeCanvas();
             MakeGraphic("Black", c->transform(), {kSize, kSize}, {0, 0}, Color::black());
             RectTransform* group = MakeRect("Group", c->transform(), {kSize, kSize});
             // Half of white over black is 0.5 * 255, about 128. The probe at (5, 5) lies outside
             // the 60-unit square and shows the black is not lightened by the group.
             group->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
             MakeGraphic("White", group, {60, 60}, {0, 0}, Color::white());
         },
         {{64, 64, kGrey}, {5, 5, {0, 0, 0, 255}}}},
        {"nested canvas groups multiply, up to one that ignores its parents",
         [](RenderProbeTest&) {
             Canvas* c = MakeCanvas();
             MakeGraphic("Black", c->transform(), {kSize, kSize}, {0, 0}, Color::black());
             RectTransform* outer = MakeRect("Outer", c->transform(), {kSize, kSize});
             outer->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
             RectTransform* nested = MakeRect("Nested", outer, {60, 60}, {-32, 0});
             // Alphas multiply down the tree: 0.5 * 0.5 = 0.25, and white at a quarter over black
             // is 64. Nested sits at -32, so its centre is pixel 32.
             nested->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
             MakeGraphic("Quarter", nested, {40, 40}, {0, 0}, Color::white());
             RectTransform* own = MakeRect("Own", outer, {60, 60}, {32, 0});
             auto* g = own->gameObject()->AddComponent<CanvasGroup>();
             // Cuts this group off from Outer's 0.5, so the white below it stays at 255. If the
             // parent still counted, the probe at (96, 64) would read 128.
             g->SetIgnoreParentGroups(true);
             MakeGraphic("Full", own, {40, 40}, {0, 0}, Color::white());
         },
         {{32, 64, {64, 64, 64, 255}}, {96, 64, {255, 255, 255, 255}}}},
        {"RectMask2D inside vs outside",
         [](RenderProbeTest&) {
             Canvas* c = Backdrop();
             RectTransform* clip = MakeRect("Clip", c->transform(), {40, 40});
             clip->gameObject()->AddComponent<RectMask2D>();
             // Larger than the clip on purpose: unclipped it would cover pixels 4 to 124,
             // including the probes at (64, 90) and (30, 64). The clip leaves 44 to 84, so both of
             // those must show the backdrop.
             MakeGraphic("Blue", clip, {120, 120}, {0, 0}, Color::blue());
         },
         {{64, 64, {0, 0, 255, 255}}, {64, 90, kGrey}, {30, 64, kGrey}}},
        {"Mask by stencil (a diamond: corners of its box stay outside)",
         [](RenderProbeTest&) {
             Canvas* c = Backdrop();
             Image* shape = MakeGraphic("Shape", c->transform(), {60, 60});
             // Turned by 45 degrees, the 60-unit square reaches 30 * 1.414, about 42 pixels, from
             // the centre along each axis. (64, 94) is 30 away and inside; (40, 40) has |dx| +
             // |dy| = 48 and is outside, although the unturned box would contain it.
             shape->transform()->SetLocalEulerAngles({0, 0, 45});
             shape->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
             // A child of the turned shape, so it turns too, and it is big enough to cover the
             // probed corners if the mask failed. The mask's own graphic is hidden, so what shows
             // inside the diamond comes from the children.
             MakeGraphic("Green", shape->transform(), {200, 200}, {0, 0}, Color::green());
             // A second masked child after the first: the stencil still holds.
             MakeGraphic("Red", shape->transform(), {10, 10}, {0, 0}, Color::red());
         },
         {{64, 64, {255, 0, 0, 255}}, {64, 94, {0, 255, 0, 255}}, {40, 40, kGrey}, {88, 88, kGrey}}},
        {"lit mesh centre vs the clear colour in a corner",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color(0.2f, 0.4f, 0.6f));
             cam->SetOrthographic(true);
             // Half the view height, so 4 units span 128 pixels and the cube of side 2 fills 32 to
             // 96. The corner probes therefore see the clear colour, 0.2, 0.4 and 0.6 of 255: 51,
             // 102 and 153.
             cam->SetOrthographicSize(2);
             GameObject* cube = GameObject::Create("Cube");
             cube->AddComponent<MeshFilter>()->SetSharedMesh(t.Keep(MakeCube(2)));
             Material* m = t.Keep(std::make_unique<Material>("Standard"));
             m->SetColor(Color(0.5f, 0.5f, 0.5f));
             cube->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
             GameObject* sun = GameObject::Create("Sun");
             auto* light = sun->AddComponent<Light>();
             light->intensity = 0.5f;  // travels along +z, onto the face the camera sees
             // Linear: 0.5 * 0.5 direct (less Fresnel) + the highlight + 0.25 of the studio's
             // light, about 0.41, written sRGB-encoded.
         },
         {{64, 64, {171, 171, 171, 255}}, {3, 3, {51, 102, 153, 255}}, {124, 124, {51, 102, 153, 255}}}},
        {"a camera renders into a render texture shown by a raw image",
         [](RenderProbeTest& t) {
             RenderTexture* rt = t.Keep(std::make_unique<RenderTexture>(32, 32));
             Camera* off = MakeCamera("Off", Color(1, 0, 1, 1));
             off->SetTargetTexture(rt);
             // The lower depth puts this camera ahead of others in the frame. Its magenta clear
             // fills the texture, which the raw image then shows between pixels 39 and 89.
             off->SetDepth(-1);
             Canvas* c = Backdrop();
             MakeGraphic<RawImage>("Shown", c->transform(), {50, 50})->SetTexture(rt);
         },
         {{64, 64, {255, 0, 255, 255}}, {10, 64, kGrey}}},
        {"a skinned quad drawn where its bone moved it",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);  // 32 pixels per unit
             Mesh* quad = t.Keep(std::make_unique<Mesh>("quad"));
             quad->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
             // Both triangles run clockwise as seen from -z with x to the right and y up.
             quad->SetTriangles({0, 3, 2, 2, 1, 0});
             // An identity bind pose means the vertices are already in the bone's space, so the
             // bone's position alone decides where the quad lands.
             quad->bindposes = {Matrix4x4(1.0f)};
             BoneWeight w;
             w.weight[0] = 1;
             // One entry for each of the four vertices, with the full weight in the first slot, so
             // no vertex lags behind the bone.
             quad->boneWeights.assign(4, w);
             Transform* bone = GameObject::Create("Bone")->transform();
             // One unit to the right is 32 pixels, so the quad covers 80 to 112 around pixel 96.
             // Without skinning it would stay at 48 to 80 and miss that probe; (32, 64) guards
             // against a move the wrong way.
             bone->SetPosition({1, 0, 0});
             auto* r = GameObject::Create("Skin")->AddComponent<SkinnedMeshRenderer>();
             r->SetSharedMesh(quad);
             r->SetBones({bone});
             Material* m = t.Keep(std::make_unique<Material>("Unlit/Texture"));
             m->SetColor(Color::red());
             r->SetSharedMaterial(m);
         },
         {{96, 64, {255, 0, 0, 255}}, {32, 64, {0, 0, 0, 255}}}},
        {"world skeletons draw their slots, the higher sorting order on top",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);
             // Builds a minimal skeleton from JSON: one bone offset by x, carrying one 100 by 100
             // region tinted with the colour. Skeleton units are a hundredth of a world unit here,
             // so x -100 with that region is a unit square centred at world x -1.
             auto skeleton = [&](const char* color, float x, int order) {
                 auto j = nlohmann::ordered_json::parse(
                     std::string(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": )") +
                     std::to_string(x) + R"(}], "atlas": {"regions": {"r": [0, 0, 100, 100]}},
                     "slots": [{"name": "s", "bone": "b", "attachment": "r", "color": ")" +
                     color + R"("}],
                     "skins": {"default": {"s": {"r": {}}}}})");
                 SkeletonData* d = t.Keep(
                     SkeletonData::FromJson(j, "s", nullptr, [](const std::string&, const std::string&) {}));
                 auto* sa = GameObject::Create(color)->AddComponent<SkeletonAnimation>();
                 sa->SetSkeletonDataAsset(d);
                 sa->GetComponent<MeshRenderer>()->sortingOrder = order;
             };
             skeleton("#00ff00", -100, 0);  // a unit square at x -1
             // Green covers pixels 16 to 48 and blue 32 to 64. (24, 64) sees green alone, while
             // (40, 64) lies in the overlap, where order 1 must win over order 0.
             skeleton("#0000ff", -50, 1);   // overlapping its right half, drawn after it
             skeleton("#ff0000", 100, -1);  // alone at x 1
         },
         {{24, 64, {0, 255, 0, 255}},
          {40, 64, {0, 0, 255, 255}},
          {96, 64, {255, 0, 0, 255}},
          {64, 120, {0, 0, 0, 255}}}},
        {"a world-space canvas seen by a camera",
         [](RenderProbeTest&) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(1);  // 2 world units over 128 pixels
             Canvas* c = MakeCanvas(RenderMode::WorldSpace, cam);
             auto* rt = c->GetComponent<RectTransform>();
             rt->SetSizeDelta({100, 100});
             rt->SetPosition(Vector3(0));        // placed by hand in world space
             // 100 canvas units times 0.01 is 1 world unit, and 64 pixels make a unit at this
             // camera size, so the yellow square spans 32 to 96.
             rt->SetLocalScale(Vector3(0.01f));  // one unit wide
             MakeGraphic("Yellow", c->transform(), {100, 100}, {0, 0}, Color(1, 1, 0));
         },
         {{64, 64, {255, 255, 0, 255}}, {8, 8, {0, 0, 0, 255}}}},
        {"sprites: flipped, and drawn by sorting order",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);  // 32 pixels a unit
             Texture2D* pair = t.Keep(std::make_unique<Texture2D>(2, 1));
             pair->SetPixel32(0, 0, {255, 0, 0, 255});
             pair->SetPixel32(1, 0, {0, 0, 255, 255});
             pair->filterMode = FilterMode::Point;
             pair->Apply();
             auto* a = GameObject::Create("Pair")->AddComponent<SpriteRenderer>();
             // At 1 pixel per unit the two texels become a sprite 2 units wide and 1 high,
             // covering x 32 to 96 and y 48 to 80.
             a->SetSprite(t.Keep(Sprite::Create(pair, Rect(0, 0, 2, 1), {0.5f, 0.5f}, 1)));
             // The texture is red on the left and blue on the right, so the flip puts blue at
             // pixel 48 and red at 80.
             a->flipX = true;
             Texture2D* white = t.Keep(std::make_unique<Texture2D>(1, 1));
             white->Fill({255, 255, 255, 255});
             white->Apply();
             auto* b = GameObject::Create("Behind")->AddComponent<SpriteRenderer>();
             b->SetSprite(t.Keep(Sprite::Create(white, Rect(0, 0, 1, 1), {0.5f, 0.5f}, 1)));
             b->color = Color::green();
             // Created later but ordered lower, so creation order cannot explain the result. The
             // green square covers y 72 to 104: at (48, 76) the pair hides it, and at (48, 96) it
             // shows alone.
             b->sortingOrder = -1;
             b->transform()->SetPosition({-0.5f, 0.75f, 0});
         },
         {{48, 64, {0, 0, 255, 255}},
          {80, 64, {255, 0, 0, 255}},
          {48, 76, {0, 0, 255, 255}},
          {48, 96, {0, 255, 0, 255}}}},
        {"two cameras: depth order and viewports",
         [](RenderProbeTest&) {
             Camera* right = MakeCamera("Right", Color::green());
             right->SetDepth(1);
             // The viewport is given in fractions of the screen: the right half, pixels 64 to 127.
             // If the full-screen camera drew after this one, its red clear would wipe out the
             // green at (96, 64).
             right->SetRect(Rect(0.5f, 0, 0.5f, 1));
             MakeCamera("Full", Color::red())->SetDepth(0);  // enabled last, drawn first
         },
         {{32, 64, {255, 0, 0, 255}}, {96, 64, {0, 255, 0, 255}}}},
        {"UI dissolve: the transition texture's dark half is gone",
         [](RenderProbeTest& t) {
             Canvas* c = Backdrop();
             Image* img = MakeGraphic("Dissolving", c->transform(), {100, 100}, {0, 0}, Color::red());
             auto* d = img->gameObject()->AddComponent<UIDissolve>();
             Texture2D* tr = t.Keep(std::make_unique<Texture2D>(2, 1));
             tr->SetPixel32(0, 0, {0, 0, 0, 0});
             tr->SetPixel32(1, 0, {255, 255, 255, 255});
             tr->filterMode = FilterMode::Point;
             tr->Apply();
             d->SetTransitionTexture(tr);
             // No soft edge, so a pixel is either kept or gone. The two texels lie at opposite
             // ends, 0 and 255, and the factor of 0.5 falls between them, which removes the left
             // half of the image (pixels 14 to 64).
             d->SetWidth(0);
             d->SetEffectFactor(0.5f);
         },
         {{40, 64, kGrey}, {88, 64, {255, 0, 0, 255}}}},
        {"a burst of particles: their colour times the material's at the centre, the clear colour far away",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);  // 32 pixels a unit
             Material* m = t.Keep(std::make_unique<Material>("Particles/Alpha"));
             m->SetColor(Color(0.5f, 1, 1));
             // Particle (1, 0.5, 1) times material (0.5, 1, 1) is (0.5, 0.5, 1), or 128, 128, 255.
             // The colours are opaque, so twenty particles on one spot give the same result as
             // one.
             MakeBurst("Burst", {0, 0, 0}, Color(1, 0.5f, 1), 1, 20, m);
         },
         {{64, 64, {128, 128, 255, 255}}, {5, 5, {0, 0, 0, 255}}, {64, 100, {0, 0, 0, 255}}}},
        {"particles: additive vs alpha over a grey background",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color(0.5f, 0.5f, 0.5f));
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);
             const Color quarter(0.25f, 0.25f, 0.25f, 0.5f);
             MakeBurst("Alpha", {-1, 0, 0}, quarter, 1, 1);  // 0.5 * 0.25 + 0.5 * 0.5
             // A single particle matters here, as additive layers pile up: 0.5 + 0.125 is 159,
             // while a second particle would add another 0.125 and give 191.
             MakeBurst("Additive", {1, 0, 0}, quarter, 1, 1,
                       t.Keep(std::make_unique<Material>("Particles/Additive")));  // 0.5 + 0.5 * 0.25
         },
         {{32, 64, {96, 96, 96, 255}}, {96, 64, {159, 159, 159, 255}}, {64, 110, kGrey}}},
        {"particles: local space follows the system, world space stays",
         [](RenderProbeTest&) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);
             ParticleSystem* local = MakeBurst("Local", {-1, 0, 0}, Color::red(), 0.5f, 4);
             ParticleSystem* world = MakeBurst("World", {1, 0, 0}, Color::green(), 0.5f, 0);
             // Set while the system is still empty, hence the count of 0 above; the four particles
             // are emitted afterwards, already in world space.
             world->main.simulationSpace = ParticleSystemSimulationSpace::World;
             world->Emit(4);
             // Both systems move up by one unit, 32 pixels, after emitting. The local particles go
             // with theirs to y 96, while the world ones stay at y 64, and the places left or not
             // reached must be black.
             local->transform()->SetPosition({-1, 1, 0});
             world->transform()->SetPosition({1, 1, 0});
         },
         {{32, 96, {255, 0, 0, 255}},
          {32, 64, {0, 0, 0, 255}},
          {96, 64, {0, 255, 0, 255}},
          {96, 96, {0, 0, 0, 255}}}},
        {"billboards face a perspective camera looking along -x (a quad in the XY plane would be edge-on)",
         [](RenderProbeTest&) {
             Camera* cam = MakeCamera("Camera", Color::black(), {10, 0, 0});
             // A yaw of -90 turns the view from +z to -x, so the camera at x 10 looks at the
             // origin.
             cam->transform()->SetLocalEulerAngles({0, -90, 0});
             MakeBurst("Facing", {0, 0, 0}, Color(1, 1, 0), 2, 3);
         },
         {{64, 64, {255, 255, 0, 255}}, {66, 66, {255, 255, 0, 255}}, {4, 4, {0, 0, 0, 255}}}},
        {"a stretched billboard lies along the velocity, size + speed * length scale long",
         [](RenderProbeTest& t) {
             Camera* cam = MakeCamera("Camera", Color::black());
             cam->SetOrthographic(true);
             cam->SetOrthographicSize(2);
             Texture2D* white = t.Keep(std::make_unique<Texture2D>(1, 1));
             white->Fill({255, 255, 255, 255});
             white->Apply();
             Material* m = t.Keep(std::make_unique<Material>("Particles/Alpha"));
             // A plain white texel keeps the quad solid right up to its edges, which the probes
             // need, being only 2 pixels inside the ends.
             m->SetMainTexture(white);
             GameObject* go = GameObject::Create("Turned");
             go->transform()->SetLocalEulerAngles({0, 90, 0});  // local +z (the emission) is world +x
             ParticleSystem* ps = MakeBurst("Stretched", {0, 0, 0}, Color::blue(), 0.25f, 0, m, 1);
             // Keeps the local transform, so the system takes on the parent's turn. This has to
             // happen before the Emit below, so that the particle starts out along world x.
             ps->transform()->SetParent(go->transform(), false);
             ps->renderMode = ParticleSystemRenderMode::Stretch;
             ps->lengthScale = 1;
             // 1.25 units are 40 pixels, centred on the origin: 44 to 84. So 46 and 82 are blue
             // and 92 is black; the width of 0.25 is 8 pixels, so (64, 76) is black too.
             ps->Emit(1);  // 1.25 long on x, 0.25 wide
         },
         {{82, 64, {0, 0, 255, 255}},
          {46, 64, {0, 0, 255, 255}},
          {64, 76, {0, 0, 0, 255}},
          {92, 64, {0, 0, 0, 255}}}},
        {"a shadow under an image, offset, the image drawn over it",
         [](RenderProbeTest&) {
             Canvas* c = Backdrop();
             Image* img = MakeGraphic("Lit", c->transform(), {40, 40}, {0, 0}, Color::white());
             auto* shadow = img->gameObject()->AddComponent<Shadow>();
             shadow->SetEffectColor(Color::black());
             // Positive x is right and negative y is down. The image covers 44 to 84 both ways,
             // the shadow x 56 to 96 and y 32 to 72, so (80, 40) is shadow alone. With the y sign
             // reversed the shadow would cover (90, 90), which must be grey.
             shadow->SetEffectDistance({12, -12});
         },
         {{64, 64, {255, 255, 255, 255}}, {80, 40, {0, 0, 0, 255}}, {40, 90, kGrey}, {90, 90, kGrey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.build(*this);
        Shot shot;
        ASSERT_TRUE(Take(shot));
        // The loop variable is a reference into the vector, so its address minus the start is the
        // case's index, which gives each artifact its own name.
        ExpectProbes(shot, c.probes, kTolerance, std::string("probe-") + std::to_string(&c - cases.data()));
        // The scene goes first, since its components still point at the kept assets; then the
        // assets are dropped, so nothing carries over into the next case.
        PlayerLoop::ResetWorld();
        keep.clear();
    }
}

// A sliced image keeps its corners at their size in canvas units whatever its rectangle: a
// 24-texel sprite with 8-texel corners of four colours (grey edges, white centre) drawn at
// two sizes shows each corner's colour 5 pixels in from the rectangle's corner and the
// centre's 11 pixels in (a stretched corner would reach 13 and 36 pixels in).
TEST_F(RenderProbeTest, SlicedImageCornersKeepTheirSizeAtTwoSizes) {
    Texture2D* tex = Keep(std::make_unique<Texture2D>(24, 24));
    tex->filterMode = FilterMode::Point;
    const Color32 bl{0, 0, 255, 255}, br{255, 255, 0, 255}, tl{255, 0, 0, 255}, tr{0, 255, 0, 255};
    const Color32 edge{80, 80, 80, 255}, centre{255, 255, 255, 255};
    std::vector<Color32> px(24 * 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Splits the texture into a 3 by 3 grid of 8-texel cells. For example x 20, y 3 gives
            // cx 2, cy 0, the bottom right corner, which the lines below colour yellow.
            int cx = x < 8 ? 0 : x < 16 ? 1 : 2, cy = y < 8 ? 0 : y < 16 ? 1 : 2;  // row 0 at the bottom
            Color32 c = cx == 1 && cy == 1 ? centre : edge;
            if (cx != 1 && cy != 1) c = cy == 0 ? (cx == 0 ? bl : br) : (cx == 0 ? tl : tr);
            px[size_t(y * 24 + x)] = c;
        }
    tex->SetPixels32(px);
    tex->Apply();
    // The border of 8 on each side matches the cells painted above; if one changes, the other must
    // change too.
    Sprite* sprite = Keep(Sprite::Create(tex, Rect(0, 0, 24, 24), {0.5f, 0.5f}, 100, Vector4(8, 8, 8, 8)));
    for (Vector2 size : {Vector2(40, 40), Vector2(110, 72)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        Canvas* c = Backdrop();
        Image* img = MakeGraphic("Sliced", c->transform(), size);
        img->SetSprite(sprite);
        img->SetType(Image::Type::Sliced);
        Shot shot;
        ASSERT_TRUE(Take(shot));
        // First and last pixel covered by the image. Size 110 by 72 gives x 9 to 118 and y 28 to
        // 99; size 40 by 40 gives 44 to 83 both ways.
        const int x0 = 64 - int(size.x) / 2, y0 = 64 - int(size.y) / 2;
        const int x1 = x0 + int(size.x) - 1, y1 = y0 + int(size.y) - 1;
        const std::vector<Probe> probes = {
            {x0 + 5, y0 + 5, bl}, {x1 - 5, y0 + 5, br},       {x0 + 5, y1 - 5, tl},
            {x1 - 5, y1 - 5, tr}, {x0 + 11, y0 + 11, centre}, {x1 - 11, y1 - 11, centre},
            {x0 + 5, 64, edge},   {64, y1 - 5, edge},         {x0 - 4, y0 - 4, kGrey},
        };
        ExpectProbes(shot, probes, kTolerance, "sliced-" + std::to_string(int(size.x)));
        // Resets the world but leaves keep alone, because the next size uses the same sprite and
        // texture.
        PlayerLoop::ResetWorld();
    }
}

// Text has ink inside its rectangle and none outside.
TEST_F(RenderProbeTest, TextHasInkOnlyInsideItsRectangle) {
    Canvas* c = MakeCanvas();
    MakeGraphic("White", c->transform(), {kSize, kSize}, {0, 0}, Color::white());
    Text* text = MakeGraphic<Text>("Label", c->transform(), {100, 30}, {0, 0}, Color::black());
    text->SetFontSize(24);
    text->SetText("HHHH");
    Shot shot;
    ASSERT_TRUE(Take(shot));
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Black text on white: a pixel counts as ink when its red is in the darker half, so
            // faint antialiasing is ignored.
            bool ink = shot.At(x, y).r < 128;
            // The 100 by 30 rectangle around (64, 64), with the upper bounds excluded: x 14 to
            // 113, y 49 to 78.
            bool in = x >= 14 && x < 114 && y >= 49 && y < 79;
            (in ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Saves the picture under the same conditions that fail the two checks above.
    if (inside <= 100 || outside) WriteArtifact(shot, "text");
}

// Statically batched cubes are drawn where they are (under a root placed off the origin),
// and a disabled or destroyed piece no longer is.
TEST_F(RenderProbeTest, StaticBatchPiecesDrawWhereTheyAreUntilDisabledOrDestroyed) {
    Camera* cam = MakeCamera("Camera", Color::black());
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(2);  // 32 pixels per unit, the origin at (64, 64)
    Mesh* cube = Keep(MakeCube(1));
    Material* red = Keep(std::make_unique<Material>("Unlit/Texture"));
    red->SetColor(Color::red());
    GameObject* root = GameObject::Create("Root");
    // The offset catches a root transform lost or applied twice in combining. Either would shift
    // the cubes by 8 pixels and bring red onto the gap probe at 52, as the gaps between the
    // 32-pixel cubes are just 8 wide.
    root->transform()->SetPosition({0.25f, 0, 0});
    std::vector<GameObject*> pieces;
    for (float x : {-1.25f, 0.0f, 1.25f}) {  // world x -1, 0.25, 1.5: pixels 32, 72, 112
        GameObject* go = GameObject::Create("Piece", root->transform());
        go->transform()->SetLocalPosition({x, 0, 0});
        go->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
        pieces.push_back(go);
    }
    ASSERT_EQ(StaticBatchingUtility::Combine(root), 3);
    const Color32 kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<Probe> probes;
    };
    // The steps build on one another: the middle piece is still disabled when the first is
    // destroyed. The first step changes nothing and proves that the combined mesh draws all three
    // pieces with gaps between them.
    const std::vector<Step> steps = {
        {"combined",
         [] {},
         {{32, 64, kRed}, {72, 64, kRed}, {112, 64, kRed}, {52, 64, kBlack}, {92, 64, kBlack}}},
        {"the middle one disabled",
         [&] { pieces[1]->GetComponent<MeshRenderer>()->SetEnabled(false); },
         {{32, 64, kRed}, {72, 64, kBlack}, {112, 64, kRed}}},
        {"the first one destroyed",
         [&] { DestroyImmediate(pieces[0]); },
         {{32, 64, kBlack}, {72, 64, kBlack}, {112, 64, kRed}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Shot shot;
        ASSERT_TRUE(Take(shot));
        ExpectProbes(shot, step.probes, kTolerance,
                     std::string("static-batch-") + std::to_string(&step - steps.data()));
    }
}

// A render texture read back as a Texture2D, and the screen as one.
TEST_F(RenderProbeTest, RenderTextureAndScreenReadBack) {
    RenderTexture* rt = Keep(std::make_unique<RenderTexture>(8, 4, 24, "Target"));
    Camera* cam = MakeCamera("Off", Color(0, 1, 1, 1));
    cam->SetTargetTexture(rt);
    Camera* screen = MakeCamera("Screen", Color(1, 0, 0, 1));
    screen->SetDepth(5);
    // The texture and the screen are filled by this call, so both read-backs have to come after
    // it.
    ASSERT_TRUE(Graphics::RenderNow());
    auto copy = Graphics::ReadPixels(rt);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), 8);
    EXPECT_EQ(copy->height(), 4);
    // (7, 3) is the last texel of the 8 by 4 texture, so a copy cut short in either direction
    // would show here.
    EXPECT_TRUE(Near(copy->GetPixel32(7, 3), {0, 255, 255, 255}, kTolerance));
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), kSize);
    EXPECT_TRUE(Near(shot->GetPixel32(1, 1), {255, 0, 0, 255}, kTolerance));
    // Compared exactly, without the tolerance used for the colours.
    EXPECT_EQ(shot->GetPixel32(1, 1).a, 255) << "the screen is opaque";
}

// A program that does not build: its name and the driver's message once, and nothing drawn.
TEST_F(RenderProbeTest, AShaderThatFailsToBuildIsReportedOnceAndDrawsNothing) {
    // The vertex stage is the engine's own, so the failure can come only from the fragment stage,
    // which uses the undeclared name nope. That name is looked for in the log further down.
    gfx::RegisterShader(
        "Test/Broken", std::string(gfx::DefaultVertexShader()),
        "#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = nope; }\n");
    Camera* cam = MakeCamera("Camera", Color(0, 0, 1));
    cam->SetOrthographic(true);
    GameObject* cube = GameObject::Create("Cube");
    cube->AddComponent<MeshFilter>()->SetSharedMesh(Keep(MakeCube(4)));
    cube->AddComponent<MeshRenderer>()->SetSharedMaterial(Keep(std::make_unique<Material>("Test/Broken")));
    Shot shot;
    ASSERT_TRUE(Take(shot));
    // The second frame draws the same broken material again; a report made on each draw would then
    // be counted twice.
    ASSERT_TRUE(Take(shot));
    int reports = 0;
    for (const auto& l : log.lines())
        reports += l.text.rfind("Shader 'Test/Broken' cannot be built: ", 0) == 0;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(log.Contains("nope")) << "the driver's message";
    // The cube of side 4 covers the centre, so the blue clear colour there shows that it was
    // skipped and not drawn in some fallback colour.
    EXPECT_TRUE(Near(shot.At(64, 64), {0, 0, 255, 255}, kTolerance));
}

}  // namespace
}  // namespace drawtest
