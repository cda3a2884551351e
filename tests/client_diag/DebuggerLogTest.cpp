/*
 * Tests two on-screen diagnostic views: a console that groups log lines by category, and an
 * overlay of named status lines. The console fixture builds a small widget tree by hand, wires it
 * to the component and then drives it through log calls, toggles and button clicks, comparing the
 * rich text that comes out. The overlay is read back from the GUI draw list after a pass. Both
 * views keep their lines in static stores, so these are emptied after each test.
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
        // The console stays inactive while its fields are filled in and is switched on at the end
        // of SetUp, when all of its references are set.
        console->SetActive(false);
        auto* scroll = Ui("Scroll", console);
        auto* rt = scroll->GetComponent<RectTransform>();
        // Anchors in opposite corners with zero offsets make the scroll view fill the console, so
        // its height follows the console and folding it can be measured.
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
        // Each pair joins the address of a component field with an object name, so one loop
        // creates the toggle and stores it in its field.
        for (auto [ref, name] : {std::pair{&log_->errorTog, "Error"}, {&log_->warningTog, "Warning"}, {&log_->otherTog, "Other"}}) {
            Toggle* t = Ui(name, console)->AddComponent<Toggle>();
            // Switched off without notice, so no change handler runs during setup.
            t->SetIsOnWithoutNotify(false);
            t->SetGroup(group);
            *ref = t;
        }
        console->SetActive(true);
    }
    void TearDown() override {
        // Clicking Clear empties the static stores, which would otherwise carry lines into the
        // next test. It needs the component alive, so it comes before the base TearDown.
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
    // The error category is chosen at the start, although no toggle was switched on.
    EXPECT_EQ(shown(), "Error\n");
    for (int i = 0; i < 4; ++i) Debug::LogError("boom", "at a()");
    Debug::LogError("boom", "at b()");
    Debug::LogException("bad", "at c()");
    // Four calls with one trace and a fifth with another make a single entry with count 5 and the
    // latest trace. The exception is listed among the errors with its own count.
    EXPECT_EQ(shown(),
              "Error\n"
              "<color=#A90404FF>boom</color> : <color=#A90404FF>at b()</color><color=#FFFFFFFF>5</color>\n\n"
              "<color=#A90404FF>bad</color> : <color=#A90404FF>at c()</color><color=#FFFFFFFF>1</color>\n\n");
    EXPECT_EQ(DebuggerLog::errorNames.size(), 2u);
    // output holds the latest message in its colour, without trace or count.
    EXPECT_EQ(log_->output, "<color=#A90404FF>bad</color>");
}

TEST_F(DebuggerLogTest, CategoryTogglesShowOneCategory) {
    Debug::LogError("an error");
    Debug::LogWarning("a warning");
    Debug::LogWarning("a warning");
    Debug::Log("plain");
    EXPECT_EQ(shown().find("warning"), std::string::npos) << "a warning in the error category";
    log_->warningTog->SetIsOn(true);
    EXPECT_EQ(log_->msgType(), DebuggerLog::WARNING);
    // The two equal warnings share one entry with count 2. They came without a trace, so that
    // colour tag stays empty.
    EXPECT_EQ(shown(), "Warning\n<color=#FFD800FF>a warning</color> : <color=#FFD800FF></color><color=#FFFFFFFF>2</color>\n\n");
    log_->otherTog->SetIsOn(true);
    EXPECT_EQ(shown(), "Other\n");  // plain lines are listed nowhere
    log_->errorTog->SetIsOn(true);
    EXPECT_NE(shown().find("an error"), std::string::npos);
    EXPECT_EQ(shown().find("plain"), std::string::npos);

    // Clear empties every store; the view follows on the next line.
    log_->clearBtn->onClick().Invoke();
    EXPECT_TRUE(DebuggerLog::errorNames.empty() && DebuggerLog::warningNames.empty());
    Debug::LogError("after");
    // The count starts again at 1 after clearing.
    EXPECT_EQ(shown(), "Error\n<color=#A90404FF>after</color> : <color=#A90404FF></color><color=#FFFFFFFF>1</color>\n\n");

    // A console switched off hears nothing.
    console->SetActive(false);
    Debug::LogError("unheard");
    EXPECT_EQ(DebuggerLog::errorNames.size(), 1u);
}

TEST_F(DebuggerLogTest, TheShowHideButtonFoldsAndUnfoldsTheView) {
    Frames(1);
    auto* rt = dynamic_cast<RectTransform*>(log_->scrollRect->transform());
    // The height has to be above zero before the click, or the folded check below would hold by
    // itself.
    ASSERT_GT(rt->rect().height, 0);
    log_->showHideBtn->onClick().Invoke();
    EXPECT_EQ(rt->rect().height, 0);
    // The button stays visible at half strength when folded, since it is the way back; the toggles
    // and the Clear button are switched off.
    EXPECT_FLOAT_EQ(log_->showHideBtn->GetComponent<Image>()->color().a, 0.5f);
    EXPECT_FALSE(log_->errorTog->gameObject()->activeSelf());
    EXPECT_FALSE(log_->clearBtn->gameObject()->activeSelf());
    log_->showHideBtn->onClick().Invoke();
    EXPECT_GT(rt->rect().height, 0);
    // Unfolding restores the offsets from SetUp, not merely some height above zero.
    EXPECT_EQ(rt->offsetMin(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(log_->showHideBtn->GetComponent<Image>()->color().a, 1.0f);
    EXPECT_TRUE(log_->warningTog->gameObject()->activeSelf());

    // Switched off and on again, one click still folds once (the buttons are connected once).
    console->SetActive(false);
    console->SetActive(true);
    // Were the handler connected twice, one click would fold and unfold at once and the height
    // wouldn't be zero.
    log_->showHideBtn->onClick().Invoke();
    EXPECT_EQ(rt->rect().height, 0);
    log_->showHideBtn->onClick().Invoke();
    EXPECT_GT(rt->rect().height, 0);

    // Hidden consoles switch themselves off.
    DebuggerLog::isShow = false;
    // The flag takes effect when the console is switched on, hence the step through inactive.
    console->SetActive(false);
    console->SetActive(true);
    EXPECT_FALSE(console->activeSelf());
    // The flag is static, so it is put back for later code.
    DebuggerLog::isShow = true;
}

// names and messages are parallel static lists, so they are cleared together to keep their indexes
// matching.
class MyDebugTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        MyDebug::names.clear();
        MyDebug::messages.clear();
        EngineTest::TearDown();
    }
    // Runs one GUI pass and copies its label commands. The copies let a test compare the results
    // of two passes.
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
    // A name that is already known has its message replaced at the same index, so fps stays first
    // and the list doesn't grow.
    MyDebug::Add("fps", "59");
    EXPECT_EQ(MyDebug::names, (std::vector<std::string>{"fps", "net"}));
    EXPECT_EQ(MyDebug::messages, (std::vector<std::string>{"59", "up"}));

    // A screen 1440 wide gets labels of 1200, one 1079 wide gets 600, so the two sizes lie on
    // either side of the switch in scale.
    Screen::SetResolution(1440, 2560);
    auto wide = Labels();
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].text, "fps : 59");
    EXPECT_EQ(wide[0].rect.width, 1200);
    Screen::SetResolution(1079, 1920);
    auto narrow = Labels();
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0].rect.width, 600);
    // Font size 80 against 40: twice the line height; the second line starts below the first.
    EXPECT_NEAR(wide[0].rect.height / narrow[0].rect.height, 2.0, 0.25);
    // The second label starts exactly one line height below the first, so lines neither overlap
    // nor leave a gap.
    EXPECT_NEAR(narrow[1].rect.y - narrow[0].rect.y, narrow[0].rect.height, 0.01);

    MyDebug::isShow = false;
    EXPECT_TRUE(Labels().empty());
    MyDebug::isShow = true;
    // The resolution belongs to the engine and not to the test, so it is set back.
    Screen::SetResolution(720, 1280);
}

}  // namespace
