/*
 * Keeps the list of enabled event systems and runs the one at its front, the current system, in
 * the input phase of the loop. Each run updates the input modules on the system's own object,
 * settles which one is in charge and lets it process input. Ray casts collect hits from the
 * enabled casters and sort them front to back. The selection changes through one guarded method
 * that sends the deselect and select events. Enabling a system also installs the loop hook and
 * answers the input layer's queries.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/PlayerLoop.h"
#include "engine/input/UIQuery.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Raycasters.h"
#include "engine/ui/UICamera.h"

namespace engine {

namespace {
// The front entry is the current system. The list is never freed, so a system destroyed during
// program exit can still erase itself from it.
std::vector<EventSystem*>& Systems() {
    static auto* v = new std::vector<EventSystem*>();
    return *v;
}
// The flag keeps later enables from registering the callbacks again. Each callback looks up the
// current system when it runs, because the front entry can change and the list can be empty.
void EnsureEventHook() {
    static bool done = false;
    if (done) return;
    done = true;
    PlayerLoop::AddHook(LoopPhase::Input, 200, [] {
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    PlayerLoop::onReset().Add([] { Systems().clear(); });
    // The input layer's pointer-over-UI and selection questions.
    UIQuery::SetRaycastTest([](Vector2 p) {
        EventSystem* es = EventSystem::current();
        return es && es->IsPointerOverUI(p);
    });
    UIQuery::SetSelectionTest([] {
        EventSystem* es = EventSystem::current();
        return es && es->currentSelectedGameObject() != nullptr;
    });
}
}  // namespace

// BaseEventData / RaycastResult / PointerEventData -----------------------------------

BaseInputModule* BaseEventData::currentInputModule() const {
    return m_eventSystem ? m_eventSystem->currentInputModule() : nullptr;
}
GameObject* BaseEventData::selectedObject() const {
    return m_eventSystem ? m_eventSystem->currentSelectedGameObject() : nullptr;
}
void BaseEventData::SetSelectedObject(GameObject* go) {
    if (m_eventSystem) m_eventSystem->SetSelectedGameObject(go, this);
}

bool RaycastResult::isValid() const {
    return module.get() && gameObject();
}

// Remembers the previous press. Going from A to null makes A the last press; setting null again
// returns early, so A is not overwritten.
void PointerEventData::SetPointerPress(GameObject* g) {
    if (m_pointerPress.get() == g) return;
    m_lastPress = m_pointerPress;
    m_pointerPress = Ref<GameObject>(g);
}

Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}
Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}

// EventSystem ------------------------------------------------------------------------

EventSystem::EventSystem(const EventSystem& o)
    : UIBehaviour(o),
      sendNavigationEvents(o.sendNavigationEvents),
      pixelDragThreshold(o.pixelDragThreshold),
      m_firstSelected(o.m_firstSelected) {}

EventSystem::~EventSystem() {
    std::erase(Systems(), this);
}

EventSystem* EventSystem::current() {
    return Systems().empty() ? nullptr : Systems().front();
}

// Moves es to the front, or puts it there if it was not listed; null leaves the order alone.
// Erasing first keeps a system from being listed twice.
void EventSystem::SetCurrent(EventSystem* es) {
    auto& v = Systems();
    if (!es) return;
    std::erase(v, es);
    v.insert(v.begin(), es);
}

void EventSystem::OnEnable() {
    EnsureEventHook();
    ui_detail::EnsureHooks();
    Input::EnsureHooked();
    // New systems join at the back, so enabling a second one does not displace the current one.
    if (std::find(Systems().begin(), Systems().end(), this) == Systems().end()) Systems().push_back(this);
}

void EventSystem::OnDisable() {
    if (BaseInputModule* m = m_currentModule.get()) {
        m->DeactivateModule();
        m_currentModule.Reset();
    }
    std::erase(Systems(), this);
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer) {
    // A select or deselect handler that tries to change the selection ends up here, and its
    // request is dropped.
    if (m_selecting) {
        Debug::LogError("Attempting to select " + (selected ? selected->name() : std::string("null")) +
                        " while already selecting an object.");
        return;
    }
    BaseEventData& data = pointer ? *pointer : m_dummyData;
    if (selected == m_selected.get()) return;
    m_selecting = true;
    Ref<GameObject> keep(selected);
    // The old object is still the selection while its deselect handlers run; the new one already
    // is when its select handlers run. Execute catches what handlers throw, so the flag is cleared
    // afterwards.
    ExecuteEvents::Execute(m_selected.get(), data, ExecuteEvents::deselectHandler);
    m_selected = keep;
    ExecuteEvents::Execute(m_selected.get(), data, ExecuteEvents::selectHandler);
    m_selecting = false;
}

bool EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs) {
    BaseRaycaster* lm = lhs.module.get();
    BaseRaycaster* rm = rhs.module.get();
    if (lm != rm && lm && rm) {
        Camera* lc = lm->eventCamera();
        Camera* rc = rm->eventCamera();
        if (lc && rc && ui_detail::CameraDepth(lc) != ui_detail::CameraDepth(rc))
            return ui_detail::CameraDepth(lc) > ui_detail::CameraDepth(rc);
        if (lm->sortOrderPriority() != rm->sortOrderPriority())
            return lm->sortOrderPriority() > rm->sortOrderPriority();
        if (lm->renderOrderPriority() != rm->renderOrderPriority())
            return lm->renderOrderPriority() > rm->renderOrderPriority();
    }
    if (lhs.sortingLayer != rhs.sortingLayer) return lhs.sortingLayer > rhs.sortingLayer;
    if (lhs.sortingOrder != rhs.sortingOrder) return lhs.sortingOrder > rhs.sortingOrder;
    // Depth counts only between hits of the same caster. With equal layer and order, its hit at
    // depth 7 comes before one at depth 3, even if the latter is nearer.
    if (lm == rm && lhs.depth != rhs.depth) return lhs.depth > rhs.depth;
    if (lhs.distance != rhs.distance) return lhs.distance < rhs.distance;
    return lhs.index < rhs.index;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    // Iterates over a copy, so a change to the caster list during a cast does not disturb the
    // loop.
    for (BaseRaycaster* r : std::vector<BaseRaycaster*>(BaseRaycaster::allRaycasters())) {
        if (!r->isActiveAndEnabled()) continue;
        r->Raycast(eventData, results);
    }
    std::stable_sort(results.begin(), results.end(), RaycastComparer);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    BaseInputModule* m = m_currentModule.get();
    return m && m->IsPointerOverGameObject(pointerId);
}

bool EventSystem::IsPointerOverUI(Vector2 screenPosition) {
    PointerEventData data(this);
    data.position = screenPosition;
    data.pressPosition = screenPosition;
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    return !results.empty();
}

BaseInputModule* EventSystem::currentInputModule() const {
    return m_currentModule.get();
}

// Every enabled module gets its update, chosen or not; the first supported one in component order
// wins.
void EventSystem::UpdateModules() {
    BaseInputModule* chosen = nullptr;
    for (auto& c : gameObject()->components())
        if (auto* m = dynamic_cast<BaseInputModule*>(c.get()); m && m->isActiveAndEnabled()) {
            m->UpdateModule();
            if (!chosen && m->IsModuleSupported()) chosen = m;
        }
    BaseInputModule* was = m_currentModule.get();
    if (was != chosen) {
        if (was) was->DeactivateModule();
        m_currentModule = Ref<BaseInputModule>(chosen);
        // The first selection is applied only when the module changes and nothing is selected yet.
        if (chosen && !m_selected.get() && m_firstSelected.get())
            SetSelectedGameObject(m_firstSelected.get());
    }
}

void EventSystem::Process() {
    if (!isActiveAndEnabled()) return;
    // Choosing comes first, so a newly chosen module already processes this frame's input.
    UpdateModules();
    if (BaseInputModule* m = m_currentModule.get()) m->Process();
}

}  // namespace engine
