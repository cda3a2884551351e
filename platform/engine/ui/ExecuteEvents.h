// Sending UI events to objects. Execute runs every handler of the event's kind on the
// object (enabled components on an active object); ExecuteHierarchy goes up from an
// object to the first one that has such a handler and runs it there.
//
//   ExecuteEvents::Execute(go, data, ExecuteEvents::pointerClickHandler);
#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {

class ExecuteEvents {
public:
    static constexpr auto pointerEnterHandler = &IPointerEnterHandler::OnPointerEnter;
    static constexpr auto pointerExitHandler = &IPointerExitHandler::OnPointerExit;
    static constexpr auto pointerDownHandler = &IPointerDownHandler::OnPointerDown;
    static constexpr auto pointerUpHandler = &IPointerUpHandler::OnPointerUp;
    static constexpr auto pointerClickHandler = &IPointerClickHandler::OnPointerClick;
    static constexpr auto initializePotentialDrag =
        &IInitializePotentialDragHandler::OnInitializePotentialDrag;
    static constexpr auto beginDragHandler = &IBeginDragHandler::OnBeginDrag;
    static constexpr auto dragHandler = &IDragHandler::OnDrag;
    static constexpr auto endDragHandler = &IEndDragHandler::OnEndDrag;
    static constexpr auto dropHandler = &IDropHandler::OnDrop;
    static constexpr auto scrollHandler = &IScrollHandler::OnScroll;
    static constexpr auto updateSelectedHandler = &IUpdateSelectedHandler::OnUpdateSelected;
    static constexpr auto selectHandler = &ISelectHandler::OnSelect;
    static constexpr auto deselectHandler = &IDeselectHandler::OnDeselect;
    static constexpr auto submitHandler = &ISubmitHandler::OnSubmit;
    static constexpr auto cancelHandler = &ICancelHandler::OnCancel;

    // Runs every handler of kind H on `target`; true when there was at least one.
    template <class H, class D, class A>
    static bool Execute(GameObject* target, A& data, void (H::*fn)(D&)) {
        static_assert(std::is_base_of_v<D, A>, "event data of the wrong type");
        if (!target || !target->activeInHierarchy()) return false;
        std::vector<std::pair<Ref<Component>, H*>> handlers;
        for (auto& c : target->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled())
                handlers.emplace_back(Ref<Component>(c.get()), h);
        for (auto& [ref, h] : handlers) {
            if (!ref.get()) continue;  // destroyed by an earlier handler
            try {
                (h->*fn)(static_cast<D&>(data));
            } catch (const std::exception& e) {
                Debug::LogException(e.what());
            } catch (...) {
                Debug::LogException("unknown exception in a UI event handler");
            }
        }
        return !handlers.empty();
    }

    template <class H>
    static bool CanHandleEvent(GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
        return false;
    }

    // The first object at or above `root` that handles H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
            if (CanHandleEvent<H>(t->gameObject())) return t->gameObject();
        return nullptr;
    }

    // Runs the event on the first object at or above `root` that handles it; returns it.
    template <class H, class D, class A>
    static GameObject* ExecuteHierarchy(GameObject* root, A& data, void (H::*fn)(D&)) {
        GameObject* target = GetEventHandler<H>(root);
        if (!target) return nullptr;
        Ref<GameObject> keep(target);
        Execute(target, data, fn);
        return keep.get();
    }
};

}  // namespace engine
