/*
 * Turns polled mouse, touch and key state into UI events. Each pointer has an event data record,
 * kept between frames by id, which is refreshed with the position and a raycast; ProcessPress,
 * ProcessMove and ProcessDrag then compare it with what it remembers and send press, hover and
 * drag events. StandaloneInputModule::Process drives this and also serves the selected object.
 * Handlers can destroy objects or move them in the hierarchy, so targets needed after a handler
 * call are held as Ref and read again.
 */
#include "engine/ui/InputModule.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Raycasters.h"

namespace engine {

// These two names are the known ones; any other reads as not pressed.
bool BaseInput::GetButtonDown(std::string_view name) const {
    if (name == "Submit") return Input::GetKeyDown(KeyCode::Return);
    if (name == "Cancel") return Input::GetKeyDown(KeyCode::Escape);
    return false;
}

// BaseInputModule ----------------------------------------------------------------------

BaseInputModule::~BaseInputModule() = default;

// Looked up at each call and possibly null, so callers test it.
EventSystem* BaseInputModule::eventSystem() const {
    return GetComponent<EventSystem>();
}

void BaseInputModule::Awake() {
    Input::EnsureHooked();
}
void BaseInputModule::OnEnable() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}
void BaseInputModule::OnDisable() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

// The nearest shared ancestor, counting the objects themselves: if b lies under a, the result is
// a. Objects in separate trees give null.
GameObject* BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t1 = a->transform(); t1; t1 = t1->parent())
        for (Transform* t2 = b->transform(); t2; t2 = t2->parent())
            if (t1 == t2) return t1->gameObject();
    return nullptr;
}

// Relies on the results being in order of priority. With no usable hit it returns an empty result,
// which stands for a pointer over nothing.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const RaycastResult& r : results)
        if (r.gameObject()) return r;
    return {};
}

// Moves the hover from data.pointerEnter() to newEnter. Exits go from the old object upwards and
// enters from the new one upwards, both stopping short of the common root. Moving from Panel/A to
// Panel/B sends exit to A and enter to B, while Panel, still hovered, gets neither.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    if (!newEnter || !data.pointerEnter()) {
        std::vector<Ref<GameObject>> hovered;
        // The list is emptied before any handler runs, so a handler that changes data.hovered does
        // not disturb this loop. With no current target but a new one, leftovers are exited here
        // before the new chain is entered.
        hovered.swap(data.hovered);
        for (auto& h : hovered) ExecuteEvents::Execute(h.get(), data, ExecuteEvents::pointerExitHandler);
        if (!newEnter) {
            data.SetPointerEnter(nullptr);
            return;
        }
    }
    // Makes the call cheap to repeat each frame: an unchanged target sends nothing.
    if (data.pointerEnter() == newEnter) return;
    // The exit handlers below may destroy the new target or the common root.
    Ref<GameObject> target(newEnter);
    GameObject* commonRoot = FindCommonRoot(data.pointerEnter(), newEnter);
    Ref<GameObject> common(commonRoot);
    if (GameObject* old = data.pointerEnter()) {
        // The chain is collected before the first event, because a handler may reparent objects
        // and change the path upwards.
        std::vector<Ref<GameObject>> chain;
        for (Transform* t = old->transform(); t; t = t->parent()) {
            if (commonRoot && t->gameObject() == commonRoot) break;
            chain.emplace_back(t->gameObject());
        }
        for (auto& g : chain) {
            ExecuteEvents::Execute(g.get(), data, ExecuteEvents::pointerExitHandler);
            std::erase_if(data.hovered, [&](const Ref<GameObject>& h) { return h == g; });
        }
    }
    data.SetPointerEnter(target.get());
    if (GameObject* ne = target.get()) {
        std::vector<Ref<GameObject>> chain;
        // Without a common root the climb goes to the top of the tree.
        for (Transform* t = ne->transform(); t && t->gameObject() != common.get(); t = t->parent())
            chain.emplace_back(t->gameObject());
        for (auto& g : chain) {
            ExecuteEvents::Execute(g.get(), data, ExecuteEvents::pointerEnterHandler);
            data.hovered.push_back(g);
        }
    }
}

