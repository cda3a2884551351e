/*
 * Checks painted textures texel by texel and checks the changed-texel counts kept by ChangeCounter
 * against sums worked out by hand or by brute force. Strokes are given in 0..1 surface
 * coordinates, so the tests convert from texels by dividing by the surface size. A counter is read
 * once before paint lands on its surface, and its later counts must agree with a full scan. The
 * last test covers how a surface takes over a material's texture and how small a region it reports
 * as changed after a dab.
 */
#include <cmath>
#include <functional>
#include <random>

#include "PaintFixture.h"

using namespace engine;
using namespace paint;
using painttest::kBlack;
using painttest::kWhite;
using painttest::PaintTest;

namespace {

// Distance of texel (x, y)'s centre from the segment a-b (texel space).
float SegmentDistance(int x, int y, Vector2 a, Vector2 b) {
    Vector2 p(x + 0.5f, y + 0.5f), d = b - a;
    float l2 = glm::dot(d, d);
    // The projection is clamped to the segment, which gives strokes round ends. When both ends
    // coincide, l2 is 0, so t stays 0 and the result is the distance to the point a; the "a dab"
    // case relies on this.
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, d) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + d * t));
}

TEST_F(PaintTest, StrokeChangesTheTexelsWithinTheBrushAndNoOthers) {
    struct Case {
        const char* name;
        Brush brush;
        Vector2 from, to;  // texels
        // Whether texel `after` (was white) is right at distance d of the stroke (radius r).
        std::function<bool(float d, float r, Color32 after)> ok;
    };
    auto untouchedOutside = [](float d, float r, Color32 c) { return d < r || c == kWhite; };
    // The conditions leave a ring of 0.01 texel inside the radius unchecked, because rounding can
    // put a texel centre there on either side of the edge. From r outwards a texel must still be
    // exactly white.
    const Case cases[] = {
        {"hard disc",
         {10, 1, Color::black()},
         {12, 20},
         {50, 40},
         [&](float d, float r, Color32 c) { return d >= r ? c == kWhite : d > r - 0.01f || c == kBlack; }},
        {"soft edge",
         {20, 0, Color::black()},
         {32, 10},
         {32, 50},
         [&](float d, float r, Color32 c) {
             if (d < 0.5f) return c.r < 5;                                    // full strength on the line
             // With size 20 the radius is 10, so texels between 3 and 7 from the line must have a
             // red value of 21 to 234, neither untouched nor fully black.
             if (d > 0.3f * r && d < 0.7f * r) return c.r > 20 && c.r < 235;  // partial in between
             return untouchedOutside(d, r, c);
         }},
        {"half strength",
         {8, 1, Color(0, 0, 0, 0.5f)},
         {5, 5},
         {60, 5},
         [&](float d, float r, Color32 c) {
             // Black at half alpha over white gives 255 * 0.5 = 127.5, stored as 128. A texel
             // blended twice by the same stroke would drop to about 64, so this also proves that
             // one stroke doesn't build up on itself.
             return d >= r ? c == kWhite : d > r - 0.01f || (c.r == 128 && c.a == 255);
         }},
        {"erase",
         {12, 1, Color::white(), true},
         {20, 40},
         {40, 20},
         [&](float d, float r, Color32 c) {
             // Erasing takes alpha to 0 but leaves the red value at 255, so the colour below isn't
             // darkened.
             return d >= r ? c == kWhite : d > r - 0.01f || (c.a == 0 && c.r == 255);
         }},
        {"a dab",
         {16, 1, Color::black()},
         {32, 32},
         {32, 32},
         [&](float d, float r, Color32 c) { return d >= r ? c == kWhite : d > r - 0.01f || c == kBlack; }},
        {"off the edge",
         {16, 1, Color::black()},
         {-4, 30},
         {70, 30},
         [&](float d, float r, Color32 c) { return d >= r ? c == kWhite : d > r - 0.01f || c == kBlack; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case paints on a new surface, destroyed at the end of the loop body, so "was white"
        // holds for each condition.
        PaintSurface* s = Surface();
        s->PaintStroke(k.from / 64.0f, k.to / 64.0f, k.brush);
        int painted = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                Color32 c = s->texture()->GetPixel32(x, y);
                float d = SegmentDistance(x, y, k.from, k.to);
                painted += !(c == kWhite);
                // Brush size is a diameter, hence the half. ASSERT ends the test at the first
                // wrong texel instead of reporting up to 4096 of them.
                ASSERT_TRUE(k.ok(d, k.brush.size / 2, c))
                    << "texel " << x << "," << y << " at " << d << " has " << int(c.r) << " " << int(c.a);
            }
        EXPECT_GT(painted, 0);
        DestroyImmediate(s->gameObject());
    }
}

TEST_F(PaintTest, ABrushTextureShapesTheDab) {
    PaintSurface* s = Surface();
    Texture2D tex(2, 1);  // left half transparent, right half opaque
    tex.SetPixel32(0, 0, {255, 255, 255, 0});
    tex.SetPixel32(1, 0, {255, 255, 255, 255});
    // Point filtering keeps a hard border between the two texels; a smooth filter would mix their
    // alpha in the middle of the dab.
    tex.filterMode = FilterMode::Point;
    s->Paint({0.5f, 0.5f}, {20, 1, Color::black(), false, &tex});
    // The dab is centred on 32 and spans 22 to 42. Texel 26 has its centre at (26.5 - 22) / 20 =
    // 0.225 of the width, in the transparent half; texel 38 is at 0.825, in the opaque half. Both
    // lie well inside the radius of 10, so only the texture can tell them apart.
    EXPECT_EQ(s->texture()->GetPixel32(26, 32), kWhite);
    EXPECT_EQ(s->texture()->GetPixel32(38, 32), kBlack);
}

TEST_F(PaintTest, CounterCountsChangesBeyondTheThresholdInsideTheMask) {
    struct Case {
        const char* name;
        uint8_t painted;  // grey painted over the white surface, texels 0..63 of rows 30..33
        float threshold;
        bool halfMask;  // only the right half counts
        ChangeChannels channels;
        int count, total;
    };
    // Grey 245 differs from white by 10, which equals the threshold and doesn't count; 244 differs
    // by 11 and does. Opaque paint leaves alpha at 255, so the alpha-only case stays at 0 even for
    // black.
    const Case cases[] = {
        {"difference at the threshold", 245, 10 / 255.0f, false, ChangeChannels::RGBA, 0, 4096},
        {"one step beyond", 244, 10 / 255.0f, false, ChangeChannels::RGBA, 4 * 64, 4096},
        {"mask keeps the right half", 0, 0, true, ChangeChannels::RGBA, 4 * 32, 2048},
        {"alpha only ignores colour", 0, 0, false, ChangeChannels::Alpha, 0, 4096},
    };
    Texture2D mask(2, 2);
    mask.Fill({255, 255, 255, 255});
    // The two left texels are shut out in different ways, one by a black colour and one by zero
    // alpha, so a mask texel has to be both bright and opaque to count. That leaves 32 of 64
    // columns, or 2048 texels.
    mask.SetPixel32(0, 0, {0, 0, 0, 255});
    mask.SetPixel32(0, 1, {255, 255, 255, 0});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PaintSurface* s = Surface();
        auto* c = s->gameObject()->AddComponent<ChangeCounter>();
        c->SetReferenceColor(Color::white());
        c->SetThreshold(k.threshold);
        c->SetChannels(k.channels);
        if (k.halfMask) c->SetMask(&mask);
        EXPECT_EQ(c->count(), 0);
        float g = k.painted / 255.0f;
        // Size 4 around y = 32 reaches the centres 30.5 to 33.5, which makes four rows. The ends
        // lie half a surface outside, so the round caps miss the texture and the rows are filled
        // across their full width.
        s->PaintStroke({-0.5f, 32 / 64.0f}, {1.5f, 32 / 64.0f}, {4, 1, Color(g, g, g)});
        EXPECT_EQ(c->count(), k.count);
        EXPECT_EQ(c->total(), k.total);
        c->Recount();
        EXPECT_EQ(c->count(), k.count) << "a recount agrees";
        DestroyImmediate(s->gameObject());
    }
}

