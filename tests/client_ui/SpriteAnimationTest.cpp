// The sprite players over stepped time: frame index, passes, the fall-back to the default
// state, non-looping ends, and frame rates that cannot advance; the pickable scene sprite.
#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine_ui/UITestSupport.h"
#include "ui/SpriteAnimation.h"

namespace {

using namespace engine;
using namespace uitest;
using namespace client;

class SpriteAnimationTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        texture = std::make_unique<Texture2D>(64, 8);
        for (int i = 0; i < 8; ++i)
            sprites.push_back(Sprite::Create(texture.get(), Rect(float(i) * 8, 0, 8, 8)));
    }
    void TearDown() override {
        sprites.clear();
        texture.reset();
        UITest::TearDown();
    }
    SpriteList Sprites(int from, int count) {
        SpriteList l;
        for (int i = 0; i < count; ++i) l.emplace_back(sprites[size_t(from + i)].get());
        return l;
    }
    int Index(Image* image) const {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image->sprite() == sprites[i].get()) return int(i);
        return -1;
    }
    // One frame of `ms` milliseconds.
    void Step(int ms) { Frames(1, float(ms) / 1000.0f + 1e-6f); }

    std::unique_ptr<Texture2D> texture;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(SpriteAnimationTest, FrameTimesInWholeMilliseconds) {
    const std::vector<std::pair<int, int>> rates = {{60, 16}, {24, 41}, {30, 33}, {0, 0}, {-5, 0}, {2000, 0}};
    for (auto [rate, ms] : rates) {
        SpriteAnimationData d;
        d.SetFrameRate(rate);
        EXPECT_EQ(d.FrameTime(), ms) << rate;
    }
}

TEST_F(SpriteAnimationTest, AManagerStepsItsImagesAndCatchesUp) {
    Canvas* canvas = MakeCanvas();
    Image* a = MakeGraphic<Image>("A", canvas->transform(), {8, 8});
    Image* b = MakeGraphic<Image>("B", canvas->transform(), {8, 8});
    auto* m = GameObject::Create("Player")->AddComponent<UISpriteAnimationManager>();
    m->m_targetImageList = {Ref<Image>(a), Ref<Image>(b)};
    SpriteAnimationData loop{"spin", 60, true, Sprites(0, 8)};
    SpriteAnimationData once{"pop", 60, false, Sprites(0, 4)};
    SpriteAnimationData dup{"spin", 10, true, Sprites(4, 2)};
    m->m_spriteAnimationDatas = {loop, once, dup};
    m->m_curStateName = "spin";
    Frames(1, 0.0f);  // Start: builds the table; the first record of a name wins
    EXPECT_EQ(log.Count("有重复的 Animation Data"), 1);
    ASSERT_NE(m->currentData(), nullptr);
    EXPECT_EQ(m->currentData()->FrameTime(), 16);

    struct Tick {
        int ms, index, shown;  // the frame's length, then _curSpriteIndex and the sprite shown
    };
    // 16 ms a sprite: 15 shows nothing new, 1 more shows sprite 1; 50 ms advances three and
    // shows only the third, carrying 2 ms; the pass wraps to 0.
    const std::vector<Tick> steps = {{15, 0, -1}, {1, 1, 1}, {50, 4, 4}, {14, 5, 5}, {48, 0, 0}, {16, 1, 1}};
    for (const Tick& s : steps) {
        Step(s.ms);
        EXPECT_EQ(m->_curSpriteIndex, s.index) << s.ms;
        EXPECT_EQ(Index(a), s.shown) << s.ms;
        EXPECT_EQ(Index(b), s.shown) << s.ms;
    }

    // A non-looping state of 4 shows 1, 2, 3 and stops on 3; the index is 0 afterwards.
    m->Play("pop");
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        Step(16);
        shown.push_back(Index(a));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 3, 3, 3}));
    EXPECT_FALSE(m->_isPlay);
    EXPECT_EQ(m->_curSpriteIndex, 0);

    // An inactive player does not advance, and its time does not pile up.
    m->Play("spin");
    m->gameObject()->SetActive(false);
    Step(100);
    m->gameObject()->SetActive(true);
    Step(15);
    EXPECT_EQ(m->_curSpriteIndex, 0);
    // An unknown state leaves no current record: nothing changes.
    m->Play("missing");
    Step(100);
    EXPECT_EQ(m->currentData(), nullptr);
    EXPECT_EQ(Index(a), 3);
}

