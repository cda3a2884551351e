// A component that receives every UI event kind through overridable handlers. The base
// handlers run the trigger entries registered for that kind, in order.
#pragma once

#include <vector>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// The explicit numbers fix each kind's value, so reordering the lines does not change them.
enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// ExecuteEvents finds handlers by casting components to the handler interface, so an enabled
// trigger counts as a handler for each interface listed here, even with no entries. A scroll sent
// up the hierarchy from a child therefore stops at the trigger's object and does not reach a
// scroll handler on a parent.
class EventTrigger : public UIBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    // A fresh entry listens for clicks until its eventID is set, which matters when one is added
    // directly through triggers().
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<BaseEventData&> callback;
    };
    EventTrigger() = default;
    EventTrigger(const EventTrigger& o) : UIBehaviour(o) {}  // entries hold listeners: not copied

    std::vector<Entry>& triggers() { return m_triggers; }
    // The entry for a kind, added when missing.
    Entry& GetOrAddEntry(EventTriggerType type);

    // This and the handlers below only pass their kind on to Run. An override in a subclass
    // replaces that, so the entries for the kind stay silent unless it calls the base handler.
    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }
    void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
    void OnSubmit(BaseEventData& e) override { Run(EventTriggerType::Submit, e); }
    void OnCancel(BaseEventData& e) override { Run(EventTriggerType::Cancel, e); }

private:
    // Several entries may share a kind, and each of them runs, in list order. Pointer events
    // arrive here as BaseEventData, so a callback that needs the position has to cast back to
    // PointerEventData.
    void Run(EventTriggerType type, BaseEventData& e) {
        for (size_t i = 0; i < m_triggers.size(); ++i)
            if (m_triggers[i].eventID == type) m_triggers[i].callback.Invoke(e);
    }
    std::vector<Entry> m_triggers;
};

// Returns the first match, so asking twice for Submit gives the same entry. The reference points
// into the vector: adding another entry may move the storage, so finish with it before the next
// addition.
inline EventTrigger::Entry& EventTrigger::GetOrAddEntry(EventTriggerType type) {
    for (Entry& e : m_triggers)
        if (e.eventID == type) return e;
    m_triggers.emplace_back();
    // The new entry starts out as PointerClick, so the requested kind must be written before it is
    // handed out.
    m_triggers.back().eventID = type;
    return m_triggers.back();
}

}  // namespace engine