TEST_F(PaintTest, CounterMatchesABruteForceRecountAfterRandomStrokes) {
    PaintSurface* s = Surface(96);
    Texture2D decal(8, 8), mask(5, 7), ref(3, 3);
    // The fixed seed makes the generator produce the same number sequence on each run.
    std::mt19937 rng(7);
    auto byte = [&] { return uint8_t(rng() % 256); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) decal.SetPixel32(x, y, {byte(), byte(), byte(), byte()});
    // A 5 x 7 mask doesn't divide 96 evenly, so its texel borders fall between surface texels and
    // the rounding of the lookup gets tested too.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) mask.SetPixel32(x, y, {uint8_t(rng() % 2 ? 255 : 0), 0, 0, 255});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) ref.SetPixel32(x, y, {byte(), byte(), byte(), 255});
    auto* byColor = s->gameObject()->AddComponent<ChangeCounter>();
    byColor->SetReferenceColor(Color(1, 1, 1, 1));
    byColor->SetThreshold(0.2f);
    byColor->SetMask(&mask);
    auto* byInitial = s->gameObject()->AddComponent<ChangeCounter>();
    byInitial->SetReference(ChangeReference::Initial);
    byInitial->SetChannels(ChangeChannels::RGB);
    auto* byTexture = s->gameObject()->AddComponent<ChangeCounter>();
    byTexture->SetReference(ChangeReference::Texture);
    byTexture->SetReferenceTexture(&ref);
    byTexture->SetThreshold(0.5f);
    // Counted first so that later paint is incremental.
    (void)byColor->count(), (void)byInitial->count(), (void)byTexture->count();

    // Reference count by full scan: a texel counts when its largest single channel difference, not
    // the sum, exceeds the limit.
    auto brute = [&](ChangeCounter* c, auto refAt, auto inMask, bool alpha) {
        int n = 0;
        // The small addend keeps a product that lands just under a whole number from losing a
        // step. A threshold of 0.2 gives 51, and 0.5 gives 127.5, cut to 127.
        const int limit = int(std::floor(c->threshold() * 255 + 1e-4f));
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                if (!inMask(x, y)) continue;
                Color32 p = s->texture()->GetPixel32(x, y), r = refAt(x, y);
                int d = std::max({std::abs(p.r - r.r), std::abs(p.g - r.g), std::abs(p.b - r.b)});
                if (alpha) d = std::max(d, std::abs(p.a - r.a));
                n += d > limit;
            }
        return n;
    };
    auto all = [](int, int) { return true; };
    auto maskAt = [&](int x, int y) {
        // Nearest lookup by integer division: column 19 gives 95 / 96 = 0 and column 20 gives 100
        // / 96 = 1.
        Color32 m = mask.GetPixel32(x * 5 / 96, y * 7 / 96);
        return m.r >= 128 && m.a >= 128;
    };
    auto white = [](int, int) { return kWhite; };
    auto refAt = [&](int x, int y) {
        // The reference is sampled at the texel centre and rounded to bytes before comparing,
        // since a difference of one step can decide whether a texel counts.
        Color c = ref.GetPixelBilinear((x + 0.5f) / 96, (y + 0.5f) / 96);
        auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        return Color32{b(c.r), b(c.g), b(c.b), b(c.a)};
    };
    // Positions run a tenth beyond each side, so some strokes are cut by the border.
    std::uniform_real_distribution<float> u(-0.1f, 1.1f), unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        Color col(unit(rng), unit(rng), unit(rng), unit(rng));
        // Of the 60 rounds, 12 stamp the decal and the rest draw strokes, some erasing, some
        // shaped by the decal, and a few both, as in round 0.
        if (i % 5 == 4) {
            s->Stamp({u(rng), u(rng)}, decal, 4 + 20 * unit(rng), 360 * unit(rng), {1, 1, col});
        } else {
            Brush b{2 + 30 * unit(rng), unit(rng), col, i % 3 == 0, i % 4 == 0 ? &decal : nullptr};
            s->PaintStroke({u(rng), u(rng)}, {u(rng), u(rng)}, b);
        }
        // Comparing after each round names the first one at which the running count drifts.
        ASSERT_EQ(byColor->count(), brute(byColor, white, maskAt, true)) << "stroke " << i;
        ASSERT_EQ(byTexture->count(), brute(byTexture, refAt, all, true)) << "stroke " << i;
    }
    // Rules out a match in which both sides were simply 0.
    EXPECT_GT(byColor->count(), 0);
    EXPECT_EQ(byColor->total(), [&] {
        int n = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) n += maskAt(x, y);
        return n;
    }());
    // This counter isn't read during the loop, so its one comparison covers the sum of 60 rounds.
    EXPECT_EQ(byInitial->count(), brute(byInitial, white, all, false)) << "the initial state was all white";
}

