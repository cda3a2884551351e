/*
 * Drives scroll views, sliders, toggles, event triggers and buttons and checks their values,
 * callbacks and layout. The fixture gives each test an event system and a canvas. Most tests
 * inject touch or mouse input, run frames so that it is delivered, then read the control; others
 * call the setters, or the handlers with a hand-made event. Positions are in pixels, with (360,
 * 640) as the centre where controls sit by default. Listeners append to local lists, so both the
 * order and the number of notifications can be compared.
 */
#include <cmath>

#include "UITestSupport.h"

using namespace engine;
using namespace uitest;

namespace {

class ControlsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        es = MakeEventSystem();
        canvas = MakeCanvas();
    }
    EventSystem* es = nullptr;
    Canvas* canvas = nullptr;
};

// A scroll view that records its handlers before running the base ones.
class RecordingScrollRect : public ScrollRect {
public:
    std::vector<std::string> calls;
    void OnBeginDrag(PointerEventData& e) override {
        calls.push_back("begin");
        ScrollRect::OnBeginDrag(e);
    }
    void OnDrag(PointerEventData& e) override {
        calls.push_back("drag");
        ScrollRect::OnDrag(e);
    }
    void OnEndDrag(PointerEventData& e) override {
        calls.push_back("end");
        ScrollRect::OnEndDrag(e);
    }
};

// The pointers refer to components that belong to their game objects; the struct owns neither.
struct ListView {
    ScrollRect* scroll;
    RectTransform* content;
};

// Builds a vertical list whose scroll component is S, so that a derived class gets the same
// layout. The result holds it as a plain ScrollRect pointer, and a caller that needs S has to cast
// back.
template <class S = ScrollRect>
ListView MakeList(Transform* parent, Vector2 viewSize, Vector2 contentSize) {
    Image* view = MakeGraphic<Image>("Scroll", parent, viewSize);
    auto* scroll = view->gameObject()->AddComponent<S>();
    RectTransform* content = MakeRect("Content", view->transform(), {0, contentSize.y});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    // With pivot and anchors at the top edge, an anchored y of 0 means scrolled to the top, and y
    // grows by the distance scrolled.
    content->SetPivot({0.5f, 1});
    // The anchors stretch across the view, so the x size is a difference from its width: 300 - 300
    // = 0 gives a width of 300. Vertically the anchors meet, so y is the full height.
    content->SetSizeDelta({contentSize.x - viewSize.x, contentSize.y});
    content->SetAnchoredPosition({0, 0});
    scroll->SetContent(content);
    scroll->horizontal = false;
    return {scroll, content};
}

TEST_F(ControlsTest, ScrollViewNormalisedPositionAfterDrag) {
    ListView list = MakeList(canvas->transform(), {300, 300}, {300, 900});
    // Without this the content would glide on after the release and the exact 400 below would not
    // hold.
    list.scroll->inertia = false;
    std::vector<Vector2> changes;
    list.scroll->onValueChanged().AddListener([&](Vector2 v) { changes.push_back(v); });
    Frames(1);
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 1.0f);  // at the top
    // Five moves of 100 pixels up: the drag starts at the first (past the threshold), so
    // the content follows the last four, 400 of the 600 hidden pixels.
    TouchDrag({360, 640}, {0, 100}, 5);
    EXPECT_NEAR(list.content->anchoredPosition().y, 400, 0.01f);
    // The position counts from 1 at the top to 0 at the bottom: 400 of 900 - 300 = 600 hidden
    // pixels leaves about 0.333.
    EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 1.0f - 400.0f / 600.0f, 1e-4f);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 1.0f - 400.0f / 600.0f, 1e-4f);
    // Setting the position moves the content and reports each change at once.
    changes.clear();
    list.scroll->SetVerticalNormalizedPosition(0);
    list.scroll->SetVerticalNormalizedPosition(1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0].y, 0, 1e-4f);
    EXPECT_NEAR(changes[1].y, 1, 1e-4f);
    EXPECT_NEAR(list.content->anchoredPosition().y, 0, 0.01f);
}

