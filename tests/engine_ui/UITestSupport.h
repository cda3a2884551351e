// Helpers for the UI tests: a screen-space canvas with a ray caster, an event system,
// UI objects with rectangles, and a component that records the events it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEvents.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace uitest {

using namespace engine;

// The caller gets the RectTransform rather than the object; MakeGraphic goes back through
// gameObject() to add more to the same object.
inline RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 size,
                               Vector2 anchoredPos = {0, 0}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPos);
    return rt;
}

// An overlay canvas (screen pixels are canvas units at scale 1) with a ray caster.
inline Canvas* MakeCanvas(const std::string& name = "Canvas") {
    GameObject* go = GameObject::Create(name);
    auto* c = go->AddComponent<Canvas>();
    go->AddComponent<GraphicRaycaster>();
    return c;
}

inline EventSystem* MakeEventSystem() {
    GameObject* go = GameObject::Create("EventSystem");
    auto* es = go->AddComponent<EventSystem>();
    go->AddComponent<StandaloneInputModule>();
    return es;
}

// MakeRect runs first, so G is added to an object whose RectTransform already has its size and
// position. With G = Text and size {200, 50} this gives a 200 by 50 label at anchored position {0,
// 0}.
template <class G = Image>
G* MakeGraphic(const std::string& name, Transform* parent, Vector2 size, Vector2 anchoredPos = {0, 0}) {
    RectTransform* rt = MakeRect(name, parent, size, anchoredPos);
    return rt->gameObject()->AddComponent<G>();
}

// Records every event kind it receives, as words ("down", "up", "click", ...).
class Recorder : public MonoBehaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IUpdateSelectedHandler,
                 public ISubmitHandler {
public:
    // Kept in order of arrival and not cleared here, so a test that checks a second gesture on its
    // own has to clear it first.
    std::vector<std::string> events;
    // Several recorders can point at one list, which then shows the order of events across
    // objects. The recorder does not own the list, so it must outlive the last event.
    std::vector<std::string>* shared = nullptr;  // also written here, prefixed with the object name
    // While this is off the handlers still take the events but write nothing, so enter and exit do
    // not disturb a comparison of the whole list.
    bool recordEnterExit = false;
    bool recordUpdateSelected = false;
    // Set by begindrag and drag but not by enddrag, so after a gesture it still holds the delta of
    // the last move.
    Vector2 lastDelta{0, 0};
    Camera* lastPressCamera = nullptr;

    void Add(const std::string& e) {
        events.push_back(e);
        if (shared) shared->push_back(gameObject()->name() + ":" + e);
    }
    void OnPointerDown(PointerEventData& e) override {
        lastPressCamera = e.pressEventCamera();
        Add("down");
    }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerEnter(PointerEventData&) override {
        if (recordEnterExit) Add("enter");
    }
    void OnPointerExit(PointerEventData&) override {
        if (recordEnterExit) Add("exit");
    }
    void OnBeginDrag(PointerEventData& e) override {
        lastDelta = e.delta;
        Add("begindrag");
    }
    void OnDrag(PointerEventData& e) override {
        lastDelta = e.delta;
        Add("drag");
    }
    void OnEndDrag(PointerEventData&) override { Add("enddrag"); }
    void OnScroll(PointerEventData&) override { Add("scroll"); }
    void OnSelect(BaseEventData&) override { Add("select"); }
    void OnDeselect(BaseEventData&) override { Add("deselect"); }
    void OnUpdateSelected(BaseEventData&) override {
        if (recordUpdateSelected) Add("updateselected");
    }
    void OnSubmit(BaseEventData&) override { Add("submit"); }
};

class UITest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        Screen::SetResolution(720, 1280);
        Application::SetPointerFamily(PointerFamily::Mouse);
    }
    void TearDown() override {
        Screen::SetResolution(720, 1280);
        testsupport::EngineTest::TearDown();
    }
    // A drag of one finger: down at `from`, `steps` moves of `step` a frame, up.
    void TouchDrag(Vector2 from, Vector2 step, int steps, int finger = 1) {
        // Each injection is followed by a frame of its own, so down, moves and up are not merged
        // into one. From {100, 200} with step {10, 0} and 3 steps the finger moves to x = 110, 120
        // and 130 and is lifted at 130, over 5 frames. With 0 steps it is a tap in place, over 2
        // frames.
        InputInjector::TouchBegin(finger, from.x, from.y);
        Frames(1);
        Vector2 p = from;
        for (int i = 0; i < steps; ++i) {
            p += step;
            InputInjector::TouchMove(finger, p.x, p.y);
            Frames(1);
        }
        InputInjector::TouchEnd(finger, p.x, p.y);
        Frames(1);
    }
};

// Compares the length of the difference, not each axis: 0.0008 off on all three axes is a distance
// of about 0.0014 and fails the default 0.001. A distance equal to eps fails too.
inline bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
    return glm::length(a - b) < eps;
}
inline bool Near(Vector2 a, Vector2 b, float eps = 1e-3f) {
    return glm::length(a - b) < eps;
}

}  // namespace uitest
