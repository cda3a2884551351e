/*
 * Checks how UI graphics turn their settings into meshes, sizes and draw commands, with expected
 * values worked out by hand. A test builds a canvas, hangs graphics and components on it, changes
 * settings, then has the result brought up to date before comparing. That happens in three ways:
 * reading mesh(), which reflects pending changes without a frame; Frames(n), which advances time
 * by 1/60 s a frame and handles dirty meshes and layouts; or ForceRebuildLayoutImmediate for one
 * layout tree. Later steps in a test often build on state left by earlier ones, such as a fill
 * amount or an elapsed play time, so their order matters.
 */
#include "UITestSupport.h"

#include "engine/render/Sprite.h"

using namespace engine;
using namespace uitest;

namespace {
class GraphicsTest : public UITest {};

// Counts its calls and paints every vertex red.
class RedModifier : public BaseMeshEffect {
public:
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override {
        // Counted before the active check, so the count tells how often the hook was called, not
        // how often it painted.
        ++calls;
        if (!IsActive()) return;
        for (UIVertex& v : vh.vertices()) v.color = Color32{255, 0, 0, 255};
    }
};

TEST_F(GraphicsTest, CanvasScalerFitsTheDesignSize) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // The design is 720 x 1280. Match 0 takes the width ratio (1536 / 720 = 2.133), match 1 the
    // height ratio (2048 / 1280 = 1.6), and 0.5 their geometric mean, about 1.848. A plain average
    // would give 1.867, which the 1e-4 tolerance rejects.
    const Case cases[] = {
        {720, 1280, 0, 1},      // the design itself
        {1080, 1920, 0, 1.5f},  // same aspect
        {1536, 2048, 0, 1536.0f / 720.0f},
        {1536, 2048, 1, 1.6f},  // match the height
        {1536, 2048, 0.5f, std::sqrt(1536.0f / 720.0f * 1.6f)},
    };
    for (const Case& c : cases) {
        Screen::SetResolution(c.w, c.h);
        Canvas* canvas = MakeCanvas();
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = c.match;
        // The match value is written straight to a field after the scaler was added, so a frame
        // has to pass for the scale to reflect it.
        Frames(1);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas covers the whole screen measured in its own units: 1536 pixels at scale 1.6
        // are 960 units, wider than the 720 of the design.
        EXPECT_NEAR(canvas->rectTransform()->rect().width, c.w / c.scale, 1e-2f);
        DestroyImmediate(canvas->gameObject());
    }
    CanvasScaler s;
    EXPECT_EQ(s.ComputeScaleFactor({0, 0}), 1.0f);  // degenerate sizes do not divide by zero
    // A zero in the reference size is the other possible divisor; it too falls back to a scale of
    // 1.
    s.referenceResolution = {0, 1280};
    EXPECT_EQ(s.ComputeScaleFactor({720, 1280}), 1.0f);
}

TEST_F(GraphicsTest, MeshModifiersRunOnEachRebuild) {
    Canvas* canvas = MakeCanvas();
    Image* img = MakeGraphic<Image>("Img", canvas->transform(), {100, 40});
    img->SetColor(Color(0, 0, 1, 1));
    auto* mod = img->gameObject()->AddComponent<RedModifier>();
    const UIMesh& m = img->mesh();
    // Stops here if the quad is missing, since the lines below index into the vertices.
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].color, (Color32{255, 0, 0, 255}));
    // Vertex 0 is the lower-left corner and vertex 2 the upper-right, measured from the centred
    // pivot: half of 100 x 40 on each side.
    EXPECT_EQ(m.vertices[0].position, Vector3(-50, -20, 0));
    EXPECT_EQ(m.vertices[2].position, Vector3(50, 20, 0));
    // Taken as a baseline so that the checks compare differences and do not depend on how many
    // builds the set-up caused.
    int calls = mod->calls;
    img->SetColor(Color::green());  // marks the mesh dirty; the frame rebuilds it
    Frames(1);
    EXPECT_EQ(mod->calls, calls + 1);
    Frames(1);
    EXPECT_EQ(mod->calls, calls + 1);  // nothing changed: no rebuild
    mod->SetEnabled(false);            // switching the effect rebuilds without it
    Frames(1);
    // Green shows through only if the mesh was built again without the modifier; a kept mesh would
    // still be red.
    EXPECT_EQ(img->mesh().vertices[0].color, (Color32{0, 255, 0, 255}));
    img->rectTransform()->SetSizeDelta({10, 10});  // resizing rebuilds too
    Frames(1);
    EXPECT_EQ(img->mesh().vertices[0].position, Vector3(-5, -5, 0));
}