// PointerInputModule --------------------------------------------------------------------

bool PointerInputModule::GetPointerData(int id, PointerEventData*& data, bool create) {
    // The return value is true only when a record was created, which tells callers that this is
    // the pointer's first frame. An unknown id with create off gives a null data.
    auto it = m_PointerData.find(id);
    if (it != m_PointerData.end()) {
        data = it->second.get();
        return false;
    }
    if (!create) {
        data = nullptr;
        return false;
    }
    // The map owns the record through a unique_ptr, so adding other pointers does not move it;
    // GetMousePointerEventData relies on this for its left pointer. RemovePointerData and
    // ClearSelection end its life.
    auto p = std::make_unique<PointerEventData>(eventSystem());
    p->pointerId = id;
    data = p.get();
    m_PointerData[id] = std::move(p);
    return true;
}

void PointerInputModule::RemovePointerData(int id) {
    m_PointerData.erase(id);
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const {
    auto it = m_PointerData.find(id);
    return it == m_PointerData.end() ? nullptr : it->second.get();
}

// Answers from the last processed hover, without a new raycast.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    PointerEventData* d = GetLastPointerEventData(pointerId);
    return d && d->pointerEnter();
}

PointerEventData* PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                               bool& released) {
    PointerEventData* data = nullptr;
    bool created = GetPointerData(touch.fingerId, data, true);
    data->Reset();
    // A touch first seen when it has already ended sets both pressed and released, so a very short
    // tap still gets its press.
    pressed = created || touch.phase == TouchPhase::Began;
    released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
    if (created) data->position = touch.position;
    // Taken before the position is overwritten: from (100, 50) to (104, 50) gives (4, 0).
    data->delta = pressed ? Vector2(0, 0) : touch.position - data->position;
    data->position = touch.position;
    data->button = PointerEventData::InputButton::Left;
    // A cancelled touch counts as over nothing, so its release works on an empty raycast result.
    if (touch.phase == TouchPhase::Canceled) {
        data->pointerCurrentRaycast = RaycastResult{};
    } else if (EventSystem* es = eventSystem()) {
        es->RaycastAll(*data, m_RaycastResultCache);
        data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
        m_RaycastResultCache.clear();
    }
    return data;
}

// The three buttons share one mouse: position, scroll and raycast are worked out once on the left
// record and copied to the other two.
void PointerInputModule::GetMousePointerEventData(ButtonState (&buttons)[3]) {
    BaseInput* in = input();
    PointerEventData* left = nullptr;
    bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    Vector2 pos = in->mousePosition();
    // Makes the first delta zero instead of a jump from the record's initial position.
    if (created) left->position = pos;
    left->delta = pos - left->position;
    left->position = pos;
    left->scrollDelta = in->mouseScrollDelta();
    left->button = PointerEventData::InputButton::Left;
    if (EventSystem* es = eventSystem()) {
        es->RaycastAll(*left, m_RaycastResultCache);
        left->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
        m_RaycastResultCache.clear();
    }
    const int ids[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
    for (int b = 0; b < 3; ++b) {
        PointerEventData* d = left;
        if (b > 0) {
            GetPointerData(ids[b], d, true);
            d->Reset();
            d->position = left->position;
            d->delta = left->delta;
            d->scrollDelta = left->scrollDelta;
            d->pointerCurrentRaycast = left->pointerCurrentRaycast;
            d->SetPointerEnter(left->pointerEnter());
            // The cast needs the enum numbered in the order of ids: left 0, right 1, middle 2.
            d->button = PointerEventData::InputButton(b);
        }
        bool down = in->GetMouseButtonDown(b), up = in->GetMouseButtonUp(b);
        using S = PointerEventData::FramePressState;
        // Both edges can fall within one frame; that case has its own state so that neither is
        // lost.
        buttons[b].state = down && up ? S::PressedAndReleased
                           : down     ? S::Pressed
                           : up       ? S::Released
                                      : S::NotChanged;
        buttons[b].data = d;
    }
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject());
}

