// The UI toolkit from object templates: every template field of its components.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine_ui/UITestSupport.h"
#include "ui/CustomScrollRect.h"
#include "ui/GuideMask.h"
#include "ui/SceneFadeInOut.h"
#include "ui/SpriteAnimation.h"
#include "ui/TextEffect.h"
#include "ui/UIRootScript.h"

namespace {

using namespace engine;
using namespace client;

// Builds a whole object tree from one JSON template and checks that the values written there
// arrive in the components' fields. The template is parsed into a prefab, the prefab is
// instantiated, and the fields are read back from the live objects. Some checks cover values that
// components work out from those fields as they wake, so they show that fields are filled in
// before waking. A "ref" is a path from the template's root, even in a nested component: "Title"
// under Frames names a sibling of Frames. A second, malformed template covers the error path.
const char* kTemplate = R"({
  "name": "Root",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "UIRootScript", "uiCamera": {"ref": "Cam"}, "padMaskLayer": {"ref": "Bars"}, "ManualWidth": 640, "ManualHeight": 1136},
    {"type": "GuideMask", "maskAlpha": 0.5}
  ],
  "children": [
    {"name": "Cam", "components": [{"type": "Camera"}, {"type": "SceneFadeInOut", "changeTime": 0.5, "minRaduis": -1}]},
    {"name": "Bars", "transform": {"type": "RectTransform"}},
    {"name": "Title", "transform": {"type": "RectTransform"},
     "components": [{"type": "Text", "text": "Hi"},
                    {"type": "TextEffect", "m_GradientType": "ThreeColor", "m_TopColor": [1, 0, 0, 1], "m_ColorOffset": 0.3}]},
    {"name": "View", "transform": {"type": "RectTransform"},
     "components": [{"type": "CustomScrollRect", "horizontal": false, "movementType": "Clamped",
                     "content": {"ref": "View/Content"}}],
     "children": [{"name": "Content", "transform": {"type": "RectTransform"}}]},
    {"name": "Frames", "transform": {"type": "RectTransform"},
     "components": [{"type": "Image"},
                    {"type": "UISpriteAnimation", "m_curStateName": "a", "m_defaultStateName": "b",
                     "m_spriteAnimationDatas": [{"m_stateName": "a", "m_frameRate": 12, "m_sprites": [null]}]},
                    {"type": "UISpriteAnimationManager", "m_targetImageList": [{"ref": "Frames"}],
                     "m_spriteAnimationDatas": [{"m_stateName": "x", "m_frameRate": 30, "m_isLoop": false}]},
                    {"type": "UISpriteEffectManager", "m_spriteAnimationDatas": [{"m_stateName": "fx", "m_defaultSprite": null}]},
                    {"type": "EventPenetrate", "target": {"ref": "Title"}}]}
  ]
})";

class ToolkitTemplateTest : public uitest::UITest {};

TEST_F(ToolkitTemplateTest, TemplatesSetTheToolkitsFields) {
    std::string error;
    // Parsing gives null on failure and puts the reason in error, so the ASSERT has to come before
    // the prefab is used.
    auto prefab = Prefab::Parse(kTemplate, "Test/Toolkit.prefab", &error);
    ASSERT_NE(prefab, nullptr) << error;
    GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    // No frame has run yet: everything up to Frames(1) comes from Instantiate alone, including the
    // values derived on waking.
    auto* fit = root->GetComponent<UIRootScript>();
    EXPECT_EQ(fit->uiCamera.get(), root->transform()->Find("Cam")->gameObject()->GetComponent<Camera>());
    EXPECT_EQ(fit->ManualHeight, 1136);
    // 720 / 1280 = 0.5625 is just under the template's 640 / 1136, about 0.5634.
    EXPECT_FALSE(root->transform()->Find("Bars")->gameObject()->activeSelf());  // 720 x 1280 is narrower
    EXPECT_EQ(root->GetComponent<GuideMask>()->maskAlpha, 0.5f);
    auto* fade = root->transform()->Find("Cam")->gameObject()->GetComponent<SceneFadeInOut>();
    EXPECT_FLOAT_EQ(fade->changeSpeed, 3);  // 1.5 / 0.5, worked out when it woke up
    EXPECT_EQ(fade->minRaduis, -1);
    auto* fx = root->transform()->Find("Title")->gameObject()->GetComponent<TextEffect>();
    EXPECT_EQ(fx->m_GradientType, GradientType::ThreeColor);
    // The template writes colours as fractions from 0 to 1, while the field holds bytes.
    EXPECT_EQ(fx->m_TopColor.g, 0);
    EXPECT_FLOAT_EQ(fx->m_ColorOffset, 0.3f);
    auto* view = root->transform()->Find("View")->gameObject()->GetComponent<CustomScrollRect>();
    EXPECT_EQ(view->m_Direction,
              CustomScrollRect::Direction::VERTICAL);  // the axes were set before it woke up
    EXPECT_EQ(view->content(), root->transform()->Find("View/Content"));
    EXPECT_EQ(view->movementType, ScrollRect::MovementType::Clamped);  // by the name ScrollRect describes

    GameObject* frames = root->transform()->Find("Frames")->gameObject();
    auto* single = frames->GetComponent<UISpriteAnimation>();
    ASSERT_EQ(single->m_spriteAnimationDatas.size(), 1u);
    EXPECT_EQ(single->m_spriteAnimationDatas[0].m_frameRate, 12);
    // The null in m_sprites still takes a place in the list, so the size is 1, not 0.
    EXPECT_EQ(single->m_spriteAnimationDatas[0].m_sprites.size(), 1u);
    EXPECT_EQ(single->m_defaultStateName, "b");
    auto* manager = frames->GetComponent<UISpriteAnimationManager>();
    ASSERT_EQ(manager->m_targetImageList.size(), 1u);
    EXPECT_EQ(manager->m_targetImageList[0].get(), frames->GetComponent<Image>());
    EXPECT_FALSE(manager->m_spriteAnimationDatas.at(0).m_isLoop);
    // at(0) throws on an empty list, which fails the test instead of reading out of bounds.
    EXPECT_EQ(frames->GetComponent<UISpriteEffectManager>()->m_spriteAnimationDatas.at(0).m_stateName, "fx");
    EXPECT_EQ(frames->GetComponent<EventPenetrate>()->target.get(),
              root->transform()->Find("Title")->gameObject());
    // The current record is looked up by state name once the player has started, hence one frame
    // before currentData(). The frame time is cut to whole milliseconds: 1000 / 12 = 83.3 gives
    // 83.
    Frames(1);
    EXPECT_EQ(single->currentData()->FrameTime(), 83);  // the template's current state plays on its own

    // A state record of the wrong shape is reported, not taken.
    auto bad = Prefab::Parse(R"({"name": "Bad", "components": [{"type": "UISpriteAnimationManager",
        "m_spriteAnimationDatas": [{"m_frameRate": "fast"}]}]})",
                             "Test/Bad.prefab", &error);
    // The text "fast" for a number does not stop parsing; the mismatch only shows when the
    // component is filled in by Instantiate.
    ASSERT_NE(bad, nullptr);
    // Clearing the log here makes the count below cover this Instantiate only. The component is
    // still created, but its list stays empty rather than holding a half-filled record.
    log.Clear();
    GameObject* b = bad->Instantiate();
    EXPECT_TRUE(b->GetComponent<UISpriteAnimationManager>()->m_spriteAnimationDatas.empty());
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
