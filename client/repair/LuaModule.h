// A repair module binds itself into Lua from its own source file, next to its template
// registration:
//
//   VORNIX_REGISTER_COMPONENT(PhoneChipModule, .Field("m_step", &PhoneChipModule::m_step));
//   VORNIX_LUA_MODULE(PhoneChipModule);
//
// makes `Game.PhoneChipModule` with what every module shares (InitCallBack, its step; the
// cleanings' CleanValue) and the module's own Describe. The bindings run the "repair" list
// (RegisterRepair); its parts and canvases are bound in client/bindings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "lua/BindClass.h"
#include "repair/CleanModule.h"
#include "repair/PartReplacementModule.h"

namespace client {

// The list the repair modules' binders go on.
inline constexpr const char* kRepairBinders = "repair";

// The part replacements keep `m_step` as a field; the other modules show it read-only,
// also as `Step`, and the cleanings their `CleanValue`.
template <class M>
void BindModule(lua_State* L, const char* name) {
    lua::Class<M, engine::MonoBehaviour> c(L, "Game", name);
    c.Method("InitCallBack", [](M& m, std::optional<std::function<void(std::string)>> f) {
        if (f) m.InitCallBack(std::move(*f));
    });
    if constexpr (std::is_base_of_v<PartReplacementModule, M>) {
        c.Field("m_step", &M::m_step).Method("PutBackShell", &M::PutBackShell);
    } else {
        c.Property("Step", &M::Step).Property("m_step", &M::Step);
    }
    if constexpr (std::is_base_of_v<CleanModule, M>) c.Property("CleanValue", &M::CleanValue);
    c.Describe();
}

}  // namespace client

// Binds the repair module `Type` (a class of namespace client, named as in Lua) into Game.
#define VORNIX_LUA_MODULE(Type)                                                                          \
    [[maybe_unused]] static const bool VX_LUA_CONCAT(vx_lua_module_bound_, __LINE__) = ::lua::AddBinder( \
        ::client::kRepairBinders, #Type, [](lua_State* L) { ::client::BindModule<Type>(L, #Type); })
