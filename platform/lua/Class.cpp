#include "lua/Class.h"

#include "lua/Keys.h"

namespace lua::detail {

namespace {

int PushWhereAndThrow(lua_State* L) { return lua_error(L); }

// (object, key): operations first, then properties; unknown keys read as nil.
int IndexFn(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TUSERDATA) {
        auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int r = a->get(L, a);
        return r < 0 ? PushWhereAndThrow(L) : r;
    }
    return 0;
}

const char* KeyText(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TSTRING ? lua_tostring(L, idx) : luaL_typename(L, idx);
}

// (object, key, value)
int NewIndexFn(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
        auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int r = a->set(L, a, 3);
        return r < 0 ? PushWhereAndThrow(L) : 0;
    }
    lua_pop(L, 1);
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    lua_pushvalue(L, 2);
    bool readOnly = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    luaL_where(L, 1);
    if (readOnly) lua_pushfstring(L, "%s.%s is read-only", c->name.c_str(), KeyText(L, 2));
    else lua_pushfstring(L, "%s has no field '%s' to set", c->name.c_str(), KeyText(L, 2));
    lua_concat(L, 2);
    return lua_error(L);
}

// (class table, key): class-wide properties (raw fields are found before this).
int StaticIndexFn(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
        auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int r = a->get(L, a);
        return r < 0 ? PushWhereAndThrow(L) : r;
    }
    return 0;
}

int StaticNewIndexFn(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
        auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        int r = a->set(L, a, 3);
        return r < 0 ? PushWhereAndThrow(L) : 0;
    }
    lua_pop(L, 1);
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    lua_pushvalue(L, 2);
    bool readOnly = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    luaL_where(L, 1);
    if (readOnly) lua_pushfstring(L, "%s.%s is read-only", c->qualified.c_str(), KeyText(L, 2));
    else lua_pushfstring(L, "cannot add the field '%s' to the class %s", KeyText(L, 2), c->qualified.c_str());
    lua_concat(L, 2);
    return lua_error(L);
}

int NoConstructor(lua_State* L) {
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    luaL_where(L, 1);
    lua_pushfstring(L, "%s cannot be constructed from Lua", c->qualified.c_str());
    lua_concat(L, 2);
    return lua_error(L);
}

int ToStringFn(lua_State* L) {
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    Box* b = nullptr;
    const ClassInfo* bc = BoxClass(L, 1, &b);
    if (!bc) bc = c;
    if (b && b->kind == BoxKind::Engine) {
        engine::Object* o = engine::ResolveObject(b->id);
        if (!o) {
            lua_pushfstring(L, "null (destroyed %s)", bc->name.c_str());
        } else {
            const std::string& n = o->name();
            lua_pushlstring(L, n.data(), n.size());
            lua_pushfstring(L, " (%s)", bc->name.c_str());
            lua_concat(L, 2);
        }
        return 1;
    }
    lua_pushfstring(L, "%s: %p", bc->name.c_str(), b ? BoxPointer(b) : nullptr);
    return 1;
}

int ClassToString(lua_State* L) {
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushfstring(L, "class %s", c->qualified.c_str());
    return 1;
}

