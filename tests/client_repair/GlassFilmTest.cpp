// What the driver scripts cannot place exactly: the film's snap distance at its bounds, the
// bubbles' edge test at exactly `outSize`, the film's counting of late reports, a press
// exactly at a bubble's centre, the dissolve at an edge, and the film's one finger-follow.
#include <gtest/gtest.h>

#include "client_assets/ContentFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Random.h"
#include "engine/ui/UI.h"
#include "repair/PhoneGlassFilm.h"
#include "repair/ScreenBubble.h"
#include "repair/ScreenBubbleModule.h"
#include "repair/ScreenProtectorModule.h"

using namespace client;
using namespace engine;

namespace {

// Runs the film and bubble modules on small prefabs written for each test, then compares their
// steps, colours, positions and reported words with exact values. Tests build their objects,
// change a position or send a pointer event, let `Frames` advance game time, and read the modules'
// public fields. `phone` is the host for the modules and `words` gathers what the film module
// reports, so a test that makes several films in turn has to clear it.
class GlassFilmTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Repair"})");
        auto repair = src / "Assets/AssetsPackage/Repair";
        // Both canvases start inactive. The mask's anchors span its whole parent, so it takes the
        // 340 x 680 of the bubble canvas; that is also the rectangle used by the edge cases below.
        testcontent::Write(repair / "Film.prefab", R"({"name": "Film", "children": [
            {"name": "Canvas", "active": false, "transform": {"type": "RectTransform"},
             "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
             "children": [{"name": "Sheet", "transform": {"type": "RectTransform"},
                           "components": [{"type": "Image"}, {"type": "UIDissolve"}]}]},
            {"name": "BubbleCanvas", "active": false, "transform": {"type": "RectTransform", "sizeDelta": [340, 680]},
             "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
             "children": [{"name": "MaskImage", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
                           "anchorMax": [1, 1]}, "components": [{"type": "Image"}]}]}]})");
        testcontent::Write(repair / "Outline.prefab",
                           R"({"name": "Outline", "transform": {"type": "RectTransform"},
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Image", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]})");
        // The `outSize` of 40 is a value before scaling: with the fixed random seed the bubble
        // gets scale 0.64, which makes it 25.6. Changing either number shifts the distances the
        // bubble tests expect.
        testcontent::Write(repair / "Bubble.prefab", R"({"name": "Bubble",
            "transform": {"type": "RectTransform", "sizeDelta": [100, 100]},
            "components": [{"type": "Image", "color": [1, 1, 1, 0]}, {"type": "UIDissolve"},
                           {"type": "ScreenBubble", "outSize": 40,
                            "bubbleSprites": [{"asset": "Shared/dot.png"}, {"asset": "Shared/dot.png"}, {"asset": "Shared/dot.png"}],
                            "texture2Ds": [{"asset": "Shared/dot.png"}, {"asset": "Shared/dot.png"},
                                           {"asset": "Shared/dot.png"}, {"asset": "Shared/dot.png"}]}]})");
    }
    void SetUp() override {
        ContentTest::SetUp();
        Initialize();
        // As on the stage: the phone screen up under a camera looking down, the anchor turned
        // so that its local y runs down the screen.
        phone = GameObject::Create("Phone", GameObject::Create("Stage")->transform());
        phone->transform()->SetLocalEulerAngles(Vector3(270, 180, 0));
        GameObject* anchor = GameObject::Create("Phone_glassfilm", phone->transform());
        anchor->transform()->SetLocalPosition(Vector3(0, 0, 0.045f));
        anchor->transform()->SetLocalEulerAngles(Vector3(0, 0, 180));
        // The anchor starts hidden, so finding it active after `ReadyFilm` proves that the module
        // turned it on.
        anchor->SetActive(false);
    }
    // A module with its film slid in (and the outline red).
    ScreenProtectorModule* ReadyFilm() {
        auto* m = phone->AddComponent<ScreenProtectorModule>();
        // The callback is stored before the film is readied, so that words sent from the very
        // first step are kept.
        m->InitCallBack([this](std::string w) { words.push_back(w); });
        m->ReadyGlassFilm("Repair/Film.prefab", "Repair/Outline.prefab", 700, 1380);
        // Forty frames of 1/60 s are about 0.67 s, long enough for the film to slide in and the
        // module to reach `PUTIN_STEP`, which callers rely on before they move the film.
        Frames(40);
        return m;
    }
    // A bubble copied under a 400 x 400 "MaskImage" on an overlay canvas (its world
    // coordinates are screen pixels), its reports kept in `got`, after its first frame.
    ScreenBubble* BubbleOnOverlay(std::vector<std::string>& got) {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* mask = GameObject::Create("MaskImage", canvas->transform());
        mask->AddComponent<RectTransform>()->SetSizeDelta(Vector2(400, 400));
        // A fixed seed makes the bubble's random choices repeatable. The expected scale of 0.64
        // depends on it, and on nothing else drawing random numbers between here and the bubble's
        // setup.
        Random::InitState(7);
        GameObject* go =
            InstantiateObject(mgr()->LoadAsset("Repair/Bubble.prefab"), mask->transform(), false);
        auto* bubble = go->GetComponent<ScreenBubble>();
        // The listener holds a reference to the caller's vector, so that vector must outlive the
        // bubble's reports. If the prefab gives no `ScreenBubble`, null is returned and callers
        // stop on it with an assert.
        if (bubble) bubble->onBubbleUpdate.AddListener([&got](std::string w) { got.push_back(w); });
        Frames(1);
        return bubble;
    }
    GameObject* phone = nullptr;
    std::vector<std::string> words;
};

