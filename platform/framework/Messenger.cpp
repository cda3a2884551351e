/*
 * Delivers named events to native and Lua listeners held in one table per process. Adding goes
 * through Add, which checks native signatures against each other and hands out an id; removal is
 * by that id or, for Lua, by the function itself. A broadcast from Lua walks a copy of the list,
 * calls native listeners through their fromLua entry and Lua ones in their own environment, and
 * afterwards prunes those whose function is gone. A name with no listeners left is taken out of
 * the table. Nothing here locks, so calls must not overlap between threads.
 */
#include "framework/Messenger.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "lua/CrossState.h"

namespace framework {

namespace {

struct State {
    std::unordered_map<std::string, std::vector<std::shared_ptr<Messenger::Listener>>> table;
    std::set<std::string> permanent;
    // Incremented before use, so ids start at 1 and 0 can mean that nothing was added.
    int nextId = 0;
    std::function<engine::GameObject*()> factory;
    engine::Ref<engine::GameObject> helper;
    bool hooked = false;
    bool creating = false;
};

// Allocated once and not deleted, so it still exists for code that runs while statics are
// destroyed.
State& MessengerState() {
    static auto* s = new State();
    return *s;
}

std::string TypeName(const std::type_info* t) {
    // The common types get short names here, since the demangled std::string is long and hard to
    // read in a log line.
    if (*t == typeid(std::string)) return "string";
    if (*t == typeid(int)) return "int";
    if (*t == typeid(float)) return "float";
    if (*t == typeid(double)) return "double";
    if (*t == typeid(bool)) return "bool";
    int status = 0;
    char* d = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t->name();
    // __cxa_demangle allocates with malloc, so the result is freed here; on failure it is null,
    // which free accepts.
    std::free(d);
    return out;
}

}  // namespace

namespace detail {
// An int and a std::string give "(int, string)"; no types give "()".
std::string SignatureName(const std::vector<const std::type_info*>& types) {
    std::string s = "(";
    for (size_t i = 0; i < types.size(); ++i) s += (i ? ", " : "") + TypeName(types[i]);
    return s + ")";
}

void LogListenerError(const std::string& eventType, const std::string& what) {
    engine::Debug::LogError("Messenger: " + (eventType.empty() ? std::string() : "'" + eventType + "': ") +
                            what);
}
}  // namespace detail

void Messenger::SetHelperFactory(std::function<engine::GameObject*()> factory) {
    MessengerState().factory = std::move(factory);
}

engine::GameObject* Messenger::helper() {
    return MessengerState().helper.get();
}

void Messenger::EnsureHelper() {
    State& s = MessengerState();
    if (!s.hooked) {
        // Stays true after a reset, so the handler is added only once. The handler leaves nextId
        // alone, so an id from before the reset cannot match a later listener.
        s.hooked = true;
        engine::PlayerLoop::onReset().Add([] {
            State& st = MessengerState();
            st.table.clear();
            st.permanent.clear();
            st.helper.Reset();
        });
    }
    // The creating flag keeps a factory that itself uses the Messenger from being entered again;
    // without a factory there is simply no helper.
    if (!s.helper && s.factory && !s.creating) {
        s.creating = true;
        s.helper = s.factory();
        s.creating = false;
    }
}

Messenger::ListenerId Messenger::Add(const std::string& eventType, std::shared_ptr<Listener> l) {
    EnsureHelper();
    State& s = MessengerState();
    auto& list = s.table[eventType];
    // Lua listeners take any arguments, so only native ones are compared. A refusal needs a native
    // listener already in the list, so it never leaves an empty entry behind.
    if (!l->IsLua()) {
        for (auto& other : list) {
            if (!other->IsLua() && other->sig != l->sig) {
                detail::LogListenerError(
                    eventType,
                    "attempting to add a listener with an inconsistent signature: current listeners take " +
                        other->sigName + ", the new one takes " + l->sigName);
                return 0;
            }
        }
    }
    l->id = ++s.nextId;
    list.push_back(std::move(l));
    return s.nextId;
}

Messenger::ListenerId Messenger::AddLuaListener(const std::string& eventType, lua::Function fn) {
    if (!fn.valid()) return 0;
    auto l = std::make_shared<Listener>();
    l->lua = std::move(fn);
    l->sigName = "(any)";
    return Add(eventType, std::move(l));
}

namespace {
// Removes the first listener of eventType that `match` accepts (and the name once it has none).
template <class Match>
bool RemoveFirst(const std::string& eventType, Match match) {
    auto& table = MessengerState().table;
    auto it = table.find(eventType);
    if (it == table.end()) return false;
    auto& list = it->second;
    // Takes the first match only: a Lua function added twice has to be removed twice.
    auto li = std::find_if(list.begin(), list.end(), [&](const auto& l) { return match(*l); });
    if (li == list.end()) return false;
    list.erase(li);
    // This also destroys the vector that list refers to, so list must not be used after it.
    if (list.empty()) table.erase(it);
    return true;
}
}  // namespace

bool Messenger::RemoveListener(const std::string& eventType, ListenerId id) {
    EnsureHelper();
    return RemoveFirst(eventType, [id](const Listener& l) { return l.id == id; });
}

bool Messenger::RemoveLuaListener(const std::string& eventType, lua_State* L, int idx) {
    EnsureHelper();
    // Made absolute because the comparison pushes a value, after which a negative index would name
    // another slot.
    idx = lua_absindex(L, idx);
    return RemoveFirst(eventType, [L, idx](const Listener& l) {
        // Functions of another environment are ruled out before the push, as they cannot be
        // compared on this stack.
        if (!l.IsLua() || !l.lua.valid() || l.lua.core()->get() != lua::detail::EnvCore::From(L))
            return false;
        l.lua.Push(L);
        // Raw equality compares identity: a second closure made from the same source does not
        // match.
        bool same = lua_rawequal(L, -1, idx);
        lua_pop(L, 1);
        return same;
    });
}

// Returns a copy whose shared pointers keep the listeners alive, so a callback may add or remove
// listeners during a broadcast. One removed meanwhile is still in the copy, and one added waits
// for the next broadcast.
std::vector<std::shared_ptr<Messenger::Listener>> Messenger::Snapshot(const std::string& eventType) {
    auto it = MessengerState().table.find(eventType);
    if (it == MessengerState().table.end()) return {};
    return it->second;
}

void Messenger::Prune(const std::string& eventType) {
    auto it = MessengerState().table.find(eventType);
    if (it == MessengerState().table.end()) return;
    std::erase_if(it->second,
                  [](const std::shared_ptr<Listener>& l) { return l->IsLua() && !l->lua.valid(); });
    if (it->second.empty()) MessengerState().table.erase(it);
}

void Messenger::ReportMismatch(const std::string& eventType, const Listener& l, const char* broadcastSig) {
    detail::LogListenerError(
        eventType, std::string("broadcasting with ") + broadcastSig + " but a listener takes " + l.sigName);
}

void Messenger::BroadcastFromLua(const std::string& eventType, lua_State* L, int first, int n) {
    EnsureHelper();
    // The arguments occupy first to first + n - 1; the index is fixed now because later pushes
    // move the top.
    first = lua_absindex(L, first);
    bool stale = false;
    for (auto& l : Snapshot(eventType)) {
        if (!l->IsLua()) {
            l->fromLua(*l, L, first, n);
            continue;
        }
        if (!l->lua.valid()) {
            // Only noted here and pruned once after the loop, rather than searching the table for
            // each dead listener.
            stale = true;
            continue;
        }
        auto core = *l->lua.core();
        lua::Status st;
        {
            lua::detail::EnterLua in(core.get());
            lua_State* T = in.L;
            try {
                l->lua.Push(T);
                for (int i = 0; i < n; ++i) {
                    if (T == L || lua::detail::EnvCore::From(T) == lua::detail::EnvCore::From(L))
                        lua_pushvalue(T, first + i);
                    else
                        lua::PushAcross(L, first + i, T);
                }
                in.Call(n, 0, &st);
            } catch (const lua::ScriptError& e) {
                // A script error while the arguments are pushed becomes a status like a failed
                // call, so it is logged and the remaining listeners still run.
                st = lua::Status::Error(e.message);
            }
        }
        if (!st.ok) lua::LogLuaException(st);
    }
    if (stale) Prune(eventType);
}

void Messenger::MarkAsPermanent(const std::string& eventType) {
    EnsureHelper();
    // Marks the name, not its listeners, so it may come before the first one is added.
    MessengerState().permanent.insert(eventType);
}

bool Messenger::IsPermanent(const std::string& eventType) {
    return MessengerState().permanent.count(eventType) != 0;
}

// Drops the listeners of every name not marked permanent; the marks themselves stay.
void Messenger::Cleanup() {
    State& s = MessengerState();
    for (auto it = s.table.begin(); it != s.table.end();) {
        if (s.permanent.count(it->first))
            ++it;
        else
            it = s.table.erase(it);
    }
}

int Messenger::ListenerCount(const std::string& eventType) {
    auto it = MessengerState().table.find(eventType);
    if (it == MessengerState().table.end()) return 0;
    int n = 0;
    // Adds 1 for a native listener or a Lua one that is still valid, so dead functions awaiting
    // Prune are not counted.
    for (auto& l : it->second) n += !l->IsLua() || l->lua.valid();
    return n;
}

}  // namespace framework
