// The UI event system: the current selection, the ray casters, and the input module
// that turns mouse and touch input into UI events. The current event system processes
// its input module once per frame, right after input is sampled and the canvases are
// placed (before any Update), so every behaviour sees this frame's UI state.
#pragma once

#include <optional>
#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class BaseInputModule;
class BaseRaycaster;

class EventSystem : public UIBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
            .StaticProperty("current", [] { return EventSystem::current(); })
            .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
            .Method("SetSelectedGameObject",
                    [](EventSystem& es, GameObject* go) { es.SetSelectedGameObject(go); })
            .Method("IsPointerOverGameObject",
                    [](EventSystem& es, std::optional<int> id) {
                        return es.IsPointerOverGameObject(id.value_or(-1));
                    })
            .Method("IsPointerOverUI", &EventSystem::IsPointerOverUI);
    }

    EventSystem() = default;
    EventSystem(const EventSystem& o);
    ~EventSystem() override;

    // The first enabled event system (the one that processes input); null when none.
    static EventSystem* current();
    static void SetCurrent(EventSystem* es);

    GameObject* currentSelectedGameObject() const { return m_selected.get(); }
    GameObject* firstSelectedGameObject() const { return m_firstSelected.get(); }
    void SetFirstSelectedGameObject(GameObject* go) { m_firstSelected = Ref<GameObject>(go); }
    bool alreadySelecting() const { return m_selecting; }
    // Deselects the current object (deselect event) and selects `selected` (select event).
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer = nullptr);

    bool sendNavigationEvents = true;
    // Pixels a pointer must travel from its press position before a drag begins.
    int pixelDragThreshold = 10;

    // Casts through every enabled ray caster; results front to back.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
    // True when the pointer (-1 the left mouse button, else a touch's finger id) was over
    // a UI element when input was last processed.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Casts at a screen position now: true when any UI element is there.
    bool IsPointerOverUI(Vector2 screenPosition);

    BaseInputModule* currentInputModule() const;
    void UpdateModules();
    // Processes the input module (the frame loop calls this for the current system).
    void Process();

    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> m_selected, m_firstSelected;
    Ref<BaseInputModule> m_currentModule;
    bool m_selecting = false;
    BaseEventData m_dummyData{this};
};

}  // namespace engine