// The limit applies to each axis by itself and includes 0.1. At (0.1, 0.1) the straight distance
// is about 0.14 and the film still snaps, so a radius test would fail here; at (0.05, 0.11) the
// good x does not make up for y.
TEST_F(GlassFilmTest, TheFilmSnapsWithinATenthInLocalXAndY) {
    struct Case {
        float x, y;
        bool inPlace;
    } cases[] = {{0.1f, 0.1f, true},
                 {-0.1f, -0.1f, true},
                 {0.11f, 0, false},
                 {0, -0.11f, false},
                 {0.05f, 0.11f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        auto* m = ReadyFilm();
        // The position set below only means something while the module waits for the film to be
        // placed, so the case stops here if the slide-in has not finished.
        ASSERT_EQ(m->m_step, ScreenProtectorModule::PUTIN_STEP);
        EXPECT_TRUE(phone->transform()->Find("Phone_glassfilm")->gameObject()->activeSelf())
            << "the anchor is shown";
        ASSERT_TRUE(m->m_outlineImage);
        EXPECT_EQ(m->m_outlineImage->color(), Color(1, 0, 0, 1));
        Transform* film = m->m_phoneGlassFilm->transform();
        // The local z of 0.25 lies well outside the tenth allowed for x and y, which shows that
        // depth takes no part in the snap.
        film->SetLocalPosition(Vector3(c.x, c.y, 0.25f));
        // The phone is turned so that the film's local z runs along world y. Keeping the world
        // height before the snap lets the check below prove that only x and y were pulled to zero.
        float height = film->position().y;
        Frames(1);
        EXPECT_EQ(m->m_step, c.inPlace ? int(ScreenProtectorModule::PUTINOK_STEP)
                                       : int(ScreenProtectorModule::PUTIN_STEP));
        EXPECT_EQ(m->m_outlineImage->color(), c.inPlace ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1));
        if (c.inPlace) {
            EXPECT_NEAR(film->localPosition().x, 0, 1e-5);
            EXPECT_NEAR(film->localPosition().y, 0, 1e-5);
            EXPECT_FLOAT_EQ(film->position().y, height);
            // The word and the removal of the outline are checked half a second after the snap,
            // not on the snapping frame. Comparing the whole vector also proves that the word is
            // sent just once.
            Frames(30);
            EXPECT_EQ(words, std::vector<std::string>{"PutInOK"});
            EXPECT_FALSE(m->m_outlineCanvas);
        }
        // The next case adds a new module to the same phone, so the old film and module must go
        // first. The film is reached through `m`, hence this order, and the frame that follows
        // lets the destruction take effect.
        Destroy(m->m_phoneGlassFilm->gameObject());
        Destroy(m);
        Frames(1);
        words.clear();
    }
}