void CopyTable(lua_State* L, int from, int to) {
    lua_pushnil(L);
    while (lua_next(L, from)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

void PushLight(lua_State* L, const void* p) { lua_pushlightuserdata(L, const_cast<void*>(p)); }

}  // namespace

void OpenClass(lua_State* L, ClassInfo* c, const char* ns, ClassSlots* s) {
    luaL_checkstack(L, 20, "binding a class");
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, c) == LUA_TTABLE) {
        s->mt = lua_gettop(L);
        lua_rawgetp(L, s->mt, &keys::kMethods);
        s->methods = lua_gettop(L);
        lua_rawgetp(L, s->mt, &keys::kGetters);
        s->getters = lua_gettop(L);
        lua_rawgetp(L, s->mt, &keys::kSetters);
        s->setters = lua_gettop(L);
        lua_rawgetp(L, s->mt, &keys::kClassTable);
        s->cls = lua_gettop(L);
        lua_getmetatable(L, s->cls);
        s->clsMeta = lua_gettop(L);
        lua_rawgetp(L, s->clsMeta, &keys::kStaticGetters);
        s->sgetters = lua_gettop(L);
        lua_rawgetp(L, s->clsMeta, &keys::kStaticSetters);
        s->ssetters = lua_gettop(L);
        return;
    }
    lua_pop(L, 1);

    int pmt = 0;
    if (c->parent) {
        if (!PushMetatable(L, c->parent))
            throw std::logic_error("Lua binding: bind " + c->parent->qualified + " before " + c->qualified);
        pmt = lua_gettop(L);
    }
    auto fresh = [L] {
        lua_newtable(L);
        return lua_gettop(L);
    };
    s->mt = fresh();
    s->methods = fresh();
    s->getters = fresh();
    s->setters = fresh();
    s->cls = fresh();
    s->clsMeta = fresh();
    s->sgetters = fresh();
    s->ssetters = fresh();

    if (pmt) {
        lua_rawgetp(L, pmt, &keys::kMethods);
        CopyTable(L, lua_gettop(L), s->methods);
        lua_pop(L, 1);
        lua_rawgetp(L, pmt, &keys::kGetters);
        CopyTable(L, lua_gettop(L), s->getters);
        lua_pop(L, 1);
        lua_rawgetp(L, pmt, &keys::kSetters);
        CopyTable(L, lua_gettop(L), s->setters);
        lua_pop(L, 1);
        lua_rawgetp(L, pmt, &keys::kClassTable);
        int pcls = lua_gettop(L);
        CopyTable(L, pcls, s->cls);
        lua_getmetatable(L, pcls);
        int pmeta = lua_gettop(L);
        lua_rawgetp(L, pmeta, &keys::kStaticGetters);
        CopyTable(L, lua_gettop(L), s->sgetters);
        lua_pop(L, 1);
        lua_rawgetp(L, pmeta, &keys::kStaticSetters);
        CopyTable(L, lua_gettop(L), s->ssetters);
        lua_pop(L, 3);
    }

    // Instance metatable.
    PushLight(L, c);
    lua_rawsetp(L, s->mt, &keys::kClass);
    lua_pushvalue(L, s->methods);
    lua_rawsetp(L, s->mt, &keys::kMethods);
    lua_pushvalue(L, s->getters);
    lua_rawsetp(L, s->mt, &keys::kGetters);
    lua_pushvalue(L, s->setters);
    lua_rawsetp(L, s->mt, &keys::kSetters);
    lua_pushvalue(L, s->cls);
    lua_rawsetp(L, s->mt, &keys::kClassTable);
    lua_pushvalue(L, s->methods);
    lua_pushvalue(L, s->getters);
    lua_pushcclosure(L, IndexFn, 2);
    lua_setfield(L, s->mt, "__index");
    lua_pushvalue(L, s->setters);
    lua_pushvalue(L, s->getters);
    PushLight(L, c);
    lua_pushcclosure(L, NewIndexFn, 3);
    lua_setfield(L, s->mt, "__newindex");
    PushLight(L, c);
    lua_pushcclosure(L, ToStringFn, 1);
    lua_setfield(L, s->mt, "__tostring");
    lua_pushstring(L, c->qualified.c_str());
    lua_setfield(L, s->mt, "__name");
    if (!c->engineObject && c->destruct) {
        PushLight(L, c);
        lua_pushcclosure(L, BoxGc, 1);
        lua_setfield(L, s->mt, "__gc");
    }

    // Class table.
    PushLight(L, c);
    lua_rawsetp(L, s->clsMeta, &keys::kClassTable);
    lua_pushvalue(L, s->sgetters);
    lua_rawsetp(L, s->clsMeta, &keys::kStaticGetters);
    lua_pushvalue(L, s->ssetters);
    lua_rawsetp(L, s->clsMeta, &keys::kStaticSetters);
    lua_pushvalue(L, s->sgetters);
    lua_pushcclosure(L, StaticIndexFn, 1);
    lua_setfield(L, s->clsMeta, "__index");
    lua_pushvalue(L, s->ssetters);
    lua_pushvalue(L, s->sgetters);
    PushLight(L, c);
    lua_pushcclosure(L, StaticNewIndexFn, 3);
    lua_setfield(L, s->clsMeta, "__newindex");
    PushLight(L, c);
    lua_pushcclosure(L, NoConstructor, 1);
    lua_setfield(L, s->clsMeta, "__call");
    PushLight(L, c);
    lua_pushcclosure(L, ClassToString, 1);
    lua_setfield(L, s->clsMeta, "__tostring");
    lua_pushvalue(L, s->clsMeta);
    lua_setmetatable(L, s->cls);

    lua_pushvalue(L, s->mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, c);

    if (lua_getglobal(L, ns) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, ns);
    }
    lua_pushvalue(L, s->cls);
    lua_setfield(L, -2, c->name.c_str());
    lua_pop(L, 1);
}

