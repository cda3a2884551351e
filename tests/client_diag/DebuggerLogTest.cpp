/*
 * Checks two on-screen debug views: a console that collects logged errors and warnings, and an
 * overlay of named status lines. The console tests log through Debug, press the real buttons and
 * toggles, and compare the rich text that results. The overlay tests run a GUI pass and inspect
 * the draw commands it leaves behind. Both views keep their lines in static stores that outlive
 * the scene, so each fixture empties its own stores on teardown.
 */
#include <gtest/gtest.h>

#include "diag/DebuggerLog.h"
#include "diag/MyDebug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace client;
using namespace engine;

namespace {

class DebuggerLogTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DebuggerLog::isShow = true;
        Screen::SetResolution(720, 1280);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        console = Ui("Console", canvas);
        // The console stays inactive while it is built, so that DebuggerLog is switched on only
        // after its scroll view, buttons and toggles are assigned.
        console->SetActive(false);
        auto* scroll = Ui("Scroll", console);
        auto* rt = scroll->GetComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
        log_ = console->AddComponent<DebuggerLog>();
        log_->scrollRect = scroll->AddComponent<ScrollRect>();
        log_->scrollText = Ui("Text", scroll)->AddComponent<Text>();
        auto button = [&](const char* name) {
            GameObject* b = Ui(name, console);
            b->AddComponent<Image>();
            return b->AddComponent<Button>();
        };
        log_->showHideBtn = button("ShowHide");
        log_->clearBtn = button("Clear");
        auto* group = console->AddComponent<ToggleGroup>();
        // Only the first entry spells out std::pair; the other two braces take their type from it.
        // Each pair holds the address of a DebuggerLog field, which the loop fills with the new
        // toggle.
        for (auto [ref, name] : {std::pair{&log_->errorTog, "Error"},
                                 {&log_->warningTog, "Warning"},
                                 {&log_->otherTog, "Other"}}) {
            Toggle* t = Ui(name, console)->AddComponent<Toggle>();
            // All three toggles start off without firing a change, and the console still opens on
            // the error category.
            t->SetIsOnWithoutNotify(false);
            t->SetGroup(group);
            *ref = t;
        }
        console->SetActive(true);
    }
    void TearDown() override {
        // Clicking Clear empties the static stores. It has to come before the base teardown, while
        // the button still exists.
        log_->clearBtn->onClick().Invoke();
        EngineTest::TearDown();
    }
    static GameObject* Ui(const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->AddComponent<RectTransform>();
        return go;
    }
    std::string shown() const { return log_->scrollText->text(); }
    GameObject* canvas = nullptr;
    GameObject* console = nullptr;
    DebuggerLog* log_ = nullptr;
};

TEST_F(DebuggerLogTest, RepeatsCollapseWithTheirCountAndTheLastStackTrace) {
    EXPECT_EQ(shown(), "Error\n");
    // Four equal messages and a fifth with another trace share one entry: the count reaches 5 and
    // the trace shown is the last, "at b()". The exception joins the same error list as a second
    // entry with count 1.
    for (int i = 0; i < 4; ++i) Debug::LogError("boom", "at a()");
    Debug::LogError("boom", "at b()");
    Debug::LogException("bad", "at c()");
    EXPECT_EQ(shown(),
              "Error\n"
              "<color=#A90404FF>boom</color> : <color=#A90404FF>at b()</color><color=#FFFFFFFF>5</color>\n\n"
              "<color=#A90404FF>bad</color> : <color=#A90404FF>at c()</color><color=#FFFFFFFF>1</color>\n\n");
    EXPECT_EQ(DebuggerLog::errorNames.size(), 2u);
    // Unlike the view, output holds just the latest message, without trace or count.
    EXPECT_EQ(log_->output, "<color=#A90404FF>bad</color>");
}