TEST_F(SpriteAnimationTest, TheSingleImagePlayerFallsBackToItsDefaultState) {
    Canvas* canvas = MakeCanvas();
    struct Case {
        std::string defaultState;
        std::vector<int> shown;  // after each 16 ms frame
    };
    // "a" is sprites 0..2, "idle" 5..6; two passes of "a", then "idle" at once from its sprite 0.
    const std::vector<Case> cases = {
        {"idle", {1, 2, 0, 1, 2, 5, 6, 5, 6}},
        {"", {1, 2, 0, 1, 2, 0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultState);
        Image* image = MakeGraphic<Image>("Anim", canvas->transform(), {8, 8});
        image->gameObject()->SetActive(false);
        auto* p = image->gameObject()->AddComponent<UISpriteAnimation>();
        p->m_spriteAnimationDatas = {{"a", 60, Sprites(0, 3)}, {"idle", 60, Sprites(5, 2)}};
        p->m_defaultStateName = c.defaultState;
        image->gameObject()->SetActive(true);
        Frames(1, 0.0f);
        p->Play("a", 2);
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            Step(16);
            shown.push_back(Index(image));
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(p->m_curStateName, c.defaultState.empty() ? "a" : c.defaultState);
        Destroy(image->gameObject());
        Frames(1, 0.0f);
    }
}

TEST_F(SpriteAnimationTest, AnEffectEndsOnItsRestSpriteAndAFrameRateOfZeroFreezes) {
    Canvas* canvas = MakeCanvas();
    Image* image = MakeGraphic<Image>("Fx", canvas->transform(), {8, 8});
    auto* fx = image->gameObject()->AddComponent<UISpriteEffectManager>();
    fx->m_targetImageList = {Ref<Image>(image)};
    SpriteEffectData burst{"burst", 30, false, Ref<Sprite>(sprites[7].get()), Sprites(0, 3)};
    SpriteEffectData stuck{"stuck", 0, true, {}, Sprites(3, 3)};
    fx->m_spriteAnimationDatas = {burst, stuck};
    Frames(1, 0.0f);
    fx->Play("burst");
    for (int i = 0; i < 3; ++i) Step(33);
    EXPECT_EQ(Index(image), 7);  // 1, 2, then the rest sprite
    EXPECT_FALSE(fx->_isPlay);

    // Frame rate 0: no loop, no division; it stays on its sprite and warns once.
    fx->Play("stuck");
    for (int i = 0; i < 5; ++i) Step(16);
    EXPECT_EQ(Index(image), 7);
    EXPECT_EQ(fx->_curSpriteIndex, 0);
    int warnings = 0;
    for (auto& l : log.lines())
        warnings += l.type == LogType::Warning && l.text.find("'stuck'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace

namespace {

// A pickable sprite under an orthographic main camera (100 pixels a unit, the origin at the
// screen's centre), pressed, dragged and released with the mouse.
class SpriteElementTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        GameObject* camGo = GameObject::Create("Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(6.4f);
        MakeEventSystem();
        Canvas* canvas = MakeCanvas();
        MakeGraphic<Image>("Panel", canvas->transform(), {200, 200}, {-250, 0});  // screen x 10..210
        GameObject* go = GameObject::Create("Element");
        go->transform()->SetPosition({0, 0, 2});
        go->AddComponent<BoxCollider2D>();
        element = go->AddComponent<SpriteElement>();
        element->onMouseClick = [this] { ++clicks; };
        Frames(1);
    }
    SpriteElement* element = nullptr;
    int clicks = 0;
};

TEST_F(SpriteElementTest, ItSwellsFollowsThePointerAndSpringsBack) {
    InputInjector::MouseMove(360, 640);
    Frames(1);
    InputInjector::MouseDown(0);
    Frames(20);  // the 0.2 s swell
    EXPECT_TRUE(element->Picked());
    EXPECT_NEAR(element->transform()->localScale().x, 1.1f, 1e-3f);
    InputInjector::MouseMove(410, 690);
    Frames(2);
    Vector3 p = element->transform()->position();
    EXPECT_NEAR(p.x, 0.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 1e-3f);
    EXPECT_NEAR(p.z, 2, 1e-6f);  // z kept
    InputInjector::MouseUp(0);
    Frames(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(element->Picked());
    EXPECT_EQ(element->transform()->position(), Vector3(0, 0, 2));
    EXPECT_NEAR(element->transform()->localScale().x, 1.0f, 1e-3f);
}

TEST_F(SpriteElementTest, ReleasedOverTheUIItStaysEnlargedAndPicked) {
    InputInjector::MouseMove(360, 640);
    Frames(1);
    InputInjector::MouseDown(0);
    Frames(20);
    InputInjector::MouseMove(100, 640);  // over the panel
    Frames(2);
    InputInjector::MouseUp(0);
    Frames(20);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(element->Picked());
    EXPECT_NEAR(element->transform()->localScale().x, 1.1f, 1e-3f);
    EXPECT_NEAR(element->transform()->position().x, -2.6f, 1e-3f);
}

}  // namespace