// Begins a drag once the pointer is far enough from where it was pressed, then sends a drag event
// for each frame with movement, the first in the same frame as the begin event.
void PointerInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag()) return;
    EventSystem* es = eventSystem();
    float threshold = es ? float(es->pixelDragThreshold) : 10.0f;
    if (!data.dragging) {
        Vector2 d = data.pressPosition - data.position;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 and
        // starts the drag, (5, 8) gives 89 and does not. ProcessPress sets useDragThreshold before
        // sending initializePotentialDrag, so a handler can turn it off there.
        if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
            ExecuteEvents::Execute(data.pointerDrag(), data, ExecuteEvents::beginDragHandler);
            data.dragging = true;
            data.eligibleForClick = false;  // a drag is not a tap
        }
    }
    if (data.dragging) {
        // The drag takes the press away from a pressed object that does not drag.
        if (data.pointerPress() && data.pointerPress() != data.pointerDrag()) {
            ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
            data.eligibleForClick = false;
            // Leaves the later release no pressed object, which has already had its pointer up.
            data.SetPointerPress(nullptr);
            data.SetRawPointerPress(nullptr);
        }
        ExecuteEvents::Execute(data.pointerDrag(), data, ExecuteEvents::dragHandler);
    }
}

void PointerInputModule::ClearSelection() {
    // Exits are sent while the records still exist; clearing the map first would leave hovered
    // objects without one.
    for (auto& [id, d] : m_PointerData) HandlePointerExitAndEnter(*d, nullptr);
    m_PointerData.clear();
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr);
}

// Keeps the selection when the pressed object's select handler is the selected object already, and
// otherwise clears it. Selecting the new object is not done here.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
    EventSystem* es = eventSystem();
    if (!es) return;
    GameObject* selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandlerGO != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &data);
}

// Handles the press before the release, so a call with both flags set runs a whole click.
void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    Ref<GameObject> currentOverGo(data.pointerCurrentRaycast.gameObject());
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2(0, 0);
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOverGo.get(), data);
        // ProcessPress runs ahead of ProcessMove, so the hover is brought up to date here and
        // enter comes before pointer down.
        if (data.pointerEnter() != currentOverGo.get()) HandlePointerExitAndEnter(data, currentOverGo.get());
        GameObject* newPressed =
            ExecuteEvents::ExecuteHierarchy(currentOverGo.get(), data, ExecuteEvents::pointerDownHandler);
        GameObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo.get());
        // An object that handles clicks but not pointer down still counts as pressed, which the
        // click count needs.
        if (!newPressed) newPressed = newClick;
        // Unscaled time keeps the double-click window the same when the game is paused or slowed.
        float time = Time::unscaledTime();
        auto* self = dynamic_cast<StandaloneInputModule*>(this);
        float dbl = self ? self->doubleClickTime : 0.3f;
        if (newPressed && newPressed == data.lastPress()) {
            // Measured from the previous press. With a window of 0.3, presses on one object at
            // 1.0, 1.2 and 1.6 seconds count 1, 2 and 1.
            data.clickCount = time - data.clickTime < dbl ? data.clickCount + 1 : 1;
        } else {
            data.clickCount = 1;
        }
        data.SetPointerPress(newPressed);
        data.SetRawPointerPress(currentOverGo.get());
        data.SetPointerClick(newClick);
        data.clickTime = time;
        // The drag target is fixed at the press and kept until release, wherever the pointer goes.
        data.SetPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo.get()));
        if (data.pointerDrag())
            ExecuteEvents::Execute(data.pointerDrag(), data, ExecuteEvents::initializePotentialDrag);
    }
    if (released) {
        // The drop goes to what lies under the pointer and comes before the end of the drag, so
        // the drop handler still sees the drag in progress.
        if (data.pointerDrag() && data.dragging) {
            ExecuteEvents::ExecuteHierarchy(currentOverGo.get(), data, ExecuteEvents::dropHandler);
            ExecuteEvents::Execute(data.pointerDrag(), data, ExecuteEvents::endDragHandler);
        }
        ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo.get());
        // A click needs the same handler under the pointer at press and release, and no drag
        // started in between.
        if (data.pointerClick() && data.pointerClick() == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute(data.pointerClick(), data, ExecuteEvents::pointerClickHandler);
        data.eligibleForClick = false;
        data.SetPointerPress(nullptr);
        data.SetRawPointerPress(nullptr);
        data.SetPointerClick(nullptr);
        data.dragging = false;
        data.SetPointerDrag(nullptr);
        // Rebuilds the hover from nothing, so ancestors shared by the old and new objects get an
        // exit and an enter too.
        if (currentOverGo.get() != data.pointerEnter()) {
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, currentOverGo.get());
        }
    }
}