TEST_F(DebuggerLogTest, CategoryTogglesShowOneCategory) {
    Debug::LogError("an error");
    Debug::LogWarning("a warning");
    Debug::LogWarning("a warning");
    Debug::Log("plain");
    EXPECT_EQ(shown().find("warning"), std::string::npos) << "a warning in the error category";
    // Both warnings arrived while errors were on view. They were stored and counted all the same,
    // so switching the toggle shows a count of 2 with no new log line.
    log_->warningTog->SetIsOn(true);
    EXPECT_EQ(log_->msgType(), DebuggerLog::WARNING);
    EXPECT_EQ(shown(),
              "Warning\n<color=#FFD800FF>a warning</color> : "
              "<color=#FFD800FF></color><color=#FFFFFFFF>2</color>\n\n");
    log_->otherTog->SetIsOn(true);
    EXPECT_EQ(shown(), "Other\n");  // plain lines are listed nowhere
    log_->errorTog->SetIsOn(true);
    EXPECT_NE(shown().find("an error"), std::string::npos);
    EXPECT_EQ(shown().find("plain"), std::string::npos);

    // Clear empties every store; the view follows on the next line.
    log_->clearBtn->onClick().Invoke();
    EXPECT_TRUE(DebuggerLog::errorNames.empty() && DebuggerLog::warningNames.empty());
    // The count starts again at 1 and the earlier error is gone, which shows that clearing dropped
    // the counts along with the names.
    Debug::LogError("after");
    EXPECT_EQ(
        shown(),
        "Error\n<color=#A90404FF>after</color> : <color=#A90404FF></color><color=#FFFFFFFF>1</color>\n\n");

    // A console switched off hears nothing.
    console->SetActive(false);
    Debug::LogError("unheard");
    // The one name is "after"; had the inactive console listened, there would be two.
    EXPECT_EQ(DebuggerLog::errorNames.size(), 1u);
}

TEST_F(DebuggerLogTest, TheShowHideButtonFoldsAndUnfoldsTheView) {
    Frames(1);
    auto* rt = dynamic_cast<RectTransform*>(log_->scrollRect->transform());
    // Folding to height 0 proves something only if the view had a height to begin with.
    ASSERT_GT(rt->rect().height, 0);
    log_->showHideBtn->onClick().Invoke();
    EXPECT_EQ(rt->rect().height, 0);
    EXPECT_FLOAT_EQ(log_->showHideBtn->GetComponent<Image>()->color().a, 0.5f);
    EXPECT_FALSE(log_->errorTog->gameObject()->activeSelf());
    EXPECT_FALSE(log_->clearBtn->gameObject()->activeSelf());
    // The second click must restore the zero offsets from SetUp as well as the height, the
    // button's full opacity and the hidden controls.
    log_->showHideBtn->onClick().Invoke();
    EXPECT_GT(rt->rect().height, 0);
    EXPECT_EQ(rt->offsetMin(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(log_->showHideBtn->GetComponent<Image>()->color().a, 1.0f);
    EXPECT_TRUE(log_->warningTog->gameObject()->activeSelf());

    // Switched off and on again, one click still folds once (the buttons are connected once).
    console->SetActive(false);
    console->SetActive(true);
    // If reactivation had connected the handler a second time, this one click would fold and
    // unfold at once and leave the height above 0.
    log_->showHideBtn->onClick().Invoke();
    EXPECT_EQ(rt->rect().height, 0);
    log_->showHideBtn->onClick().Invoke();
    EXPECT_GT(rt->rect().height, 0);

    // Hidden consoles switch themselves off.
    DebuggerLog::isShow = false;
    console->SetActive(false);
    // The flag is read when the console is switched on, so activeSelf is false again straight
    // after this call.
    console->SetActive(true);
    EXPECT_FALSE(console->activeSelf());
    DebuggerLog::isShow = true;
}

class MyDebugTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        MyDebug::names.clear();
        MyDebug::messages.clear();
        EngineTest::TearDown();
    }
    // Runs a fresh GUI pass and returns copies of its label commands, so results from one
    // resolution can still be compared after later passes.
    std::vector<GUIDrawCommand> Labels() {
        GUI::RunPass();
        std::vector<GUIDrawCommand> out;
        for (const auto& c : GUI::drawList())
            if (c.kind == GUIDrawCommand::Kind::Label) out.push_back(c);
        return out;
    }
};