TEST_F(GlassFilmTest, TheEdgeTestIsStrictAndTakesLeftRightBottomTopInThatOrder) {
    // A corner and a size, not two corners: the edges lie at x = -170 and 170 and at y = -340 and
    // 340.
    Rect r(-170, -340, 340, 680);
    // This is 40 * 0.64, the scaled `outSize` of the prefab's bubble. The left limit is then -170
    // + 25.6 = -144.4: a bubble at -144.4 is free and one at -144.41 is caught. At the top the
    // limit is 314.4 in the same way.
    const float d = 25.6f;
    struct Case {
        float x, y;
        int edge;
    } cases[] = {
        {0, 0, ScreenBubble::NO_EDGE},
        {-170 + d, 0, ScreenBubble::NO_EDGE},  // exactly outSize away is not caught
        {-170 + d - 0.01f, 0, ScreenBubble::LEFT},
        {170 - 1, 0, ScreenBubble::RIGHT},
        {0, -340 + 1, ScreenBubble::BOTTOM},
        {0, 340 - d + 0.01f, ScreenBubble::TOP},
        {0, 340 - d, ScreenBubble::NO_EDGE},
        {-165, -335, ScreenBubble::LEFT},  // corners: left, then right, then bottom
        {165, 335, ScreenBubble::RIGHT},
        {-165, 335, ScreenBubble::LEFT},
        {165, -335, ScreenBubble::RIGHT},
        {-190, 0, ScreenBubble::LEFT},  // outside the rectangle, still within d of its left edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenBubble::CaculeConnectSide(Vector2(c.x, c.y), r, d), c.edge) << c.x << ", " << c.y;
}

TEST_F(GlassFilmTest, EveryReportAfterTheLastKillIsFollowedByBubbleAllKilled) {
    auto* m = ReadyFilm();
    // Zero in x and y is inside the snap distance, so the next half second ends with "PutInOK",
    // the state from which the film can be put down.
    m->m_phoneGlassFilm->transform()->SetLocalPosition(Vector3(0, 0, 0.25f));
    Frames(30);
    m->PutDownGlassFilm("Repair/Bubble.prefab");
    // 160 frames, about 2.7 s, cover the whole putting down. The assert on both words guards the
    // rest, since the bubbles are looked at only after "PutDownOK".
    Frames(2 * 60 + 40);
    ASSERT_EQ(words, (std::vector<std::string>{"PutInOK", "PutDownOK"}));
    PhoneGlassFilm* film = m->m_phoneGlassFilm.get();
    ASSERT_EQ(film->m_screenBubbles.size(), 3u);
    // The amount counts the bubbles still alive, while the list keeps its entries after a kill;
    // that is why the list can still be used for the late report below.
    EXPECT_EQ(film->m_bubbleAmount, 3u);
    auto* bubbles = phone->AddComponent<ScreenBubbleModule>();
    std::vector<std::string> got;
    // `got` is filled by reference, and holds what the module forwards, not what the bubbles send
    // directly.
    bubbles->InitCallBack([&](std::string w) { got.push_back(w); });
    bubbles->ReadyCleanBubbles();
    bubbles->ReadyCleanBubbles();  // a second call forwards nothing twice
    EXPECT_EQ(bubbles->m_step, ScreenBubbleModule::BUBBLE_STEP);
    // `ReadyCleanBubbles` is what switches the bubbles on; until then they ignore presses.
    for (auto& b : film->m_screenBubbles) EXPECT_TRUE(b->bCleanEnable);
    // The events are raised by hand, without a dissolve, so the count is tested apart from timing.
    // It goes 3, 2, 1, 0, and "BubbleAllKilled" follows the third kill only.
    for (auto& b : film->m_screenBubbles) b->onBubbleUpdate.Invoke("BubbleKilled");
    // With the count already at zero, a late push is forwarded and followed by "BubbleAllKilled"
    // once more. The count must stay at zero, and a receiver must be ready to get the closing word
    // more than once.
    film->m_screenBubbles[0]->onBubbleUpdate.Invoke("BubblePush");
    EXPECT_EQ(got, (std::vector<std::string>{"BubbleKilled", "BubbleKilled", "BubbleKilled",
                                             "BubbleAllKilled", "BubblePush", "BubbleAllKilled"}));
    EXPECT_EQ(film->m_bubbleAmount, 0u);
    EXPECT_EQ(bubbles->m_step, ScreenBubbleModule::END_STEP);
}

TEST_F(GlassFilmTest, APressAtTheCentreKeepsTheLookWithoutMovingAndOnlyWhenSwitchedOn) {
    std::vector<std::string> got;
    ScreenBubble* bubble = BubbleOnOverlay(got);
    ASSERT_NE(bubble, nullptr);
    GameObject* go = bubble->gameObject();
    EXPECT_FLOAT_EQ(bubble->randomScale, 0.64f);
    EXPECT_FLOAT_EQ(bubble->outSize, 40 * 0.64f);
    Vector3 at = go->transform()->localPosition();
    PointerEventData press;
    // On the overlay canvas world coordinates are screen pixels, so the bubble's own position
    // serves as a press exactly at its centre, where there is no direction to push it in.
    press.position = Vector2(go->transform()->position());
    bubble->OnPointerDown(press);
    EXPECT_TRUE(got.empty()) << "not switched on yet";
    // Look and sprite are noted before the bubble is switched on, so a change caused by either
    // `EnableClean` or the press would show up.
    int look = bubble->curType;
    Sprite* sprite = bubble->bubbleImage ? bubble->bubbleImage->sprite() : nullptr;
    bubble->EnableClean(true);
    bubble->OnPointerDown(press);
    // Twenty frames are enough for a full push in the next test, so a bubble that has not moved by
    // now was not pushed at all.
    Frames(20);
    EXPECT_EQ(got, std::vector<std::string>{"BubblePush"});
    EXPECT_EQ(bubble->curType, look) << "one look until it dissolves";
    if (bubble->bubbleImage) {
        EXPECT_EQ(bubble->bubbleImage->sprite(), sprite);
    }
    EXPECT_NEAR(go->transform()->localPosition().x, at.x, 1e-3);
    EXPECT_NEAR(go->transform()->localPosition().y, at.y, 1e-3);
    UIDissolve* d = bubble->uiDissolve.get();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isPlaying()) << "a press does not dissolve it";
}