void SetAccessor(lua_State* L, const ClassSlots& s, const char* name, Accessor* a, bool isStatic) {
    int ud = lua_gettop(L);
    lua_pushvalue(L, ud);
    lua_setfield(L, isStatic ? s.sgetters : s.getters, name);
    if (a->set) {
        lua_pushvalue(L, ud);
        lua_setfield(L, isStatic ? s.ssetters : s.setters, name);
    } else {
        // A read-only property hides a writable one of the same name from a base class.
        lua_pushnil(L);
        lua_setfield(L, isStatic ? s.ssetters : s.setters, name);
    }
    lua_pop(L, 1);
}

void ThrowNoOverload(lua_State* L, int firstArg) {
    std::string types = "(";
    for (int i = firstArg; i <= lua_gettop(L); ++i) {
        if (i > firstArg) types += ", ";
        types += TypeOf(L, i);
    }
    types += ")";
    throw NoOverloadError{types};
}

namespace {
std::string Range(int min, int max) {
    if (min == max) return std::to_string(min);
    return std::to_string(min) + " to " + std::to_string(max);
}
}  // namespace

void PushCallError(lua_State* L, const char* name, int firstArg, bool method, const ClassInfo* selfClass) {
    std::string msg;
    std::string n = name;
    try {
        throw;
    } catch (const CountError& e) {
        msg = "wrong number of arguments to '" + n + "' (expected " + Range(e.min, e.max) + ", got " +
              std::to_string(e.given) + ")";
    } catch (const SelfError& e) {
        msg = "bad self to '" + n + "' (" + (selfClass ? selfClass->name : std::string("object")) + " expected, got " +
              e.got + "; call operations with ':')";
    } catch (const DestroyedError& e) {
        if (method && e.index == 1) msg = n + ": the " + e.className + " has been destroyed";
        else
            msg = "bad argument #" + std::to_string(e.index - firstArg + 1) + " to '" + n + "' (the " + e.className +
                  " has been destroyed)";
    } catch (const ArgError& e) {
        msg = "bad argument #" + std::to_string(e.index - firstArg + 1) + " to '" + n + "' (" + e.message + ")";
    } catch (const NoOverloadError& e) {
        msg = "no variant of '" + n + "' takes " + e.types;
    } catch (const ScriptError& e) {
        msg = e.message;
    } catch (const std::exception& e) {
        msg = n + ": " + e.what();
    } catch (...) {
        msg = n + ": unknown C++ exception";
    }
    PushErrorMessage(L, name, msg);
}

void PushAccessError(lua_State* L, const char* name, bool setting, const ClassInfo* selfClass) {
    std::string msg;
    std::string n = name;
    try {
        throw;
    } catch (const SelfError& e) {
        msg = "bad self to '" + n + "' (" + (selfClass ? selfClass->name : std::string("object")) + " expected, got " +
              e.got + ")";
    } catch (const DestroyedError& e) {
        if (e.index == 1) msg = n + ": the " + e.className + " has been destroyed";
        else msg = "bad value for '" + n + "' (the " + e.className + " has been destroyed)";
    } catch (const ArgError& e) {
        msg = setting ? "bad value for '" + n + "' (" + e.message + ")" : n + ": " + e.message;
    } catch (const ScriptError& e) {
        msg = e.message;
    } catch (const std::exception& e) {
        msg = n + ": " + e.what();
    } catch (...) {
        msg = n + ": unknown C++ exception";
    }
    PushErrorMessage(L, name, msg);
}

}  // namespace lua::detail
