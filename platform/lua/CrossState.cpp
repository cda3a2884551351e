/*
 * Lets Lua code in one environment use values that live in another. PushAcross copies plain
 * values, re-creates bound objects, and wraps the rest in a proxy userdata whose Handle holds a
 * registry reference in the home environment. An operation on a proxy enters through its
 * metatable; RunOp then carries the operands to the home state, runs the operation there in a
 * protected call and carries the results back, using PushAcross both ways.
 */
#include "lua/CrossState.h"

#include "lua/Keys.h"

namespace lua {

namespace {

// Only the addresses matter: the first is the metatable's registry key, the second the field that
// marks a metatable as a proxy's.
char kProxyMeta;
char kProxyTag;

struct Proxy {
    std::shared_ptr<detail::Handle> h;
};

enum class Op { Index, NewIndex, Call, Len, Eq, ToString, Next };

Proxy* ToProxy(lua_State* L, int idx) {
    return IsProxy(L, idx) ? static_cast<Proxy*>(lua_touserdata(L, idx)) : nullptr;
}

// The raw operations, run inside the value's own environment (protected).
int HomeIndex(lua_State* H) {
    lua_gettable(H, 1);
    return 1;
}
int HomeNewIndex(lua_State* H) {
    lua_settable(H, 1);
    return 0;
}
int HomeLen(lua_State* H) {
    lua_len(H, 1);
    return 1;
}
int HomeEq(lua_State* H) {
    lua_pushboolean(H, lua_compare(H, 1, 2, LUA_OPEQ));
    return 1;
}
int HomeToString(lua_State* H) {
    luaL_tolstring(H, 1, nullptr);
    return 1;
}
int HomeNext(lua_State* H) {
    luaL_checktype(H, 1, LUA_TTABLE);
    // A missing key becomes nil, which starts the traversal; after the last entry nothing is
    // returned, so the caller's loop sees nil and stops.
    lua_settop(H, 2);
    if (lua_next(H, 1)) return 2;
    return 0;
}

int RunOp(lua_State* L, Op op) {
    // Lua passes __eq its operands in source order, so the proxy may come second. The rotation
    // swaps the two, as everything below expects the proxy at index 1.
    if (op == Op::Eq && !IsProxy(L, 1)) lua_rotate(L, 1, 1);
    Proxy* p = ToProxy(L, 1);
    if (!p) throw ScriptError{"bad proxy"};
    // Declared before `in`, so the core outlives the guard, whose destructor may close it.
    std::shared_ptr<detail::EnvCore> core = p->h->core;
    if (!core->L) throw ScriptError{"the Lua environment of this value has been disposed"};
    detail::EnterLua in(core.get());  // restores H's stack, also when a conversion throws
    lua_State* H = in.L;
    const int base = in.base;
    luaL_checkstack(H, lua_gettop(L) + 8, "crossing environments");
    int nargs = 0;
    switch (op) {
        case Op::Index:
            lua_pushcfunction(H, HomeIndex);
            break;
        case Op::NewIndex:
            lua_pushcfunction(H, HomeNewIndex);
            break;
        case Op::Len:
            lua_pushcfunction(H, HomeLen);
            break;
        case Op::Eq:
            lua_pushcfunction(H, HomeEq);
            break;
        case Op::ToString:
            lua_pushcfunction(H, HomeToString);
            break;
        case Op::Next:
            lua_pushcfunction(H, HomeNext);
            break;
        case Op::Call:
            break;
    }
    // The Home functions take the original as their first argument, but for Op::Call it is the
    // function itself and is not counted. For p(10, 20), L holds three values, so `extra` and
    // `nargs` are 2; for p.x = 5, `nargs` is 1 + 2 = 3.
    lua_rawgeti(H, LUA_REGISTRYINDEX, p->h->ref);
    if (op != Op::Call) ++nargs;
    int extra = op == Op::Index || op == Op::Next ? 1
                : op == Op::NewIndex              ? 2
                : op == Op::Eq                    ? 1
                : op == Op::Call                  ? lua_gettop(L) - 1
                                                  : 0;
    // A key that is a proxy of a home value arrives as the original, so lookups by table key and
    // the next traversal step find the right entry.
    for (int i = 0; i < extra; ++i) PushAcross(L, 2 + i, H);
    nargs += extra;
    Status st;
    if (!in.Call(nargs, LUA_MULTRET, &st)) {
        std::string msg = st.message;
        if (!st.stackTrace.empty()) msg += "\n(in the other environment) " + st.stackTrace;
        throw ScriptError{msg};
    }
    // The call has replaced the function and arguments with its results: base 1 and top 3 mean
    // two. They must cross before `in` is destroyed and cuts the home stack back.
    int nres = lua_gettop(H) - base;
    luaL_checkstack(L, nres + 4, "crossing environments");
    for (int i = 1; i <= nres; ++i) PushAcross(H, base + i, L);
    return nres;
}

template <Op K>
int ProxyMeta(lua_State* L) {
    // The error is raised only after the lambda has returned, so RunOp's locals are destroyed
    // before lua_error jumps away.
    int r = Protect(L, "proxy", [&] { return RunOp(L, K); });
    return r < 0 ? lua_error(L) : r;
}

int ProxyNext(lua_State* L) {
    return ProxyMeta<Op::Next>(L);
}

// The original's own __pairs is not consulted. A proxy of a non-table fails at the first step, in
// HomeNext, not here.
int ProxyPairs(lua_State* L) {
    lua_pushcfunction(L, ProxyNext);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int ProxyGc(lua_State* L) {
    if (auto* p = static_cast<Proxy*>(lua_touserdata(L, 1))) p->~Proxy();
    return 0;
}

// Leaves the metatable on the stack on both paths and builds it once per state. The ten slots are
// the tag, eight metamethods and __name.
void PushProxyMeta(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kProxyMeta) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 10);
    lua_pushboolean(L, 1);
    lua_rawsetp(L, -2, &kProxyTag);
    const std::pair<const char*, lua_CFunction> fns[] = {
        {"__index", &ProxyMeta<Op::Index>}, {"__newindex", &ProxyMeta<Op::NewIndex>},
        {"__call", &ProxyMeta<Op::Call>},   {"__len", &ProxyMeta<Op::Len>},
        {"__eq", &ProxyMeta<Op::Eq>},       {"__tostring", &ProxyMeta<Op::ToString>},
        {"__pairs", &ProxyPairs},           {"__gc", &ProxyGc},
    };
    for (auto& [name, fn] : fns) {
        lua_pushcfunction(L, fn);
        lua_setfield(L, -2, name);
    }
    lua_pushliteral(L, "proxy");
    lua_setfield(L, -2, "__name");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kProxyMeta);
}