// StandaloneInputModule ------------------------------------------------------------------

void StandaloneInputModule::UpdateModule() {}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    if (!es || !es->currentSelectedGameObject()) return false;
    BaseEventData data(es);
    ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::updateSelectedHandler);
    // Process skips submit and cancel when the selected object has used this event.
    return data.used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
    EventSystem* es = eventSystem();
    if (!es || !es->currentSelectedGameObject()) return false;
    BaseEventData data(es);
    if (input()->GetButtonDown("Submit"))
        ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::submitHandler);
    if (input()->GetButtonDown("Cancel"))
        ExecuteEvents::Execute(es->currentSelectedGameObject(), data, ExecuteEvents::cancelHandler);
    return data.used();
}

bool StandaloneInputModule::ProcessTouchEvents() {
    BaseInput* in = input();
    int n = in->touchCount();
    for (int i = 0; i < n; ++i) {
        Touch t = in->GetTouch(i);
        bool pressed = false, released = false;
        PointerEventData* data = GetTouchPointerEventData(t, pressed, released);
        int id = data->pointerId;
        ProcessPress(*data, pressed, released);
        // A lifted finger hovers nothing. The exit must go out before the record is removed, and
        // the removal makes the next touch with this id start as a new press.
        if (!released) {
            ProcessMove(*data);
            ProcessDrag(*data);
        } else {
            HandlePointerExitAndEnter(*data, nullptr);
            RemovePointerData(id);
        }
    }
    return n > 0;
}

void StandaloneInputModule::ProcessMouseEvent() {
    ButtonState buttons[3];
    GetMousePointerEventData(buttons);
    PointerEventData& left = *buttons[0].data;
    // The press step comes first: on release it clears the drag target, so ProcessDrag sends no
    // drag after the end event.
    ProcessPress(left, buttons[0].PressedThisFrame(), buttons[0].ReleasedThisFrame());
    ProcessMove(left);
    ProcessDrag(left);
    // These buttons get no ProcessMove, since the left record tracks the hover for the mouse.
    for (int b = 1; b < 3; ++b) {
        ProcessPress(*buttons[b].data, buttons[b].PressedThisFrame(), buttons[b].ReleasedThisFrame());
        ProcessDrag(*buttons[b].data);
    }
    if (left.IsScrolling()) {
        GameObject* handler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.gameObject());
        ExecuteEvents::ExecuteHierarchy(handler, left, ExecuteEvents::scrollHandler);
    }
}

void StandaloneInputModule::Process() {
    bool used = SendUpdateEventToSelectedObject();
    // A frame with any touch skips the mouse.
    if (!ProcessTouchEvents() && input()->mousePresent()) ProcessMouseEvent();
    if (eventSystem() && eventSystem()->sendNavigationEvents && !used) SendSubmitEventToSelectedObject();
}

}  // namespace engine