TEST_F(PaintTest, SurfaceTakesOverTheMaterialTextureAndUploadsByRegion) {
    PaintSurface* s = QuadSurface(1, 32);
    auto* renderer = s->gameObject()->AddComponent<MeshRenderer>();
    Material shared;
    Texture2D original(4, 4);
    original.Fill({10, 20, 30, 255});
    shared.SetMainTexture(&original);
    renderer->SetSharedMaterial(&shared);
    Texture2D* layer = s->texture();
    ASSERT_EQ(layer->width(), 32);
    EXPECT_EQ(layer->GetPixel32(5, 5), (Color32{10, 20, 30, 255})) << "starts from the material's texture";
    EXPECT_EQ(renderer->material()->mainTexture(), layer);
    EXPECT_EQ(shared.mainTexture(), &original) << "the shared material is left alone";
    Texture::Region r;
    // Takes the change left over from creating the layer; otherwise the next call would report
    // that along with the dab.
    layer->TakeChanged(r);
    uint32_t v = layer->version();
    s->Paint({0.5f, 0.5f}, {6, 1, Color::black()});
    EXPECT_GT(layer->version(), v);
    EXPECT_FALSE(layer->TakeChanged(r)) << "a region, not the whole texture";
    // A dab of size 6 at the centre 16 covers 13 to 19. The region must contain that span and may
    // be at most 10 wide, which leaves 4 texels of slack.
    EXPECT_LE(r.w, 10);
    EXPECT_LE(r.h, 10);
    EXPECT_TRUE(r.x <= 13 && r.x + r.w >= 19 && r.y <= 13 && r.y + r.h >= 19);
}

}  // namespace
