// Nested scroll views through real pointer events (a vertical list inside a horizontal
// pager) and the event listener's callbacks, data values and scroll hand-over.
#include <gtest/gtest.h>

#include "engine_ui/UITestSupport.h"
#include "ui/CustomScrollRect.h"
#include "ui/EventTriggerListener.h"

namespace {

using namespace engine;
using namespace uitest;
using client::CustomScrollRect;
using client::EventTriggerListener;

struct View {
    CustomScrollRect* scroll;
    RectTransform* content;
};

// A scroll view of `viewSize` whose content is `contentSize`, anchored at its top left.
View MakeView(const std::string& name, Transform* parent, Vector2 viewSize, Vector2 contentSize,
              bool horizontal) {
    Image* view = MakeGraphic<Image>(name, parent, viewSize);
    RectTransform* content = MakeRect(name + "Content", view->transform(), contentSize);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    auto* scroll = view->gameObject()->AddComponent<CustomScrollRect>();
    scroll->horizontal = horizontal;
    scroll->vertical = !horizontal;
    scroll->inertia = false;
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->SetContent(content);
    return {scroll, content};
}

class ScrollViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeEventSystem();
        canvas = MakeCanvas();
        // Built inactive: the scroll views take their direction when they wake up.
        root = MakeRect("Root", canvas->transform(), {720, 1280});
        root->gameObject()->SetActive(false);
        pager = MakeView("Pager", root, {600, 600}, {1800, 600}, true);
        list = MakeView("List", pager.content, {300, 300}, {300, 900}, false);
        list.scroll->rectTransform()->SetAnchorMin({0, 1});
        list.scroll->rectTransform()->SetAnchorMax({0, 1});
        list.scroll->rectTransform()->SetAnchoredPosition({300, -300});  // the pager's centre
        root->gameObject()->SetActive(true);
        Frames(1);
    }
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
    View pager{}, list{};
};

