// The Lua host (Game.LuaManager) and a weak view of its environment (Game.LuaEnv).
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "script/LuaManager.h"

namespace client::bindings {

namespace {

// What GetLuaEnv() gives scripts: it never keeps a disposed environment alive.
struct LuaEnvView {
    // The view adds no owner. Once the last shared_ptr held elsewhere is gone, lock() yields null,
    // so a script that stored the view is left with a dead one.
    std::weak_ptr<lua::LuaEnv> env;
    // Null has two causes: the object is gone, or it still exists but alive() is already false.
    // The result carries no ownership, so it is fetched again for each use and not stored.
    lua::LuaEnv* get() const {
        auto p = env.lock();
        return p && p->alive() ? p.get() : nullptr;
    }
};

}  // namespace

void RegisterScript(lua_State* L) {
    lua::Class<LuaEnvView>(L, "Game", "LuaEnv")
        .Property("alive", [](const LuaEnvView& v) { return v.get() != nullptr; })
        .Property("heldCallbacks", [](const LuaEnvView& v) { return v.get() ? v.get()->heldCallbacks() : 0; })
        .Property("memoryBytes",
                  [](const LuaEnvView& v) { return v.get() ? double(v.get()->memoryBytes()) : 0.0; })
        .Method("Tick",
                [](const LuaEnvView& v) {
                    if (auto* e = v.get()) e->Tick();
                })
        .Method("FullGc", [](const LuaEnvView& v) {
            if (auto* e = v.get()) e->FullGc();
        });

    lua::Class<LuaManager, engine::MonoBehaviour>(L, "Game", "LuaManager")
        .Describe()
        .Method("GetLuaEnv", [](LuaManager& m) { return LuaEnvView{m.GetLuaEnvShared()}; })
        // (bytes or nil, the rewritten name)
        .Static("CustomLoader", [](std::string filepath) {
            std::optional<std::vector<uint8_t>> bytes = LuaManager::CustomLoader(filepath);
            return std::make_tuple(bytes, filepath);
        });
}

}  // namespace client::bindings
