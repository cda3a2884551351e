// EventTriggerListener for the scripts: the statics that find or add one, the thirteen
// handlers and the callbacks onClick ... onSubmit, called as function(go, data, eventData).
#include <any>
#include <functional>
#include <optional>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "ui/EventTriggerListener.h"

namespace client::bindings {

using namespace engine;

namespace {

// A Lua value kept by C++ as "any object": nil is none.
std::any ToAny(const lua::Value& v) {
    if (!v.valid() || v.type() == LUA_TNIL) return {};
    return v;
}
lua::Value FromAny(const std::any& a) {
    const lua::Value* v = std::any_cast<lua::Value>(&a);
    return v ? *v : lua::Value{};
}

// A script callback of the listener: (object, data, event data), pointer events as such.
EventTriggerListener::VoidDelegate WrapListener(std::optional<lua::Function> f) {
    if (!f || !f->valid()) return {};
    return [f = *f](GameObject* go, const std::any& data, BaseEventData& e) {
        if (auto* p = dynamic_cast<PointerEventData*>(&e))
            f.Invoke(go, FromAny(data), p);
        else
            f.Invoke(go, FromAny(data), &e);
    };
}

template <auto Member>
void ListenerCallback(lua::Class<EventTriggerListener, EventTrigger>& c, const char* name) {
    c.Property(
        name, [](const EventTriggerListener& l) { return bool(l.*Member); },
        [](EventTriggerListener& l, std::optional<lua::Function> f) {
            l.*Member = WrapListener(std::move(f));
        });
}

}  // namespace

void RegisterUIListener(lua_State* L) {
    lua::Class<EventTriggerListener, EventTrigger> listener(L, "Game", "EventTriggerListener");
    listener
        .Static("Get",
                [](GameObject* go, std::optional<lua::Value> datas) {
                    return EventTriggerListener::Get(go, datas ? ToAny(*datas) : std::any{});
                })
        .Static("SetScroll", &EventTriggerListener::SetScroll)
        .Static("AddScroll", &EventTriggerListener::AddScroll)
        .Static("SetDatas",
                [](GameObject* go, int kind, std::optional<lua::Value> datas) {
                    return EventTriggerListener::SetDatas(go, kind, datas ? ToAny(*datas) : std::any{});
                })
        .Static("ClearScroll", &EventTriggerListener::ClearScroll)
        .Property(
            "_datas", [](const EventTriggerListener& l) { return FromAny(l._datas); },
            [](EventTriggerListener& l, lua::Value v) { l._datas = ToAny(v); })
        .Method("OnPointerClick", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerClick(e); })
        .Method("OnPointerDown", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerDown(e); })
        .Method("OnPointerEnter", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerEnter(e); })
        .Method("OnPointerExit", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerExit(e); })
        .Method("OnPointerUp", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerUp(e); })
        .Method("OnBeginDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnBeginDrag(e); })
        .Method("OnDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnDrag(e); })
        .Method("OnEndDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnEndDrag(e); })
        .Method("OnScroll", [](EventTriggerListener& l, PointerEventData& e) { l.OnScroll(e); })
        .Method("OnSelect", [](EventTriggerListener& l, BaseEventData& e) { l.OnSelect(e); })
        .Method("OnUpdateSelected", [](EventTriggerListener& l, BaseEventData& e) { l.OnUpdateSelected(e); })
        .Method("OnDeselect", [](EventTriggerListener& l, BaseEventData& e) { l.OnDeselect(e); })
        .Method("OnSubmit", [](EventTriggerListener& l, BaseEventData& e) { l.OnSubmit(e); })
        .Constant("TYPE_CLICK_DATA", EventTriggerListener::TYPE_CLICK_DATA)
        .Constant("TYPE_DOWN_DATA", EventTriggerListener::TYPE_DOWN_DATA)
        .Constant("TYPE_ENTER_DATA", EventTriggerListener::TYPE_ENTER_DATA)
        .Constant("TYPE_EXIT_DATA", EventTriggerListener::TYPE_EXIT_DATA)
        .Constant("TYPE_UP_DATA", EventTriggerListener::TYPE_UP_DATA)
        .Constant("TYPE_BEGIN_DRAG_DATA", EventTriggerListener::TYPE_BEGIN_DRAG_DATA)
        .Constant("TYPE_DRAG_DATA", EventTriggerListener::TYPE_DRAG_DATA)
        .Constant("TYPE_END_DRAG_DATA", EventTriggerListener::TYPE_END_DRAG_DATA)
        .Constant("TYPE_SCROLL_DATA", EventTriggerListener::TYPE_SCROLL_DATA)
        .Constant("TYPE_SELECT_DATA", EventTriggerListener::TYPE_SELECT_DATA)
        .Constant("TYPE_UPDATE_SELECT_DATA", EventTriggerListener::TYPE_UPDATE_SELECT_DATA)
        .Constant("TYPE_DESELECT_DATA", EventTriggerListener::TYPE_DESELECT_DATA)
        .Constant("TYPE_SUBMIT_DATA", EventTriggerListener::TYPE_SUBMIT_DATA);
    ListenerCallback<&EventTriggerListener::onClick>(listener, "onClick");
    ListenerCallback<&EventTriggerListener::onDown>(listener, "onDown");
    ListenerCallback<&EventTriggerListener::onEnter>(listener, "onEnter");
    ListenerCallback<&EventTriggerListener::onExit>(listener, "onExit");
    ListenerCallback<&EventTriggerListener::onUp>(listener, "onUp");
    ListenerCallback<&EventTriggerListener::onBeginDrag>(listener, "onBeginDrag");
    ListenerCallback<&EventTriggerListener::onDrag>(listener, "onDrag");
    ListenerCallback<&EventTriggerListener::onEndDrag>(listener, "onEndDrag");
    ListenerCallback<&EventTriggerListener::onScroll>(listener, "onScroll");
    ListenerCallback<&EventTriggerListener::onSelect>(listener, "onSelect");
    ListenerCallback<&EventTriggerListener::onUpdateSelect>(listener, "onUpdateSelect");
    ListenerCallback<&EventTriggerListener::onDeselect>(listener, "onDeselect");
    ListenerCallback<&EventTriggerListener::onSubmit>(listener, "onSubmit");
}

}  // namespace client::bindings