TEST_F(ScrollViewTest, ADragOnTheListMovesTheViewOfItsDirection) {
    EXPECT_EQ(pager.scroll->m_Direction, CustomScrollRect::Direction::HORIZONTAL);
    EXPECT_EQ(list.scroll->m_Direction, CustomScrollRect::Direction::VERTICAL);
    EXPECT_EQ(list.scroll->m_ParentScrollRect.get(), pager.scroll);
    EXPECT_EQ(pager.scroll->m_ParentScrollRect.get(), nullptr);

    struct Case {
        const char* name;
        Vector2 step;
        bool pagerMoves, listMoves;
    };
    const std::vector<Case> cases = {
        {"mostly sideways, to the left", {-30, 8}, true, false},
        {"mostly upwards", {6, 30}, false, true},
        {"exactly diagonal counts as vertical", {20, 20}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pager.content->SetAnchoredPosition({0, 0});
        list.content->SetAnchoredPosition({0, 0});
        Frames(1);
        TouchDrag({360, 640}, c.step, 5);  // starts on the list, in the middle of the screen
        Vector2 pagerPos = pager.content->anchoredPosition(), listPos = list.content->anchoredPosition();
        EXPECT_EQ(std::abs(pagerPos.x) > 1, c.pagerMoves) << pagerPos.x;
        EXPECT_EQ(std::abs(listPos.y) > 1, c.listMoves) << listPos.y;
        EXPECT_NEAR(pagerPos.y, 0, 1e-3f);  // neither view moves across its own direction
        EXPECT_NEAR(listPos.x, 0, 1e-3f);
        if (c.pagerMoves) {
            EXPECT_NEAR(pagerPos.x, 4 * c.step.x, 0.5f);  // the last four moves
        }
    }
}

TEST_F(ScrollViewTest, WithoutAnEnclosingViewItScrollsAsAPlainScrollView) {
    // A sideways drag on the pager itself (outside the list) moves it; no parent to hand to.
    TouchDrag({100, 640}, {-30, 4}, 5);
    EXPECT_NEAR(pager.content->anchoredPosition().x, -120, 0.5f);
    // And a vertical drag on it is its own too: it cannot move vertically.
    pager.content->SetAnchoredPosition({0, 0});
    TouchDrag({100, 640}, {2, 30}, 5);
    EXPECT_NEAR(pager.content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(ScrollViewTest, ThePositionCallbackAndTheResetToTheTop) {
    std::vector<std::string> calls;
    list.scroll->SetScrollChangedAction([&](std::string s) { calls.push_back(s); });
    list.scroll->movementType = ScrollRect::MovementType::Clamped;
    list.scroll->SetVerticalNormalizedPosition(0.25f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "");  // the position is not passed on
    calls.clear();
    list.scroll->ResetScrollVerValue(list.content);
    EXPECT_TRUE(calls.empty());  // a frame later
    EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    Frames(2);
    EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 1, 1e-4f);
    EXPECT_GE(calls.size(), 2u);  // 0, then 1
    // The horizontal reset does nothing on a view that does not scroll sideways.
    calls.clear();
    list.scroll->ResetScrollHorValue(list.content);
    Frames(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScrollViewTest, ListenerCallbacksGetTheDataOfTheirKind) {
    GameObject* item = MakeGraphic<Image>("Item", list.content, {200, 80}, {0, 300})->gameObject();
    struct Seen {
        std::string kind;
        std::any data;
    };
    std::vector<Seen> seen;
    auto record = [&](const char* kind) {
        return [&seen, kind](GameObject* go, const std::any& d, BaseEventData&) {
            EXPECT_EQ(go->name(), "Item");
            seen.push_back({kind, d});
        };
    };
    EXPECT_EQ(EventTriggerListener::SetDatas(item, EventTriggerListener::TYPE_CLICK_DATA, 1), nullptr);
    EXPECT_EQ(item->GetComponent<EventTriggerListener>(), nullptr);  // SetDatas never adds one
    EventTriggerListener* l = EventTriggerListener::Get(item, std::string("default"));
    EXPECT_EQ(EventTriggerListener::Get(item), l);
    EXPECT_EQ(std::any_cast<std::string>(l->_datas), "default");  // none keeps the default
    l->onClick = record("click");
    l->onDown = record("down");
    l->onSubmit = record("submit");
    EventTriggerListener::SetDatas(item, EventTriggerListener::TYPE_CLICK_DATA, std::any{});  // a stored none
    EventTriggerListener::SetDatas(item, EventTriggerListener::TYPE_SUBMIT_DATA, 13);

    PointerEventData e;
    l->OnPointerClick(e);
    l->OnPointerDown(e);
    BaseEventData b;
    l->OnSubmit(b);
    l->OnPointerUp(e);  // no callback: nothing
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, "click");
    EXPECT_FALSE(seen[0].data.has_value());
    EXPECT_EQ(std::any_cast<std::string>(seen[1].data), "default");
    EXPECT_EQ(std::any_cast<int>(seen[2].data), 13);

    // A real tap on the item: down and click through the event system.
    seen.clear();
    Vector3 c[4];
    item->GetComponent<RectTransform>()->GetWorldCorners(c);
    Vector2 centre = (Vector2(c[0]) + Vector2(c[2])) * 0.5f;
    InputInjector::TouchBegin(0, centre.x, centre.y);
    InputInjector::TouchEnd(0, centre.x, centre.y);
    Frames(3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "down");
    EXPECT_EQ(seen[1].kind, "click");
}

TEST_F(ScrollViewTest, DragsOnAListenerItemReachItsScrollViews) {
    // Under the screen's centre.
    GameObject* item = MakeGraphic<Image>("Item", list.content, {200, 80}, {0, 300})->gameObject();
    EventTriggerListener* l = EventTriggerListener::SetScroll(item, list.scroll);
    EXPECT_EQ(EventTriggerListener::SetScroll(item, nullptr), l);
    ASSERT_EQ(l->_scrolls.size(), 1u);  // none keeps the list
    int clicks = 0;
    l->onClick = [&](GameObject*, const std::any&, BaseEventData&) { ++clicks; };
    Frames(1);
    // The item catches the drag (it is a drag handler now) and hands it to the list, even
    // with no begin-drag callback of its own.
    TouchDrag({360, 640}, {4, 30}, 5);
    EXPECT_NEAR(list.content->anchoredPosition().y, 120, 0.5f);
    EXPECT_EQ(clicks, 0);
    // The same view twice receives each event twice; cleared, the item no longer scrolls.
    list.content->SetAnchoredPosition({0, 0});
    EventTriggerListener::AddScroll(item, list.scroll);
    EXPECT_EQ(l->_scrolls.size(), 2u);
    EventTriggerListener::ClearScroll(item);
    EXPECT_TRUE(l->_scrolls.empty());
    Frames(1);
    TouchDrag({360, 640}, {4, 30}, 5);
    EXPECT_NEAR(list.content->anchoredPosition().y, 0, 1e-3f);
}

}  // namespace
