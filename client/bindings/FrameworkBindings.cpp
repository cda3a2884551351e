// The framework for the scripts: the message broadcaster's Lua facade (Game.Messenger), the
// per-frame updater, web request handles and the notice-tip dialog.
#include <string>

#include "bindings/Bindings.h"
#include "framework/ContentManifest.h"
#include "framework/LuaUpdater.h"
#include "framework/Messenger.h"
#include "framework/NoticeTip.h"
#include "framework/WebRequestHandle.h"
#include "lua/Class.h"

namespace client::bindings {

using framework::Messenger;

namespace {

// Puts the messenger, the updater, web request handles and the notice tip into the Game table. The
// three raw functions here read their arguments straight from the Lua stack inside lua::Protect,
// where bad input is thrown as a C++ exception. A negative result makes the wrapper call lua_error
// only after the lambda has returned, so its strings and function handles are already destroyed
// when Lua unwinds. RegisterFramework then binds these functions beside typed lambdas and member
// pointers, which need no stack handling of their own.
int AddListener(lua_State* L) {
    int r = lua::Protect(L, "Messenger.AddListener", [&] {
        std::string name = lua::Get<std::string>(L, 1);
        lua::Function fn = lua::Get<lua::Function>(L, 2);
        // An invalid handle is refused here, so the messenger is never asked to store a listener
        // that cannot be called.
        if (!fn.valid()) throw lua::ArgError{2, "function expected, got nil"};
        lua_pushinteger(L, Messenger::AddLuaListener(name, std::move(fn)));
        return 1;
    });
    return r < 0 ? lua_error(L) : r;
}

int RemoveListener(lua_State* L) {
    int r = lua::Protect(L, "Messenger.RemoveListener", [&] {
        std::string name = lua::Get<std::string>(L, 1);
        // The function is checked and passed on by its stack index, without making a lua::Function
        // as AddListener does. The boolean tells the script what the messenger answered.
        if (!lua::IsCallable(L, 2)) throw lua::ArgError{2, "function expected, got " + lua::TypeOf(L, 2)};
        lua_pushboolean(L, Messenger::RemoveLuaListener(name, L, 2));
        return 1;
    });
    return r < 0 ? lua_error(L) : r;
}

// Messenger.Broadcast(name[, a[, b[, c]]])
int Broadcast(lua_State* L) {
    int r = lua::Protect(L, "Messenger.Broadcast", [&] {
        std::string name = lua::Get<std::string>(L, 1);
        int n = lua_gettop(L) - 1;
        if (n > 3)
            throw lua::ScriptError{
                "wrong number of arguments to 'Messenger.Broadcast' (at most 3 after the name, got " +
                std::to_string(n) + ")"};
        Messenger::BroadcastFromLua(name, L, 2, n);
        return 0;
    });
    return r < 0 ? lua_error(L) : r;
}

}  // namespace

void RegisterFramework(lua_State* L) {
    lua::Class<Messenger>(L, "Game", "Messenger")
        .Describe()
        .RawStatic("AddListener", &AddListener)
        .RawStatic("RemoveListener", &RemoveListener)
        .RawStatic("Broadcast", &Broadcast);
    lua::Class<framework::LuaUpdater, engine::MonoBehaviour>(L, "Game", "LuaUpdater").Describe();
    lua::Class<framework::WebRequestHandle>(L, "Game", "WebRequestHandle").Describe();
    lua::Class<framework::ContentManifest>(L, "Game", "ContentManifest").Describe();
    lua::Class<framework::NoticeTip, engine::MonoBehaviour>(L, "Game", "NoticeTip").Describe();
}

}  // namespace client::bindings
