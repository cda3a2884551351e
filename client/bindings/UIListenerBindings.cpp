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
    // The data are any Lua values; the callbacks are set like fields (below).
    lua::Class<EventTriggerListener, EventTrigger> listener(L, "Game", "EventTriggerListener");
    listener
        .Static("Get",
                [](GameObject* go, std::optional<lua::Value> datas) {
                    return EventTriggerListener::Get(go, datas ? ToAny(*datas) : std::any{});
                })
        .Static("SetDatas",
                [](GameObject* go, int kind, std::optional<lua::Value> datas) {
                    return EventTriggerListener::SetDatas(go, kind, datas ? ToAny(*datas) : std::any{});
                })
        .Property(
            "_datas", [](const EventTriggerListener& l) { return FromAny(l._datas); },
            [](EventTriggerListener& l, lua::Value v) { l._datas = ToAny(v); })
        .Describe();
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
