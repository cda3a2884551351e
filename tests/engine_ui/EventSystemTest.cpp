/*
 * Checks which UI element receives a pointer and which events it gets, in what order. Injected
 * input becomes pointer events when frames run: the front element under the pointer is found,
 * filters and canvas groups may take it out, and the event climbs from there to the first object
 * that handles it. Recorder components log the event names, which the tests compare as lists. The
 * fixture's Tap and Drag do the same gesture by mouse or touch. The last tests cover handlers that
 * throw or destroy objects, and canvases that vanish.
 */
#include "UITestSupport.h"

#include "engine/input/UIQuery.h"
#include "engine/render/Camera.h"

using namespace engine;
using namespace uitest;

namespace {

// Lets ray casts through inside a target rectangle, like the guide mask's hole.
class HoleFilter : public MonoBehaviour, public ICanvasRaycastFilter {
public:
    RectTransform* hole = nullptr;
    bool IsRaycastLocationValid(Vector2 sp, Camera* cam) override {
        // False means that the graphic is not hit at this point and the search goes on behind it.
        // With no hole set, each point counts as a hit.
        return !(hole && RectTransformUtility::RectangleContainsScreenPoint(hole, sp, cam));
    }
};

class EventSystemTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        es = MakeEventSystem();
        canvas = MakeCanvas();
    }
    // The Image gives the pointer something to hit and the Recorder logs the events. Without a
    // parent the target goes on the fixture's canvas.
    Recorder* MakeTarget(const std::string& name, Vector2 size, Vector2 pos, Transform* parent = nullptr) {
        Image* img = MakeGraphic<Image>(name, parent ? parent : canvas->transform(), size, pos);
        return img->gameObject()->AddComponent<Recorder>();
    }
    // Screen point of a canvas position (overlay canvas at scale 1: centre is (360, 640)).
    static Vector2 Screen(Vector2 canvasPos) { return canvasPos + Vector2(360, 640); }
    // Press and release are both injected before a frame runs, so neither may be lost when they
    // arrive together; the three frames leave time to deliver them. The mouse has to be moved
    // first, as its button calls carry no position.
    void Tap(bool touch, Vector2 p) {
        if (touch) {
            InputInjector::TouchBegin(0, p.x, p.y);
            InputInjector::TouchEnd(0, p.x, p.y);
            Frames(3);
        } else {
            InputInjector::MouseMove(p.x, p.y);
            InputInjector::MouseDown(0);
            InputInjector::MouseUp(0);
            Frames(3);
        }
    }
    // Moves in equal steps with a frame after each, so that each step arrives as its own move: 0
    // to 90 in 3 steps gives 30, 60 and 90. The last step already reaches the end point, so the
    // release adds no motion. At least one step is needed to move at all.
    void Drag(bool touch, Vector2 from, Vector2 to, int steps) {
        if (touch) {
            InputInjector::TouchBegin(3, from.x, from.y);
            Frames(1);
            for (int i = 1; i <= steps; ++i) {
                Vector2 p = from + (to - from) * (float(i) / float(steps));
                InputInjector::TouchMove(3, p.x, p.y);
                Frames(1);
            }
            InputInjector::TouchEnd(3, to.x, to.y);
            Frames(2);
        } else {
            InputInjector::MouseMove(from.x, from.y);
            Frames(1);
            InputInjector::MouseDown(0);
            Frames(1);
            for (int i = 1; i <= steps; ++i) {
                Vector2 p = from + (to - from) * (float(i) / float(steps));
                InputInjector::MouseMove(p.x, p.y);
                Frames(1);
            }
            InputInjector::MouseUp(0);
            Frames(2);
        }
    }
    EventSystem* es = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(EventSystemTest, TapSendsDownUpClickWithMouseAndTouch) {
    for (bool touch : {false, true}) {
        Recorder* r = MakeTarget("Button", {200, 100}, {0, 0});
        Tap(touch, Screen({10, 10}));
        EXPECT_EQ(r->events, (std::vector<std::string>{"down", "up", "click"}))
            << (touch ? "touch" : "mouse");
        r->events.clear();
        // A tap outside hits nothing.
        Tap(touch, Screen({300, 300}));
        EXPECT_TRUE(r->events.empty());
        // Removed at once, so the next round's target does not share its place with this one.
        DestroyImmediate(r->gameObject());
    }
}

