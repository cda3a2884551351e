// Handles of UI control events for the scripts: button.onClick:AddListener(fn) returns an id
// for RemoveListener(id); a handle of a destroyed control raises a Lua error when used.
#pragma once

#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "lua/Class.h"

namespace client::bindings {

template <class C>
C& Alive(const engine::Ref<C>& r, const char* what) {
    C* c = r.get();
    if (!c) throw lua::ScriptError{std::string(what) + ": the control has been destroyed"};
    return *c;
}

template <class H, class Fn>
void BindEvent(lua_State* L, const char* name) {
    lua::Class<H>(L, "Engine", name)
        .Method("AddListener", [](H& h, Fn fn) { return h.ev().AddListener(std::move(fn)); })
        .Method("RemoveListener", [](H& h, int id) { return h.ev().RemoveListener(id); })
        .Method("RemoveAllListeners", [](H& h) { h.ev().RemoveAllListeners(); })
        .Method("GetListenerCount", [](H& h) { return h.ev().GetListenerCount(); });
}

}  // namespace client::bindings