// A press beside the centre pushes the bubble away by a quarter of the mask's smaller side
// (400: 100 units) at least; a drag that began on it carries it along.
TEST_F(GlassFilmTest, APressPushesAQuarterOfTheMaskAndADragCarriesTheBubble) {
    std::vector<std::string> got;
    ScreenBubble* bubble = BubbleOnOverlay(got);
    ASSERT_NE(bubble, nullptr);
    Transform* t = bubble->transform();
    // Starting from the middle of the mask makes the expected positions plain offsets and keeps
    // the bubble far from the edges.
    t->SetLocalPosition(Vector3(0, 0, 0));
    bubble->EnableClean(true);
    PointerEventData press;
    // The press lands 10 units left of the centre, so the push goes right: from x = 0 to x = 100,
    // with y unchanged. The 10 units only give the direction, not the length.
    press.position = Vector2(t->position()) - Vector2(10, 0);
    bubble->OnPointerDown(press);
    Frames(20);
    EXPECT_NEAR(t->localPosition().x, 100, 0.5f);
    EXPECT_NEAR(t->localPosition().y, 0, 0.5f);
    PointerEventData drag;
    // The drag adds its delta to where the push left the bubble: (100, 0) + (30, -20) = (130,
    // -20).
    drag.delta = Vector2(30, -20);
    drag.position = Vector2(t->position()) + drag.delta;
    bubble->OnDrag(drag);
    EXPECT_NEAR(t->localPosition().x, 130, 0.5f);
    EXPECT_NEAR(t->localPosition().y, -20, 0.5f);
    EXPECT_EQ(got, std::vector<std::string>{"BubblePush"}) << "a drag sends no word";
    // At x = 130 the mask's right edge, at 200, is 70 units away, well beyond the 25.6 at which
    // the bubble would be caught.
    EXPECT_FALSE(bubble->bConnectOutLine);
}