// Shadow adds one shifted copy of the mesh, Outline four (±x, ±y), in the effect colour with
// the vertex alpha folded in, all drawn before the original, which stays as it was.
TEST_F(GraphicsTest, ShadowAndOutlineCopyTheMeshUnderIt) {
    Canvas* canvas = MakeCanvas();
    struct Case {
        const char* name;
        bool outline;
        std::vector<Vector2> offsets;
    };
    const Case cases[] = {
        {"shadow", false, {{3, -2}}},
        {"outline", true, {{3, -2}, {3, 2}, {-3, -2}, {-3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* img = MakeGraphic<Image>("Img", canvas->transform(), {100, 40});
        img->SetColor(Color(1, 1, 1, 0.5f));
        // Outline converts to Shadow, so one pointer sets up both effects through the same
        // setters.
        Shadow* fx = c.outline ? img->gameObject()->AddComponent<Outline>()
                               : img->gameObject()->AddComponent<Shadow>();
        fx->SetEffectColor(Color(0, 0, 1, 0.8f));
        fx->SetEffectDistance({3, -2});
        const UIMesh& m = img->mesh();
        const size_t copies = c.offsets.size();
        // Each copy repeats the quad's 4 vertices and 6 indices: 8 and 12 in total for the shadow,
        // 20 and 30 for the outline.
        ASSERT_EQ(m.vertices.size(), 4 * (copies + 1));
        ASSERT_EQ(m.indices.size(), 6 * (copies + 1));
        for (size_t k = 0; k < copies; ++k) {
            const UIVertex& v = m.vertices[4 * k];
            // The offsets are matched by position, so this fixes the order of the copies as well.
            // The shadow's first corner is (-50 + 3, -20 - 2) = (-47, -22).
            EXPECT_EQ(v.position, Vector3(Vector2(-50, -20) + c.offsets[k], 0)) << "copy " << k;
            // Effect alpha 0.8 is 204 and vertex alpha 0.5 is 128; 204 * 128 / 255 = 102.4, stored
            // as 102.
            EXPECT_EQ(v.color, (Color32{0, 0, 255, 102})) << "0.8 of the vertex's 128";
            EXPECT_EQ(m.indices[6 * k], uint32_t(4 * k));
        }
        const UIVertex& own = m.vertices[4 * copies];
        EXPECT_EQ(own.position, Vector3(-50, -20, 0));
        EXPECT_EQ(own.color, (Color32{255, 255, 255, 128}));
        EXPECT_EQ(m.indices[6 * copies], uint32_t(4 * copies)) << "the original's triangles come last";

        fx->SetUseGraphicAlpha(false);
        // Without the vertex alpha the effect keeps its own: 0.8 * 255 = 204.
        EXPECT_EQ(img->mesh().vertices[0].color.a, 204);
        // Out-of-range input is made finite: the huge x is limited to 600 and the NaN y becomes 0.
        fx->SetEffectDistance({1e9f, std::nanf("")});
        EXPECT_EQ(fx->effectDistance(), Vector2(600, 0));
        fx->SetEnabled(false);
        EXPECT_EQ(img->mesh().vertices.size(), 4u) << "switched off, the mesh is the image's own";
        DestroyImmediate(img->gameObject());
    }
    // A label without text has no vertices to copy, so the outline must leave the mesh empty.
    Text* empty = MakeGraphic<Text>("Empty", canvas->transform(), {100, 40});
    empty->gameObject()->AddComponent<Outline>();
    EXPECT_TRUE(empty->mesh().vertices.empty());
}

TEST_F(GraphicsTest, ImagesAndRawImagesMapTheirTextures) {
    Canvas* canvas = MakeCanvas();
    Texture2D tex(64, 32);
    // The sprite covers x 16 to 48 of a 64-pixel texture and its full height, hence u from 0.25 to
    // 0.75 and v from 0 to 1 below. Its native size is its own 32 x 32, not the texture's 64 x 32.
    auto sprite = Sprite::Create(&tex, Rect(16, 0, 32, 32), {0.5f, 0.5f}, 100, Vector4(8, 8, 8, 8));
    Image* img = MakeGraphic<Image>("Img", canvas->transform(), {10, 10});
    img->SetSprite(sprite.get());
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(32, 32));
    EXPECT_EQ(img->mainTexture(), &tex);
    const UIMesh& m = img->mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_TRUE(Near(m.vertices[0].uv0, {0.25f, 0}));
    EXPECT_TRUE(Near(m.vertices[2].uv0, {0.75f, 1}));
    // Sliced: nine quads, the border kept at its size.
    img->SetType(Image::Type::Sliced);
    // Both sides exceed the two 8-pixel borders together, so none of the nine quads collapses: 9 *
    // 4 = 36 vertices.
    img->rectTransform()->SetSizeDelta({100, 50});
    EXPECT_EQ(img->mesh().vertices.size(), 36u);
    // Filled horizontally to 30 %.
    img->SetType(Image::Type::Filled);
    img->SetFillAmount(0.3f);
    const UIMesh& f = img->mesh();
    ASSERT_EQ(f.vertices.size(), 4u);
    // 30 % of the 100 width set for the sliced case.
    EXPECT_NEAR(f.vertices[2].position.x - f.vertices[0].position.x, 30, 1e-3f);
    img->SetFillAmount(0);
    EXPECT_TRUE(img->mesh().vertices.empty());
    RawImage* raw = MakeGraphic<RawImage>("Raw", canvas->transform(), {20, 20});
    raw->SetTexture(&tex);
    // The rect's origin and size map to the corners directly, so v runs from 0.5 to 1.5 and is not
    // cut at 1.
    raw->SetUVRect(Rect(0, 0.5f, 1, 1));
    const UIMesh& r = raw->mesh();
    EXPECT_TRUE(Near(r.vertices[0].uv0, {0, 0.5f}));
    EXPECT_TRUE(Near(r.vertices[2].uv0, {1, 1.5f}));
    img->SetSprite(nullptr);  // no sprite: a plain quad
    // The fill amount is still 0 from above, which emptied the filled mesh; the simple type
    // ignores it.
    img->SetType(Image::Type::Simple);
    EXPECT_EQ(img->mesh().vertices.size(), 4u);
}

TEST_F(GraphicsTest, DissolvePlayerFactorOverTimeWithItsCap) {
    Canvas* canvas = MakeCanvas();
    Image* img = MakeGraphic<Image>("Bubble", canvas->transform(), {40, 40});
    auto* d = img->gameObject()->AddComponent<UIDissolve>();
    // Adding the effect replaces the graphic's material at once, before any frame runs.
    EXPECT_EQ(img->material(), d->effectMaterial());
    // The target caps the factor while time runs on: the factor is elapsed time over duration,
    // held at 0.5 once 1 s of the 2 s has passed.
    d->SetTarget(0.5f);
    d->SetEffectFactor(0);
    d->duration = 2;
    d->Play();
    Frames(30);  // 0.5 s of 2 s
    EXPECT_NEAR(d->effectFactor(), 0.25f, 0.01f);
    Frames(30);  // 1 s: the cap
    EXPECT_NEAR(d->effectFactor(), 0.5f, 0.01f);
    Frames(30);
    // At 1.5 s the uncapped value would be 0.75.
    EXPECT_NEAR(d->effectFactor(), 0.5f, 1e-6f);
    // New settings while playing go on from the current time: 1.5 s of 1.5 s reached.
    d->SetTarget(1);
    // Setting the factor does not rewind the clock. Play is not called again, so the next frame
    // lands past 1.5 s and finishes the pass; a restarted clock would give only about 0.01.
    d->SetEffectFactor(0);
    d->duration = 1.5f;
    Frames(1);
    EXPECT_NEAR(d->effectFactor(), 1.0f, 1e-6f);
    EXPECT_FALSE(d->isPlaying());
    // The factor reaches the vertices for the renderer.
    Frames(1);
    EXPECT_NEAR(img->mesh().vertices[0].uv1.x, 1.0f, 1e-6f);
    EXPECT_EQ(img->mesh().vertices[2].uv3, Vector2(1, 1));
    // Reverse runs from 1 down; a delay holds the start.
    d->reverse = true;
    // The delay lasts 30 frames. After 15 the factor still holds its start of 1; after 60 in all,
    // half of the 1 s pass is done, giving 1 - 0.5. The 0.02 tolerance leaves room for one frame's
    // step of 1/60.
    d->delay = 0.5f;
    d->duration = 1;
    d->Play();
    Frames(15);
    EXPECT_NEAR(d->effectFactor(), 1.0f, 1e-6f);
    Frames(45);  // 0.5 s into the pass
    EXPECT_NEAR(d->effectFactor(), 0.5f, 0.02f);
    // Switched off: the graphic is drawn intact with its own material.
    d->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(img->material(), Graphic::defaultGraphicMaterial());
    EXPECT_EQ(img->mesh().vertices[0].uv1, Vector2(0, 0));
}

TEST_F(GraphicsTest, LayoutGroupsAndContentSizeFitter) {
    Canvas* canvas = MakeCanvas();
    RectTransform* list = MakeRect("List", canvas->transform(), {200, 0});
    list->SetPivot({0.5f, 1});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    // In the order left, right, top, bottom: 10 units are lost across and 40 down.
    group->padding = {5, 5, 20, 20};
    group->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 3; ++i) {
        RectTransform* item = MakeRect("Item" + std::to_string(i), list, {50, 50});
        auto* le = item->gameObject()->AddComponent<LayoutElement>();
        le->m_preferredHeight = 30.0f + 10.0f * float(i);
        items.push_back(item);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    // Height: padding 40 + 30 + 40 + 50 + spacing 20.
    EXPECT_NEAR(list->rect().height, 180, 1e-3f);
    // With the pivot at the top this edge sits at the list's local y of 0, however tall the fitter
    // makes it.
    float top = list->rect().yMax();
    for (int i = 0; i < 3; ++i) {
        Vector3 c[4];
        items[size_t(i)]->GetLocalCorners(c);
        // Corner 1 is the upper left, relative to the item's own pivot; adding the local position
        // puts it in the list's space.
        float itemTop = items[size_t(i)]->localPosition().y + c[1].y;
        // Below the top padding of 20 each item starts after the earlier heights and gaps: 30 + 10
        // = 40, then 40 + 40 + 10 = 90.
        float expectTop = top - 20 - (i == 0 ? 0 : i == 1 ? 40 : 90);
        EXPECT_NEAR(itemTop, expectTop, 1e-3f) << i;
        EXPECT_NEAR(items[size_t(i)]->rect().width, 190, 1e-3f);  // expanded to the width minus padding
    }
    // A label's preferred size drives a fitter too; the frame rebuilds dirty layouts.
    Text* label = MakeGraphic<Text>("Label", canvas->transform(), {10, 10});
    auto* lf = label->gameObject()->AddComponent<ContentSizeFitter>();
    lf->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    label->SetText("Fit me");
    Frames(1);
    EXPECT_NEAR(label->rectTransform()->rect().width, label->preferredWidth(), 1e-3f);
    // Guards against the check above passing with an unmeasured label, or one left at its initial
    // width of 10.
    EXPECT_GT(label->rectTransform()->rect().width, 20);
}

TEST_F(GraphicsTest, GridLayoutFillsRowsFromTheTopLeft) {
    Canvas* canvas = MakeCanvas();
    RectTransform* grid = MakeRect("Grid", canvas->transform(), {230, 0});
    grid->SetPivot({0, 1});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->padding = {5, 5, 10, 10};
    auto* fitter = grid->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    // The 1 x 1 size is a throwaway; the grid overwrites it with cellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell" + std::to_string(i), grid, {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    // Two columns fit in 230: rows of 2, 2, 1; height 10 + 3 * 50 + 2 * 5 + 10.
    EXPECT_NEAR(grid->rect().height, 180, 1e-3f);
    // The grid's pivot is its own upper-left corner, so these positions count right and down from
    // there, with y negative.
    auto topLeft = [](RectTransform* c) {
        Rect r = c->rect();
        return Vector2(c->localPosition()) + Vector2(r.xMin(), r.yMax());
    };
    EXPECT_TRUE(Near(topLeft(cells[0]), {5, -10})) << topLeft(cells[0]).x << "," << topLeft(cells[0]).y;
    EXPECT_TRUE(Near(topLeft(cells[1]), {115, -10}));
    // Second row: top padding 10, one cell of 50 and a gap of 5 give -65; the third row is another
    // 55 down, at -120.
    EXPECT_TRUE(Near(topLeft(cells[2]), {5, -65}));
    EXPECT_TRUE(Near(topLeft(cells[4]), {5, -120}));
    EXPECT_EQ(cells[3]->rect().size(), Vector2(100, 50));
    // A fixed column count of 3.
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    grid->SetSizeDelta({340, 0});
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    // Five cells in three columns make two rows, 125 high. The third column starts at 5 + 2 * (100
    // + 10) = 225.
    EXPECT_NEAR(grid->rect().height, 10 + 2 * 50 + 5 + 10, 1e-3f);
    EXPECT_TRUE(Near(topLeft(cells[2]), {225, -10}));
}

// Draws its lines stacked in a scroll view and records their measured heights for the test to
// compare with the draw list. The factor k scales wrap width and font size together, so setting it
// to 0 feeds zeros to the whole label path.
class Overlay : public GUIBehaviour {
public:
    Vector2 scroll{0, 0};
    std::vector<std::string> lines{"status : ok", "a much longer status line that wraps across the overlay"};
    std::vector<float> heights;
    int k = 1;
    void OnGUI() override {
        // The returned position is stored and passed in again on the next call, which is how a
        // clamped scroll reaches the test.
        scroll = GUI::BeginScrollView(Rect(10, 10, 400, 400), scroll, Rect(10, 10, 770, 600));
        // Emptied on each call, so the list holds one height per line however many frames have
        // run.
        heights.clear();
        float y = 0;
        for (auto& l : lines) {
            GUIStyle style;
            style.wordWrap = true;
            style.fixedWidth = float(k * 600);
            style.fontSize = k * 40;
            float h = style.CalcHeight(GUIContent(l), float(k * 600));
            heights.push_back(h);
            GUI::Label(Rect(0, y, float(k * 600), h), l, style);
            y += h;
        }
        GUI::EndScrollView();
    }
};

TEST_F(GraphicsTest, ImmediateGuiLabelsInAScrollView) {
    GameObject* go = GameObject::Create("MyDebug");
    auto* o = go->AddComponent<Overlay>();
    Frames(1);
    ASSERT_EQ(o->heights.size(), 2u);
    EXPECT_GT(o->heights[1], o->heights[0] * 1.5f);  // the long line wraps at 600 pixels
    const auto& list = GUI::drawList();
    ASSERT_EQ(list.size(), 4u);  // begin, two labels, end
    EXPECT_EQ(list[1].kind, GUIDrawCommand::Kind::Label);
    EXPECT_EQ(list[1].rect.width, 600);
    EXPECT_EQ(list[1].rect.x, 0);  // (10, 10) view over (10, 10) content: no shift
    EXPECT_EQ(list[0].clip, Rect(10, 10, 400, 400));
    // The label spans y from 0 to its height but the view begins at 10, so the clip loses those 10
    // units; across, 600 is cut to the view's 400.
    EXPECT_EQ(list[1].clip, Rect(10, 10, 400, o->heights[0] - 10));  // the label cut to the view
    EXPECT_FALSE(list[1].vertices.empty());
    // Glyph quads are in screen pixels, y down from the label's top.
    EXPECT_GE(list[1].vertices[0].position.y, list[1].rect.y);
    EXPECT_LT(list[1].vertices[0].position.y, list[1].vertices[3].position.y);
    // Scroll positions are clamped to the content.
    o->scroll = {1000, 1000};
    Frames(1);
    // The furthest scroll is content size minus view size: 770 - 400 = 370 and 600 - 400 = 200.
    EXPECT_EQ(o->scroll, Vector2(370, 200));
    // A 0 width and font size fall back to the defaults.
    o->k = 0;
    Frames(1);
    EXPECT_GT(o->heights[0], 0);
}
}  // namespace