// Makes a new userdata each time, so two proxies of one table compare equal through __eq but are
// different table keys.
void PushProxy(lua_State* to, std::shared_ptr<detail::Handle> h) {
    PushProxyMeta(to);
    void* mem = lua_newuserdatauv(to, sizeof(Proxy), 0);
    // Constructed before the metatable is set, so that __gc cannot meet raw memory.
    new (mem) Proxy{std::move(h)};
    lua_insert(to, -2);
    lua_setmetatable(to, -2);
}

}  // namespace

bool IsProxy(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return false;
    bool tagged = lua_rawgetp(L, -1, &kProxyTag) == LUA_TBOOLEAN;
    lua_pop(L, 2);
    return tagged;
}

void PushAcross(lua_State* from, int idx, lua_State* to) {
    idx = lua_absindex(from, idx);
    switch (lua_type(from, idx)) {
        case LUA_TNONE:
        case LUA_TNIL:
            lua_pushnil(to);
            return;
        case LUA_TBOOLEAN:
            lua_pushboolean(to, lua_toboolean(from, idx));
            return;
        case LUA_TNUMBER:
            // Keeps the number's subtype: 7 stays an integer and 7.0 a float, and large integers
            // lose no digits.
            if (lua_isinteger(from, idx))
                lua_pushinteger(to, lua_tointeger(from, idx));
            else
                lua_pushnumber(to, lua_tonumber(from, idx));
            return;
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(from, idx, &n);
            lua_pushlstring(to, s, n);
            return;
        }
        case LUA_TLIGHTUSERDATA:
            lua_pushlightuserdata(to, lua_touserdata(from, idx));
            return;
        case LUA_TUSERDATA: {
            if (Proxy* p = ToProxy(from, idx)) {
                if (p->h->core.get() == detail::EnvCore::From(to)) {
                    if (!p->h->core->L)
                        throw ScriptError{"the Lua environment of this value has been disposed"};
                    lua_rawgeti(to, LUA_REGISTRYINDEX, p->h->ref);
                } else {
                    // Shares the existing Handle, so a third environment refers straight to the
                    // original, not to a proxy of a proxy.
                    PushProxy(to, p->h);
                }
                return;
            }
            Box* b = nullptr;
            if (const ClassInfo* c = BoxClass(from, idx, &b)) {
                // The metatable is pushed only to test that the class is bound in `to`; otherwise
                // the object ends up as a proxy below.
                if (PushMetatable(to, c)) {
                    lua_pop(to, 1);
                    switch (b->kind) {
                        case BoxKind::Engine:
                            PushEngineId(to, b->id, c);
                            return;
                        case BoxKind::Value:
                            PushValueCopy(to, c, BoxPointer(b));
                            return;
                        case BoxKind::Raw:
                            PushRaw(to, b->ptr, c);
                            return;
                        case BoxKind::Shared:
                            PushShared(to, static_cast<SharedBox*>(b)->keep, b->ptr, c);
                            return;
                    }
                }
            }
            break;
        }
        default:
            break;
    }
    detail::EnvCore* core = detail::EnvCore::From(from);
    if (!core->L) throw ScriptError{"the Lua environment of this value has been disposed"};
    // luaL_ref pops this copy, leaving the stack of `from` unchanged. The reference keeps the
    // original from being collected until the last proxy sharing the Handle is gone.
    lua_pushvalue(from, idx);
    int ref = luaL_ref(from, LUA_REGISTRYINDEX);
    PushProxy(to, std::make_shared<detail::Handle>(core->shared_from_this(), ref, false, std::string()));
}

}  // namespace lua