TEST_F(EventSystemTest, DragSendsDownBeginDragDragEndDragUpWithMouseAndTouch) {
    for (bool touch : {false, true}) {
        Recorder* r = MakeTarget("Handle", {300, 300}, {0, 0});
        Drag(touch, Screen({0, 0}), Screen({0, 90}), 3);
        std::vector<std::string> ev;
        // Selection events are left out, as only the order of the pointer events is under test.
        for (auto& e : r->events)
            if (e != "select" && e != "deselect") ev.push_back(e);
        // The drag ends before the release is reported, and no click follows although the pointer
        // is still over the target.
        EXPECT_EQ(ev,
                  (std::vector<std::string>{"down", "begindrag", "drag", "drag", "drag", "enddrag", "up"}))
            << (touch ? "touch" : "mouse");
        // The delta belongs to the last move alone, 90 / 3 = 30, not to the whole drag.
        EXPECT_TRUE(Near(r->lastDelta, {0, 30}));
        DestroyImmediate(r->gameObject());
    }
}

TEST_F(EventSystemTest, SmallMovesStayATap) {
    Recorder* r = MakeTarget("Button", {200, 100}, {0, 0});
    // The distance from the press is about 8.5 (the root of 36 + 36), so the release still counts
    // as a click.
    Drag(true, Screen({0, 0}), Screen({6, 6}), 2);  // under the 10-pixel threshold
    EXPECT_EQ(r->events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(EventSystemTest, FrontElementWinsAndFiltersLetTouchesThrough) {
    std::vector<std::string> order;
    Recorder* below = MakeTarget("Below", {100, 100}, {0, 0});
    // A full-screen mask drawn after (in front of) the element.
    Recorder* mask = MakeTarget("Mask", {720, 1280}, {0, 0});
    below->shared = mask->shared = &order;
    Tap(true, Screen({0, 0}));
    EXPECT_EQ(mask->events.size(), 3u);
    EXPECT_TRUE(below->events.empty());
    // The mask's filter opens a hole over the element: the touch reaches it.
    auto* filter = mask->gameObject()->AddComponent<HoleFilter>();
    // The hole is the element's own rectangle, 100 by 100 at the centre, which is why the tap at x
    // = 200 further down falls outside it.
    filter->hole = below->GetComponent<RectTransform>();
    mask->events.clear();
    Tap(true, Screen({0, 0}));
    EXPECT_EQ(below->events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(mask->events.empty());
    // Outside the hole the mask swallows the touch.
    Tap(true, Screen({200, 0}));
    EXPECT_FALSE(mask->events.empty());
    // A disabled filter no longer filters.
    mask->events.clear();
    filter->SetEnabled(false);
    Tap(true, Screen({0, 0}));
    EXPECT_FALSE(mask->events.empty());
}

TEST_F(EventSystemTest, CanvasGroupsBlockRaycastsAndControlInteraction) {
    GameObject* panel = MakeRect("Panel", canvas->transform(), {720, 1280})->gameObject();
    auto* outer = panel->AddComponent<CanvasGroup>();
    GameObject* inner = MakeRect("Inner", panel->transform(), {400, 400})->gameObject();
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    Image* img = MakeGraphic<Image>("Img", inner->transform(), {100, 100});
    auto* button = img->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    // Alpha multiplies through nested groups; interactable is inherited.
    outer->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    // The image's own alpha is 1, so the two groups alone give 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(img->renderColor().a, 0.25f);
    EXPECT_TRUE(button->IsInteractable());
    Tap(false, Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    outer->SetInteractable(false);
    // The inner group itself still allows interaction; the outer one alone is enough to switch the
    // button off.
    EXPECT_FALSE(button->IsInteractable());
    Tap(false, Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // A group that ignores its parents cuts the chain.
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    // The outer group's alpha drops out together with its block on interaction, which leaves the
    // inner 0.5.
    EXPECT_FLOAT_EQ(img->renderColor().a, 0.5f);
    Tap(false, Screen({0, 0}));
    EXPECT_EQ(clicks, 2);
    // Not blocking ray casts lets the pointer through to nothing.
    innerGroup->SetBlocksRaycasts(false);
    EXPECT_FALSE(es->IsPointerOverUI(Screen({0, 0})));
    innerGroup->SetBlocksRaycasts(true);
    EXPECT_TRUE(es->IsPointerOverUI(Screen({0, 0})));
    // Removed listeners are not called.
    button->onClick().RemoveAllListeners();
    Tap(false, Screen({0, 0}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PointerOverUIQueries) {
    MakeTarget("Panel", {200, 200}, {0, 0});
    InputInjector::MouseMove(360, 640);
    Frames(1);
    // The id -1 stands for the mouse; touches are asked for by their finger id.
    EXPECT_TRUE(es->IsPointerOverGameObject(-1));
    // This query takes a position, so it needs no pointer to be there.
    EXPECT_TRUE(UIQuery::IsPointerOverUI({360, 640}));
    EXPECT_FALSE(UIQuery::IsPointerOverUI({10, 10}));
    InputInjector::MouseMove(10, 10);
    Frames(1);
    EXPECT_FALSE(es->IsPointerOverGameObject(-1));
    // A touch is over UI while it lasts.
    InputInjector::TouchBegin(7, 360, 640);
    Frames(1);
    EXPECT_TRUE(es->IsPointerOverGameObject(7));
    EXPECT_TRUE(UIQuery::HasSelection() == false);
    InputInjector::TouchEnd(7, 360, 640);
    Frames(2);
    // The touch ended over the panel, so the answer is false because the touch is gone, not
    // because of where it was.
    EXPECT_FALSE(es->IsPointerOverGameObject(7));
    // Non-targets and hidden elements are not hit.
    Image* img = MakeGraphic<Image>("NoTarget", canvas->transform(), {50, 50}, {-300, -500});
    img->SetRaycastTarget(false);
    // The image's centre, (-300, -500) from the middle of the screen, is pixel (60, 140).
    EXPECT_FALSE(es->IsPointerOverUI({60, 140}));
}

TEST_F(EventSystemTest, EventsBubbleUpToTheFirstHandlerAndExecuteRunsAllHandlers) {
    Recorder* parent = MakeTarget("Parent", {400, 400}, {0, 0});
    Image* child = MakeGraphic<Image>("Child", parent->transform(), {100, 100});
    (void)child;
    Tap(false, Screen({0, 0}));  // the child has no handler: the parent gets the press
    EXPECT_EQ(parent->events, (std::vector<std::string>{"down", "up", "click"}));
    auto* second = parent->gameObject()->AddComponent<Recorder>();
    PointerEventData data(es);
    EXPECT_TRUE(ExecuteEvents::Execute(parent->gameObject(), data, ExecuteEvents::pointerClickHandler));
    // The second recorder was added after the tap, so its one event comes from this call. Execute
    // reached both components on the object.
    EXPECT_EQ(second->events, (std::vector<std::string>{"click"}));
    EXPECT_EQ(parent->events.back(), "click");
    // ExecuteHierarchy climbs from the child and returns the object that handled the event.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(child->gameObject(), data, ExecuteEvents::scrollHandler),
              parent->gameObject());
    // Execute looks only at the object it is given, so the parent's handler does not count here.
    EXPECT_FALSE(ExecuteEvents::Execute(child->gameObject(), data, ExecuteEvents::pointerClickHandler));
}

TEST_F(EventSystemTest, SelectionSubmitAndUpdateSelected) {
    Recorder* r = MakeTarget("Field", {100, 100}, {0, 0});
    r->recordUpdateSelected = true;
    es->SetSelectedGameObject(r->gameObject());
    Frames(1);
    InputInjector::KeyDown(KeyCode::Return);
    Frames(1);
    InputInjector::KeyUp(KeyCode::Return);
    Frames(1);
    // Selecting reports at once, then each of the three frames adds an update. In the second frame
    // the Return key adds the submit after that frame's update; the key's release adds nothing.
    std::vector<std::string> want{"select", "updateselected", "updateselected", "submit", "updateselected"};
    EXPECT_EQ(r->events, want);
    es->SetSelectedGameObject(nullptr);
    // Clearing the selection reports at once, with no frame in between.
    EXPECT_EQ(r->events.back(), "deselect");
}

TEST_F(EventSystemTest, CameraCanvasEventsCarryThePressCamera) {
    GameObject* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(6.4f);
    camGo->transform()->SetPosition({0, 0, -10});
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    // The camera is at z = -10, so this puts the canvas at z = 0. A size of 6.4 shows 12.8 units
    // over the 1280 pixels.
    canvas->SetPlaneDistance(10);
    Recorder* r = MakeTarget("Target", {100, 100}, {200, 0});
    Tap(true, Screen({150, 0}));
    EXPECT_TRUE(r->events.empty());
    // The target's centre is at (200, 0) and its half size is 50, so 20 right and 30 up is inside.
    Tap(true, Screen({220, 30}));
    EXPECT_EQ(r->events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(r->lastPressCamera, cam);
    // The overlay canvas is in front of the camera canvas.
    Canvas* overlay = MakeCanvas("Overlay");
    Recorder* top = MakeTarget("Top", {720, 1280}, {0, 0}, overlay->transform());
    r->events.clear();
    Tap(true, Screen({220, 30}));
    // The same tap reached the target a moment ago; the full-screen element on the overlay now
    // takes it.
    EXPECT_TRUE(r->events.empty());
    EXPECT_FALSE(top->events.empty());
}
}  // namespace

namespace {
// Destroys its own object when clicked, and throws on the pointer-down.
class SelfDestroyer : public MonoBehaviour, public IPointerClickHandler, public IPointerDownHandler {
public:
    // Chooses between destroying the object while its handler is still running and leaving it to
    // the deferred Destroy.
    bool immediate = false;
    // The throw comes before the click of the same tap, so the object is only destroyed if the
    // event system carries on after a failed handler.
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("handler failed"); }
    void OnPointerClick(PointerEventData&) override {
        if (immediate)
            DestroyImmediate(gameObject());
        else
            Destroy(gameObject());
    }
};

TEST_F(EventSystemTest, HandlersThatDestroyOrThrowLeaveASafeState) {
    for (bool immediate : {false, true}) {
        Image* img = MakeGraphic<Image>("Dies", canvas->transform(), {100, 100});
        auto* d = img->gameObject()->AddComponent<SelfDestroyer>();
        d->immediate = immediate;
        img->gameObject()->AddComponent<Recorder>();  // a second handler after the one that destroys
        // The Ref reads as null once the object is destroyed, where a plain pointer would dangle.
        Ref<GameObject> ref(img->gameObject());
        // Cleared in each round, so that the message found below cannot be left over from the
        // round before.
        log.Clear();
        Tap(true, Screen({0, 0}));
        // The frames inside Tap have also carried out the deferred Destroy by now.
        EXPECT_FALSE(ref.get());
        EXPECT_TRUE(log.Contains("handler failed"));  // logged, the frame went on
        Tap(false, Screen({0, 0}));                   // nothing left there
        EXPECT_FALSE(es->IsPointerOverUI(Screen({0, 0})));
    }
    // A canvas destroyed under its graphics, then a new one: no stale registrations.
    Image* a = MakeGraphic<Image>("A", canvas->transform(), {100, 100});
    (void)a;
    // The fixture's canvas pointer is dead from here on. MakeTarget without a parent would use it,
    // so later elements need a parent under the new canvas.
    DestroyImmediate(canvas->gameObject());
    EXPECT_FALSE(es->IsPointerOverUI(Screen({0, 0})));
    Canvas* again = MakeCanvas("Again");
    MakeGraphic<Image>("B", again->transform(), {100, 100});
    EXPECT_TRUE(es->IsPointerOverUI(Screen({0, 0})));
    // Removing only the canvas component moves its graphics to the canvas above.
    Canvas* inner = MakeRect("Inner", again->transform(), {720, 1280})->gameObject()->AddComponent<Canvas>();
    Image* c = MakeGraphic<Image>("C", inner->transform(), {50, 50}, {200, 200});
    EXPECT_EQ(c->canvas(), inner);
    // Only the component goes; its object and the image under it stay, so the image has to find
    // the next canvas above.
    DestroyImmediate(inner);
    EXPECT_EQ(c->canvas(), again);
    // B covers only 100 by 100 at the centre, so a hit at (200, 200) has to come from C, now
    // registered with the outer canvas.
    EXPECT_TRUE(es->IsPointerOverUI(Screen({200, 200})));
}
}  // namespace