TEST_F(ControlsTest, ScrollViewInertiaAndElasticEdges) {
    ListView list = MakeList(canvas->transform(), {300, 300}, {300, 900});
    Frames(1);
    TouchDrag({360, 640}, {0, 50}, 4);
    float atRelease = list.content->anchoredPosition().y;
    EXPECT_GT(list.scroll->velocity().y, 0);
    Frames(30);
    float later = list.content->anchoredPosition().y;
    EXPECT_GT(later, atRelease);  // it glides on
    Frames(600);
    // The comparison is exact: the glide has to end in a true zero, as a speed that only kept
    // shrinking would fail here.
    EXPECT_EQ(list.scroll->velocity(), Vector2(0, 0));
    // Pulled past the top, it springs back.
    list.scroll->SetVerticalNormalizedPosition(1);
    TouchDrag({360, 640}, {0, -60}, 4);
    // The finger moved down from the top position, so y below 0 means a gap above the content.
    EXPECT_LT(list.content->anchoredPosition().y, 0);
    Frames(120);
    EXPECT_NEAR(list.content->anchoredPosition().y, 0, 0.5f);
    EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 1, 1e-3f);
}

TEST_F(ControlsTest, MaskedListItemsAreHitOnlyInsideTheViewport) {
    ListView list = MakeList(canvas->transform(), {300, 300}, {300, 900});
    // The mask goes on the scroll view's own object and so clips to the same 300 by 300 rectangle.
    auto* mask = list.scroll->GetComponent<Image>()->gameObject()->AddComponent<RectMask2D>();
    // An item in the hidden lower part of the content, and one in view.
    Image* hidden = MakeGraphic<Image>("Hidden", list.content, {100, 100}, {0, -300});
    Image* shown = MakeGraphic<Image>("Shown", list.content, {100, 100}, {0, 300});
    auto* h = hidden->gameObject()->AddComponent<Recorder>();
    auto* s = shown->gameObject()->AddComponent<Recorder>();
    Frames(1);
    Vector3 c[4];
    hidden->rectTransform()->GetWorldCorners(c);
    // Opposite corners average to the centre. World corners of this canvas serve directly as
    // screen pixels.
    Vector2 hiddenCentre = (Vector2(c[0]) + Vector2(c[2])) * 0.5f;
    InputInjector::TouchBegin(0, hiddenCentre.x, hiddenCentre.y);
    InputInjector::TouchEnd(0, hiddenCentre.x, hiddenCentre.y);
    Frames(3);
    EXPECT_TRUE(h->events.empty());
    InputInjector::TouchBegin(0, 360, 640 + 50);
    InputInjector::TouchEnd(0, 360, 640 + 50);
    Frames(3);
    EXPECT_EQ(s->events, (std::vector<std::string>{"down", "up", "click"}));
    mask->SetEnabled(false);  // without the mask the hidden item is hit
    InputInjector::TouchBegin(0, hiddenCentre.x, hiddenCentre.y);
    InputInjector::TouchEnd(0, hiddenCentre.x, hiddenCentre.y);
    Frames(3);
    // The same touch missed before, so the item was within reach on the screen and only the mask
    // kept it from being hit.
    EXPECT_EQ(h->events.size(), 3u);
}

TEST_F(ControlsTest, DerivedScrollViewsReceiveTheDragHandlers) {
    ListView list = MakeList<RecordingScrollRect>(canvas->transform(), {300, 300}, {300, 900});
    // The cast is valid because MakeList was told to add exactly this type.
    auto* rec = static_cast<RecordingScrollRect*>(list.scroll);
    TouchDrag({360, 640}, {0, 40}, 2);
    // The first move passes the threshold and delivers both the begin and a drag, the second
    // another drag.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
}

