// Data carried by UI events: the base (used flag, the event system), ray-cast results and
// pointer events (position, delta, press position and camera, the objects entered,
// pressed and dragged, click count, scroll).
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

// EventSystem.h includes this header and holds a BaseEventData by value, so including it here
// would be circular. Pointers and Refs need just these declarations.
class Camera;
class EventSystem;
class BaseRaycaster;
class BaseInputModule;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* es = nullptr) : m_eventSystem(es) {}

    template <class M>
    static void Describe(M& m) {
        m.Property("used", &BaseEventData::used)
            .Property("selectedObject", &BaseEventData::selectedObject, &BaseEventData::SetSelectedObject)
            .Method("Use", &BaseEventData::Use);
    }
    // Virtual because handlers receive derived data such as PointerEventData through a base
    // reference.
    virtual ~BaseEventData() = default;
    bool used() const { return m_used; }
    void Use() { m_used = true; }
    // Clears the used flag alone, so one object can be sent again; the event system pointer stays
    // as constructed.
    void Reset() { m_used = false; }
    EventSystem* eventSystem() const { return m_eventSystem; }
    BaseInputModule* currentInputModule() const;
    GameObject* selectedObject() const;
    void SetSelectedObject(GameObject* go);

private:
    // A plain pointer, unlike the Refs below: the event system must outlive the data.
    // EventSystem's own m_dummyData meets this by being its member.
    EventSystem* m_eventSystem;
    bool m_used = false;
};

// One hit of a ray cast. The object and its caster are held as Refs, so a stored result can
// outlive either of them.
struct RaycastResult {
    Ref<GameObject> m_gameObject;
    Ref<BaseRaycaster> module;  // the caster that found it
    float distance = 0;
    float index = 0;
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition{0, 0, 0};
    Vector3 worldNormal{0, 0, 0};
    Vector2 screenPosition{0, 0};

    GameObject* gameObject() const { return m_gameObject.get(); }
    bool isValid() const;
    // Assigns a fresh value, so each field returns to its initialiser above, and a field added
    // later is reset without a change here.
    void Clear() { *this = RaycastResult{}; }
};

class PointerEventData : public BaseEventData {
public:
    // Describe hands the button out as an int, so these numbers are visible to bound code: a right
    // click reads as 1. Renumbering them changes what that code sees.
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

    template <class M>
    static void Describe(M& m) {
        using P = PointerEventData;
        m.Field("pointerId", &P::pointerId)
            .Field("position", &P::position)
            .Field("delta", &P::delta)
            .Field("pressPosition", &P::pressPosition)
            .Field("scrollDelta", &P::scrollDelta)
            .Field("clickCount", &P::clickCount)
            .Field("clickTime", &P::clickTime)
            .Field("dragging", &P::dragging)
            .Field("eligibleForClick", &P::eligibleForClick)
            .Field("useDragThreshold", &P::useDragThreshold)
            .Property("button", [](P& e) { return int(e.button); })
            .Property("pointerEnter", &P::pointerEnter)
            .Property("pointerPress", &P::pointerPress)
            .Property("rawPointerPress", &P::rawPointerPress)
            .Property("pointerDrag", &P::pointerDrag)
            .Property("pressEventCamera", &P::pressEventCamera)
            .Property("enterEventCamera", &P::enterEventCamera)
            .Property("pointerCurrentRaycastObject",
                      [](P& e) { return e.pointerCurrentRaycast.gameObject(); })
            .Method("IsPointerMoving", &P::IsPointerMoving)
            .Method("IsScrolling", &P::IsScrolling);
    }

    explicit PointerEventData(EventSystem* es = nullptr) : BaseEventData(es) {}

    // -1 stands for the left mouse button and other ids for a touch's finger, the same convention
    // as EventSystem::IsPointerOverGameObject.
    int pointerId = -1;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 scrollDelta{0, 0};
    InputButton button = InputButton::Left;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Refs, so an entry whose object was destroyed yields null from get(); check each one before
    // use.
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0;
    bool useDragThreshold = true;
    bool dragging = false;

    GameObject* pointerEnter() const { return m_pointerEnter.get(); }
    void SetPointerEnter(GameObject* g) { m_pointerEnter = Ref<GameObject>(g); }
    // The object that received the pointer-down (or would receive the click).
    GameObject* pointerPress() const { return m_pointerPress.get(); }
    // Defined out of line, unlike the setters around it. m_lastPress has no setter of its own in
    // this class.
    void SetPointerPress(GameObject* g);
    GameObject* lastPress() const { return m_lastPress.get(); }
    GameObject* rawPointerPress() const { return m_rawPointerPress.get(); }
    void SetRawPointerPress(GameObject* g) { m_rawPointerPress = Ref<GameObject>(g); }
    GameObject* pointerDrag() const { return m_pointerDrag.get(); }
    void SetPointerDrag(GameObject* g) { m_pointerDrag = Ref<GameObject>(g); }
    GameObject* pointerClick() const { return m_pointerClick.get(); }
    void SetPointerClick(GameObject* g) { m_pointerClick = Ref<GameObject>(g); }

    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    // Compares the squared length with zero, which saves a square root and gives the same answer.
    // There is no threshold: a delta of (0.5, 0) gives 0.25 and counts as moving.
    bool IsPointerMoving() const { return glm::dot(delta, delta) > 0.0f; }
    bool IsScrolling() const { return glm::dot(scrollDelta, scrollDelta) > 0.0f; }

private:
    // Each target is tracked separately because they can differ for one press. A destroyed object
    // reads as null through its getter, so callers must test the result even after setting it.
    Ref<GameObject> m_pointerEnter, m_pointerPress, m_lastPress, m_rawPointerPress, m_pointerDrag,
        m_pointerClick;
};

}  // namespace engine
