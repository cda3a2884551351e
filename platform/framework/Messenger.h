// The message broadcaster: event names with listener lists. Listeners take up to three
// arguments; C++ listeners of one event name share one signature, Lua listeners take
// whatever is broadcast. Some event names are permanent: Cleanup() forgets the listeners
// of every other name (the MessengerHelper does so after each scene load).
//
//   framework::Messenger::AddListener<std::string>("ShopOpened", [](const std::string& id) { ... });
//   framework::Messenger::Broadcast("ShopOpened", std::string("phone_1"));
//
// A broadcast whose arguments do not fit a C++ listener logs one error line and skips
// that listener; errors in Lua listeners are logged as "Lua exception : ..." and the
// broadcast goes on. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "lua/Stack.h"

namespace framework {

class Messenger {
public:
    using ListenerId = int;

    // AddListener, RemoveListener and Broadcast take Lua values as they are (bound beside).
    template <class M>
    static void Describe(M& m) {
        m.Static("MarkAsPermanent", [](const std::string& name) { MarkAsPermanent(name); })
            .Static("IsPermanent", [](const std::string& name) { return IsPermanent(name); })
            .Static("Cleanup", [] { Cleanup(); })
            .Static("ListenerCount", [](const std::string& name) { return ListenerCount(name); });
    }

    template <class... A, class F>
    static ListenerId AddListener(const std::string& eventType, F&& handler);
    // A Lua function as a listener (held by C++ until removed or forgotten).
    static ListenerId AddLuaListener(const std::string& eventType, lua::Function fn);
    static bool RemoveListener(const std::string& eventType, ListenerId id);
    // Removes the first Lua listener of eventType that is the function at idx of L.
    static bool RemoveLuaListener(const std::string& eventType, lua_State* L, int idx);

    template <class... A>
    static void Broadcast(const std::string& eventType, const A&... args);
    // Broadcasts the n Lua values from index `first` of L.
    static void BroadcastFromLua(const std::string& eventType, lua_State* L, int first, int n);

    static void MarkAsPermanent(const std::string& eventType);
    static bool IsPermanent(const std::string& eventType);
    // Forgets the listeners of every event name that is not permanent.
    static void Cleanup();
    static int ListenerCount(const std::string& eventType);

    // Run on first use (and after a world reset) to create the scene-load helper; it
    // returns the helper's scene object.
    static void SetHelperFactory(std::function<engine::GameObject*()> factory);
    static engine::GameObject* helper();

    struct Listener;

private:
    static void EnsureHelper();
    static ListenerId Add(const std::string& eventType, std::shared_ptr<Listener> l);
    static std::vector<std::shared_ptr<Listener>> Snapshot(const std::string& eventType);
    static void ReportMismatch(const std::string& eventType, const Listener& l, const char* broadcastSig);
    static void Prune(const std::string& eventType);
};

struct Messenger::Listener {
    ListenerId id = 0;
    std::type_index sig = typeid(void);
    std::string sigName;          // "(string, int)"
    std::shared_ptr<void> typed;  // std::function<void(const D&...)>
    void (*fromLua)(const Listener&, lua_State*, int first, int n) = nullptr;
    lua::Function lua;  // a Lua listener
    bool IsLua() const { return lua.core() != nullptr; }
};

namespace detail {
std::string SignatureName(const std::vector<const std::type_info*>& types);

template <class... D>
struct ListenerFn {
    using Fn = std::function<void(const D&...)>;
    static std::string Name() { return SignatureName({&typeid(D)...}); }
    template <size_t... I>
    static void FromLua(const Messenger::Listener& l, lua_State* L, int first, std::index_sequence<I...>) {
        auto* fn = static_cast<Fn*>(l.typed.get());
        std::tuple<D...> args{lua::Get<D>(L, first + int(I))...};
        (*fn)(std::get<I>(args)...);
    }
};
void LogListenerError(const std::string& eventType, const std::string& what);
}  // namespace detail

template <class... A, class F>
Messenger::ListenerId Messenger::AddListener(const std::string& eventType, F&& handler) {
    static_assert(sizeof...(A) <= 3, "listeners take at most three arguments");
    using LF = detail::ListenerFn<std::decay_t<A>...>;
    auto l = std::make_shared<Listener>();
    l->sig = typeid(void(std::decay_t<A>...));
    l->sigName = LF::Name();
    l->typed = std::make_shared<typename LF::Fn>(std::forward<F>(handler));
    l->fromLua = [](const Listener& self, lua_State* L, int first, int n) {
        if (n != int(sizeof...(A))) {
            detail::LogListenerError(
                "", "a listener takes " + self.sigName + ", got " + std::to_string(n) + " argument(s)");
            return;
        }
        try {
            LF::FromLua(self, L, first, std::index_sequence_for<A...>{});
        } catch (const lua::ArgError& e) {
            detail::LogListenerError("", "a listener taking " + self.sigName + " got a bad argument #" +
                                             std::to_string(e.index - first + 1) + " (" + e.message + ")");
        } catch (const lua::DestroyedError& e) {
            detail::LogListenerError("",
                                     "a listener taking " + self.sigName + " got a destroyed " + e.className);
        }
    };
    return Add(eventType, std::move(l));
}

template <class... A>
void Messenger::Broadcast(const std::string& eventType, const A&... args) {
    static_assert(sizeof...(A) <= 3, "broadcasts carry at most three arguments");
    using LF = detail::ListenerFn<std::decay_t<A>...>;
    EnsureHelper();
    bool stale = false;
    for (auto& l : Snapshot(eventType)) {
        if (l->IsLua()) {
            if (!l->lua.valid()) {
                stale = true;
                continue;
            }
            lua::Status s = l->lua.Invoke(args...);
            if (!s.ok) lua::LogLuaException(s);
        } else if (l->sig == typeid(void(std::decay_t<A>...))) {
            (*static_cast<typename LF::Fn*>(l->typed.get()))(args...);
        } else {
            ReportMismatch(eventType, *l, LF::Name().c_str());
        }
    }
    if (stale) Prune(eventType);
}

}  // namespace framework