TEST_F(ControlsTest, SliderValueAndDrag) {
    Image* bg = MakeGraphic<Image>("Slider", canvas->transform(), {200, 20});
    auto* slider = bg->gameObject()->AddComponent<Slider>();
    RectTransform* fillArea = MakeRect("Fill Area", bg->transform(), {0, 0});
    // The fill area covers the whole slider, so the fill's anchors can be read as fractions of the
    // slider's width.
    fillArea->SetAnchorMin({0, 0});
    fillArea->SetAnchorMax({1, 1});
    RectTransform* fill = MakeRect("Fill", fillArea, {0, 0});
    slider->SetFillRect(fill);
    // The maximum goes first so that the new minimum of 10 lies below it when it is set.
    slider->SetMaxValue(20);
    slider->SetMinValue(10);
    EXPECT_FLOAT_EQ(slider->value(), 10);  // clamped into the new range
    std::vector<float> values;
    // Added after the range is set, so the clamp to 10 is not in the list.
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(15);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    // The fill's right anchor follows the normalised value: (15 - 10) / (20 - 10) = 0.5.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.5f);
    slider->SetValue(99);  // clamped
    EXPECT_FLOAT_EQ(slider->value(), 20);
    slider->SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 12.5f);
    slider->SetWholeNumbers(true);
    // Switching to whole numbers rounds the current value at once, and the half in 12.5 goes up.
    EXPECT_FLOAT_EQ(slider->value(), 13);
    // Listeners get the value after clamping, 20 and not 99, and the rounding to 13 counts as a
    // change of its own.
    EXPECT_EQ(values, (std::vector<float>{15, 20, 12.5f, 13}));
    slider->SetValueWithoutNotify(11);
    EXPECT_EQ(values.size(), 4u);
    // A press at three quarters of the width sets the value there.
    slider->SetWholeNumbers(false);
    // The slider is 200 wide around x = 360, so it spans 260 to 460. A press at 410 is 150 / 200 =
    // 0.75 along, and the later move to 260 is the left end, value 10.
    InputInjector::TouchBegin(0, 360 + 50, 640);
    Frames(1);
    EXPECT_NEAR(slider->normalizedValue(), 0.75f, 1e-3f);
    InputInjector::TouchMove(0, 360 - 100, 640);
    Frames(1);
    EXPECT_NEAR(slider->value(), 10, 1e-3f);
    InputInjector::TouchEnd(0, 360 - 100, 640);
    Frames(1);
    // min equal to max: normalised 0, no division by zero.
    slider->SetMaxValue(10);
    EXPECT_EQ(slider->normalizedValue(), 0);
}

TEST_F(ControlsTest, TogglesAndGroups) {
    GameObject* groupGo = MakeRect("Group", canvas->transform(), {400, 100})->gameObject();
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        Image* img = MakeGraphic<Image>("T" + std::to_string(i), groupGo->transform(), {100, 100},
                                        {-120.0f + 120.0f * i, 0});
        auto* t = img->gameObject()->AddComponent<Toggle>();
        // Only the first toggle is on when they join, so the group starts with a single choice.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        toggles.push_back(t);
    }
    std::vector<std::string> changes;
    // The index is captured by copy because the loop variable is gone when a listener runs; the
    // list is captured by reference and outlives the clicks.
    for (int i = 0; i < 3; ++i)
        toggles[size_t(i)]->onValueChanged().AddListener(
            [&, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    // Clicking the second switches it on and the first off.
    InputInjector::TouchBegin(0, 360, 640);
    InputInjector::TouchEnd(0, 360, 640);
    Frames(3);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    // The toggle that goes off reports before the one that was clicked.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    // Clicking the one that is on does not switch it off without allowSwitchOff.
    InputInjector::TouchBegin(0, 360, 640);
    InputInjector::TouchEnd(0, 360, 640);
    Frames(3);
    EXPECT_TRUE(toggles[1]->isOn());
    group->allowSwitchOff = true;
    toggles[1]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    // A toggle outside a group flips freely; the check mark follows.
    Image* mark = MakeGraphic<Image>("Check", canvas->transform(), {10, 10});
    Image* img = MakeGraphic<Image>("Free", canvas->transform(), {50, 50}, {0, 300});
    auto* free = img->gameObject()->AddComponent<Toggle>();
    free->SetGraphic(mark);
    // Without a transition the mark's alpha changes at once, so it can be read below with no frame
    // in between.
    free->toggleTransition = Toggle::ToggleTransition::None;
    free->SetIsOn(false);
    EXPECT_FLOAT_EQ(mark->tint().a, 0);
    free->SetIsOn(true);
    EXPECT_FLOAT_EQ(mark->tint().a, 1);
}

TEST_F(ControlsTest, EventTriggerRunsItsEntries) {
    Image* img = MakeGraphic<Image>("Trigger", canvas->transform(), {100, 100});
    auto* trig = img->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> got;
    trig->GetOrAddEntry(EventTriggerType::PointerDown).callback.AddListener([&](BaseEventData&) {
        got.push_back("down");
    });
    trig->GetOrAddEntry(EventTriggerType::PointerClick).callback.AddListener([&](BaseEventData& e) {
        // Listeners receive the base type. The cast shows that a click still passes the full
        // pointer data; a "?" would fail the comparison below.
        got.push_back(dynamic_cast<PointerEventData*>(&e) ? "click" : "?");
    });
    // MouseDown carries only a button, so the pointer has to be moved into place first.
    InputInjector::MouseMove(360, 640);
    InputInjector::MouseDown(0);
    InputInjector::MouseUp(0);
    Frames(3);
    EXPECT_EQ(got, (std::vector<std::string>{"down", "click"}));
}
}  // namespace

