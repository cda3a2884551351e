/*
 * Finds or adds listeners on game objects and passes their events on. Get, SetScroll and AddScroll
 * share Ensure, which adds a missing listener, while SetDatas and ClearScroll work only on one
 * that is already there. An event goes through Fire, which picks the data value and runs the
 * callback; the drag and scroll handlers then hand the same event to the scroll views through
 * EachScroll.
 */
#include "ui/EventTriggerListener.h"

#include "engine/assets/ComponentFields.h"

namespace client {

using namespace engine;

// The callbacks are left out, so a copied listener has the data and scroll views of its source but
// calls nothing until its own callbacks are set.
EventTriggerListener::EventTriggerListener(const EventTriggerListener& o)
    : EventTrigger(o), _datas(o._datas), _dataDic(o._dataDic), _scrolls(o._scrolls) {}

EventTriggerListener::~EventTriggerListener() = default;

namespace {
EventTriggerListener* Ensure(GameObject* go) {
    if (!go) return nullptr;
    auto* l = go->GetComponent<EventTriggerListener>();
    return l ? l : go->AddComponent<EventTriggerListener>();
}
}  // namespace

EventTriggerListener* EventTriggerListener::Get(GameObject* go, std::any datas) {
    EventTriggerListener* l = Ensure(go);
    // A call without datas keeps the default stored earlier, so Get also serves as a plain lookup.
    if (l && datas.has_value()) l->_datas = std::move(datas);
    return l;
}

EventTriggerListener* EventTriggerListener::SetScroll(GameObject* go, ScrollRect* scroll) {
    EventTriggerListener* l = Ensure(go);
    if (l && scroll) {
        l->_scrolls.clear();
        l->_scrolls.emplace_back(scroll);
    }
    return l;
}

EventTriggerListener* EventTriggerListener::AddScroll(GameObject* go, ScrollRect* scroll) {
    EventTriggerListener* l = Ensure(go);
    if (l && scroll) l->_scrolls.emplace_back(scroll);
    return l;
}

EventTriggerListener* EventTriggerListener::SetDatas(GameObject* go, int action_type, std::any datas) {
    auto* l = go ? go->GetComponent<EventTriggerListener>() : nullptr;
    if (l) l->_dataDic[action_type] = std::move(datas);
    return l;
}

void EventTriggerListener::ClearScroll(GameObject* go) {
    if (auto* l = go ? go->GetComponent<EventTriggerListener>() : nullptr) l->_scrolls.clear();
}

void EventTriggerListener::Fire(const VoidDelegate& callback, int kind, BaseEventData& e) {
    if (!callback) return;
    auto it = _dataDic.find(kind);
    // An entry for the kind wins even when it holds an empty value; `_datas` is used only when
    // there is no entry.
    const std::any& data = it != _dataDic.end() ? it->second : _datas;
    VoidDelegate keep = callback;  // the callback may replace itself
    keep(gameObject(), data, e);
}

template <class F>
void EventTriggerListener::EachScroll(F&& f) {
    std::vector<Ref<ScrollRect>> scrolls = _scrolls;
    for (auto& s : scrolls)
        if (ScrollRect* view = s.get()) f(*view);
}

void EventTriggerListener::OnBeginDrag(PointerEventData& e) {
    // The callback runs before EachScroll copies the list, so a scroll view it adds already gets
    // this event. Without a callback the scroll views still get it.
    Fire(onBeginDrag, TYPE_BEGIN_DRAG_DATA, e);
    EachScroll([&](ScrollRect& s) { s.OnBeginDrag(e); });
}
void EventTriggerListener::OnDrag(PointerEventData& e) {
    Fire(onDrag, TYPE_DRAG_DATA, e);
    EachScroll([&](ScrollRect& s) { s.OnDrag(e); });
}
void EventTriggerListener::OnEndDrag(PointerEventData& e) {
    Fire(onEndDrag, TYPE_END_DRAG_DATA, e);
    EachScroll([&](ScrollRect& s) { s.OnEndDrag(e); });
}
void EventTriggerListener::OnScroll(PointerEventData& e) {
    Fire(onScroll, TYPE_SCROLL_DATA, e);
    EachScroll([&](ScrollRect& s) { s.OnScroll(e); });
}

VORNIX_REGISTER_COMPONENT(EventTriggerListener);

}  // namespace client
