/*
 * Checks that JSON templates turn into live UI objects with their fields set. The first test
 * parses an inline dialog, instantiates it, runs one frame and compares component values with the
 * text, including references between objects and a setting inherited from the root. It then copies
 * the instance to see that references follow the copy. The second test does the same with a
 * loading screen read from disk and is skipped when that file can't be read. Both use the
 * fixture's log to see which fields the loader complained about.
 */
#include "UITestSupport.h"

#include <cstdlib>

#include "engine/assets/Prefab.h"
#include "engine/platform/FileUtil.h"

using namespace engine;
using namespace uitest;

namespace {
class TemplateTest : public UITest {};

// The values are picked to differ from one another and to give checkable results. Reference paths
// start below the root, as in "Bar/Fill", without the root's own name. The "bogus" field is there
// on purpose to provoke a log message, and the test depends on that word.
const char* kTemplate = R"({
  "name": "Dialog",
  "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
  "components": [
    {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 3},
    {"type": "CanvasScaler", "referenceResolution": [720, 1280], "matchWidthOrHeight": 1},
    {"type": "GraphicRaycaster"},
    {"type": "CanvasGroup", "alpha": 0.5, "interactable": false}
  ],
  "children": [
    {"name": "Title",
     "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [-40, 60]},
     "components": [{"type": "Text", "text": "Hello", "fontSize": 28, "alignment": "MiddleCenter",
                     "horizontalOverflow": "Overflow", "color": [1, 0, 0, 1]}]},
    {"name": "Bar",
     "transform": {"type": "RectTransform", "sizeDelta": [300, 20]},
     "components": [{"type": "Image", "color": "#336699FF", "raycastTarget": false},
                    {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 4, "interactable": false,
                     "fillRect": {"ref": "Bar/Fill"}, "direction": "LeftToRight"}],
     "children": [{"name": "Fill", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1]}}]},
    {"name": "OK",
     "transform": {"type": "RectTransform", "sizeDelta": [160, 60], "anchoredPosition": [0, -200]},
     "components": [{"type": "Image"},
                    {"type": "Button", "colors": {"pressedColor": [0.5, 0.5, 0.5, 1], "fadeDuration": 0},
                     "targetGraphic": {"ref": "OK"}},
                    {"type": "UIDissolve", "target": 0.8, "player": {"duration": 2, "loop": true, "loopDelay": 1},
                     "enabled": false, "bogus": 1}]}
  ]
})";

TEST_F(TemplateTest, TemplatesBuildUIComponentsWithTheirFields) {
    std::string error;
    auto prefab = Prefab::Parse(kTemplate, "UI/Dialog.prefab", &error);
    ASSERT_TRUE(prefab) << error;
    GameObject* root = prefab->Instantiate();
    ASSERT_TRUE(root);
    // Lets the canvas and its scaler settle before sizes are read.
    Frames(1);
    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder(), 3);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    EXPECT_EQ(root->GetComponent<CanvasGroup>()->alpha(), 0.5f);
    auto* title = root->transform()->Find("Title")->gameObject()->GetComponent<Text>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->fontSize(), 28);
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(title->horizontalOverflow(), HorizontalWrapMode::Overflow);
    EXPECT_EQ(title->color(), Color(1, 0, 0, 1));
    // The title is stretched across the 720 wide root, and its size delta of -40 is added to that
    // span: 720 - 40 = 680.
    EXPECT_EQ(title->rectTransform()->rect().width, 680);
    auto* slider = root->transform()->Find("Bar")->gameObject()->GetComponent<Slider>();
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_FALSE(slider->interactable());
    ASSERT_TRUE(slider->fillRect());
    // The slider shows its value by moving the fill's right anchor: (4 - 0) / (10 - 0) = 0.4. The
    // template itself gives that anchor as 0, so 0.4 also proves that the reference was resolved
    // and the value applied.
    EXPECT_FLOAT_EQ(slider->fillRect()->anchorMax().x, 0.4f);
    auto* bar = root->transform()->Find("Bar")->gameObject()->GetComponent<Image>();
    EXPECT_FALSE(bar->raycastTarget());
    GameObject* ok = root->transform()->Find("OK")->gameObject();
    auto* button = ok->GetComponent<Button>();
    EXPECT_EQ(button->colors.pressedColor, Color(0.5f, 0.5f, 0.5f, 1));
    // The template's reference names only the object "OK"; the loader has to pick the component on
    // it that fits the field, here the Image.
    EXPECT_EQ(button->targetGraphic(), ok->GetComponent<Image>());
    EXPECT_FALSE(button->IsInteractable());  // the root's canvas group
    auto* dissolve = ok->GetComponent<UIDissolve>();
    EXPECT_FALSE(dissolve->enabled());
    EXPECT_FLOAT_EQ(dissolve->target(), 0.8f);
    // Duration and loop are nested under "player" in the template but are plain members of the
    // component.
    EXPECT_FLOAT_EQ(dissolve->duration, 2);
    EXPECT_TRUE(dissolve->loop);
    // An unknown field is reported, yet the rest of the component is still loaded, as the checks
    // above show.
    EXPECT_TRUE(log.Contains("bogus"));
    // Copies of the instance keep their references inside the copy.
    GameObject* copy = Instantiate(root);
    auto* slider2 = copy->transform()->Find("Bar")->gameObject()->GetComponent<Slider>();
    // Compared with the Fill found under the copy, so a reference still pointing into the first
    // instance would fail.
    EXPECT_EQ(slider2->fillRect(), copy->transform()->Find("Bar/Fill"));
}
}  // namespace

namespace {
TEST_F(TemplateTest, TheSampleLoadingScreenTemplateBuilds) {
    const char* src = std::getenv("VORNIX_SOURCE_DIR");
    // Without the environment variable the path is taken from the current directory, so the test
    // then finds its file only when run from the source root.
    std::string root = src ? src : ".";
    auto text = files::ReadText(root + "/content/Assets/AssetsPackage/UI/Prefabs/UILoading.prefab");
    if (!text) GTEST_SKIP() << "sample content not found";
    auto prefab = Prefab::Parse(*text, "UI/Prefabs/UILoading.prefab");
    ASSERT_TRUE(prefab);
    Canvas* canvas = MakeCanvas();
    // Cleared after parsing and canvas creation, so the loop below sees only errors logged while
    // instantiating. That loop recognises unknown-field reports by the word "field", so it depends
    // on the wording of the message.
    log.Clear();
    // Placed under the canvas so that the screen's root has a 720 x 1280 parent to stretch over.
    GameObject* go = prefab->Instantiate(canvas->transform());
    ASSERT_TRUE(go);
    for (auto& e : log.errors())
        EXPECT_EQ(e.find("field"), std::string::npos) << e;  // every UI field is known
    auto* desc = go->transform()->Find("ContentRoot/LoadingDesc")->gameObject()->GetComponent<Text>();
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->alignment(), TextAnchor::MiddleCenter);
    auto* slider = go->transform()->Find("ContentRoot/SliderBar")->gameObject()->GetComponent<Slider>();
    ASSERT_TRUE(slider && slider->fillRect());
    // Changing the value must move the fill's anchor at once, with no frame in between. The
    // expected 0.5 holds when the value is the midpoint of the slider's range, as with 0 to 1.
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(slider->fillRect()->anchorMax().x, 0.5f);
    // The loading screen fills the canvas.
    EXPECT_EQ(go->GetComponent<RectTransform>()->rect().size(), Vector2(720, 1280));
}
}  // namespace