namespace {
TEST_F(ControlsTest, ButtonsClickWithTouchAndMouse) {
    Image* img = MakeGraphic<Image>("Button", canvas->transform(), {200, 100});
    auto* button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    int id = button->onClick().AddListener([&] { ++clicks; });
    InputInjector::TouchBegin(0, 360, 640);
    InputInjector::TouchEnd(0, 360, 640);
    Frames(3);
    EXPECT_EQ(clicks, 1);
    InputInjector::MouseMove(370, 650);
    InputInjector::MouseDown(0);
    InputInjector::MouseUp(0);
    Frames(3);
    EXPECT_EQ(clicks, 2);
    // Pressing the button also made its object the event system's selection.
    EXPECT_EQ(es->currentSelectedGameObject(), img->gameObject());
    EXPECT_TRUE(button->onClick().RemoveListener(id));
    // Press works without a pointer, so an unchanged count shows that the listener is gone, not
    // that a tap missed.
    button->Press();
    EXPECT_EQ(clicks, 2);
}
}  // namespace

namespace {
TEST_F(ControlsTest, DegenerateSizesStayFinite) {
    // A scroll view and its content of zero size, a slider of zero width.
    Image* view = MakeGraphic<Image>("Scroll", canvas->transform(), {0, 0});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect("Content", view->transform(), {0, 0});
    scroll->SetContent(content);
    Image* full = MakeGraphic<Image>("Catch", canvas->transform(), {720, 1280});
    full->transform()->SetAsFirstSibling();  // behind: the drag reaches nothing that scrolls
    // The handlers are called directly with a hand-made event, since a view of zero size gives the
    // pointer no area to hit.
    PointerEventData e(es);
    e.position = Vector2(360, 640);
    scroll->OnBeginDrag(e);
    e.position = Vector2(400, 700);
    scroll->OnDrag(e);
    scroll->OnEndDrag(e);
    Frames(10);
    // Nothing is hidden, as content and view are both 0 high and wide, so a plain division by the
    // hidden size would give NaN or infinity.
    Vector2 n = scroll->normalizedPosition();
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
    EXPECT_TRUE(std::isfinite(content->anchoredPosition().x) && std::isfinite(content->anchoredPosition().y));
    // The opposite conversion, from fraction to content position, has to cope with the zero size
    // too.
    scroll->SetNormalizedPosition({0.5f, 0.5f});
    EXPECT_TRUE(std::isfinite(content->localPosition().x));
    Image* bg = MakeGraphic<Image>("Slider", canvas->transform(), {0, 20});
    auto* slider = bg->gameObject()->AddComponent<Slider>();
    slider->SetValue(0.3f);
    e.position = Vector2(360, 640);
    slider->OnPointerDown(e);
    slider->OnDrag(e);
    // With no width, a press has no position along the slider, so press and drag must leave the
    // value alone.
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    slider->SetValue(std::nanf(""));
    // Comparisons with NaN are false, so a simple clamp can let it through; the setter has to keep
    // the value finite.
    EXPECT_TRUE(std::isfinite(slider->value()));
}
}  // namespace