TEST_F(GlassFilmTest, AtAnEdgeTheDissolveStartsAndTheBubbleIsKilledAfterOneAndAHalfSeconds) {
    // The second pass neither switches the bubble on nor presses it, which shows that reaching an
    // edge alone is enough to dissolve and kill it.
    for (bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "pressed before" : "never pressed");
        std::vector<std::string> got;
        ScreenBubble* bubble = BubbleOnOverlay(got);
        ASSERT_NE(bubble, nullptr);
        GameObject* go = bubble->gameObject();
        UIDissolve* d = bubble->uiDissolve.get();
        ASSERT_NE(d, nullptr);
        if (pressed) {
            bubble->EnableClean(true);
            PointerEventData press;
            press.position = Vector2(go->transform()->position());
            bubble->OnPointerDown(press);
        }
        ASSERT_FALSE(d->isPlaying());
        // Left edge of the mask at -200: strictly closer than outSize.
        go->transform()->SetLocalPosition(Vector3(-200 + bubble->outSize / 2, 0, 0));
        Frames(1);
        EXPECT_TRUE(bubble->bConnectOutLine);
        EXPECT_FLOAT_EQ(d->target(), 1.0f);
        EXPECT_FLOAT_EQ(d->duration, 1.5f);
        EXPECT_TRUE(d->isPlaying()) << "the dissolve starts at the edge";
        // The wait runs just past the 1.5 s of the dissolve. A kill that comes noticeably late
        // fails here, and one word too many fails the comparison.
        Frames(95);  // 1.58 s
        const std::vector<std::string> want = pressed ? std::vector<std::string>{"BubblePush", "BubbleKilled"}
                                                      : std::vector<std::string>{"BubbleKilled"};
        EXPECT_EQ(got, want);
        EXPECT_FALSE(go->activeSelf());
        // Removing the root takes the canvas, the mask and the hidden bubble together. It happens
        // while `got` still exists, because the bubble's listener refers to it.
        Destroy(go->transform()->root()->gameObject());
        Frames(1);
    }
}

TEST_F(GlassFilmTest, TheFilmSwitchesTheFingerFollowItHasAndAddsOneOnlyWhenItHasNone) {
    for (bool withOne : {true, false}) {
        SCOPED_TRACE(withOne ? "the film has a finger-follow" : "the film has none");
        GameObject* go = GameObject::Create("Film");
        SceneObjectFingerMove* own = withOne ? go->AddComponent<SceneObjectFingerMove>() : nullptr;
        auto* film = go->AddComponent<PhoneGlassFilm>();
        // Switching off comes first, so a film without a finger-follow goes through this call too.
        // After both calls there must still be exactly one component, the film's own if it had
        // one.
        film->EnableFingerMove(false);
        film->EnableFingerMove(true);
        auto follows = go->GetComponents<SceneObjectFingerMove>();
        ASSERT_EQ(follows.size(), 1u);
        if (own) {
            EXPECT_EQ(follows[0], own);
        }
        EXPECT_EQ(film->m_fingerMove.get(), follows[0]);
        EXPECT_TRUE(follows[0]->enabled());
        // Switching off disables the component without removing it, so the pointer in `follows`
        // can still be read.
        film->EnableFingerMove(false);
        EXPECT_FALSE(follows[0]->enabled());
    }
}

}  // namespace