TEST_F(MyDebugTest, StatusLinesKeepTheirPlaceAndScaleWithTheScreen) {
    GameObject::Create("Overlay")->AddComponent<MyDebug>();
    MyDebug::Add("fps", "60");
    MyDebug::Add("net", "up");
    MyDebug::Add("fps", "59");
    // Names and messages are parallel lists matched by index. The second "fps" replaces the
    // message at index 0 and adds no new line, so "net" stays at index 1.
    EXPECT_EQ(MyDebug::names, (std::vector<std::string>{"fps", "net"}));
    EXPECT_EQ(MyDebug::messages, (std::vector<std::string>{"59", "up"}));

    // The screen's smaller side against 720 scales widths, font size and the box; the text
    // starts inside the box (not cut at its left edge). Below 720 the overlay stays visible.
    struct Case {
        int w, h;
        float scale;
    };
    std::vector<std::vector<GUIDrawCommand>> runs;
    // The scale is the smaller side divided by 720, so 1280x720 gives 1 just as 720x1280 does. At
    // 1079 it is about 1.499, where a whole-number division would give 1.
    for (Case c : {Case{720, 1280, 1}, Case{360, 640, 0.5f}, Case{1440, 2560, 2}, Case{1280, 720, 1},
                   Case{1079, 1920, 1079 / 720.0f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetResolution(c.w, c.h);
        GUI::RunPass();
        const auto& list = GUI::drawList();
        ASSERT_EQ(list.size(), 4u);  // the view, two lines, its end
        // The box is copied by value, so it stays usable after Labels() runs another pass.
        const Rect box = list[0].rect;
        EXPECT_NEAR(box.x, 10 * c.scale, 0.01);
        EXPECT_NEAR(box.width, 400 * c.scale, 0.01);
        auto labels = Labels();
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, "fps : 59");
        EXPECT_NEAR(labels[0].rect.width, 600 * c.scale, 0.01);
        EXPECT_GT(labels[0].rect.x, box.x);
        EXPECT_GT(labels[0].rect.y, box.y);
        ASSERT_FALSE(labels[0].vertices.empty());
        // Finds the leftmost corner of the drawn glyphs, since the label's rectangle alone
        // wouldn't show a letter sticking out of the box.
        float left = labels[0].vertices[0].position.x;
        for (const UIVertex& v : labels[0].vertices) left = std::min(left, v.position.x);
        EXPECT_GE(left, box.x);  // the first letter is whole
        // The second line begins exactly where the first one ends.
        EXPECT_NEAR(labels[1].rect.y - labels[0].rect.y, labels[0].rect.height, 0.01);
        runs.push_back(std::move(labels));
    }
    // Font size 40 at 720, 20 at 360, 80 at 1440: line heights in proportion.
    EXPECT_NEAR(runs[0][0].rect.height / runs[1][0].rect.height, 2.0, 0.25);
    EXPECT_NEAR(runs[2][0].rect.height / runs[0][0].rect.height, 2.0, 0.25);
    // Run 3 is the landscape 1280x720 case; its smaller side equals that of run 0, so the line
    // heights must match almost exactly, not just in proportion.
    EXPECT_NEAR(runs[3][0].rect.height, runs[0][0].rect.height, 0.01);

    MyDebug::isShow = false;
    EXPECT_TRUE(Labels().empty());
    // The flag and the resolution are static settings, so both are put back for later tests.
    MyDebug::isShow = true;
    Screen::SetResolution(720, 1280);
}

}  // namespace
