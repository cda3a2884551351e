/*
 * Builds the Lua tables behind each bound class and serves field access, assignment and text
 * conversion on them. OpenClass creates an instance metatable, a class table with its own
 * metatable, and separate tables for methods, getters and setters; the closures it installs find
 * those tables as upvalues. A class starts with a copy of its parent's entries, so lookups never
 * climb a chain, and parents have to be bound first. Accessors report failure by pushing a message
 * and returning a negative number; the Lua error is raised by their caller.
 */
#include "lua/Class.h"

#include "lua/Keys.h"

namespace lua::detail {

namespace {

// The accessor stored under the key (argument 2) in the table upvalue `up`, or null.
const Accessor* AccessorAt(lua_State* L, int up) {
    // The key is copied because lua_rawget replaces the top of the stack with the result; argument
    // 2 must survive for later lookups and messages.
    lua_pushvalue(L, 2);
    const Accessor* a = lua_rawget(L, lua_upvalueindex(up)) == LUA_TUSERDATA
                            ? static_cast<const Accessor*>(lua_touserdata(L, -1))
                            : nullptr;
    lua_pop(L, 1);
    return a;
}

int CallGetter(lua_State* L, const Accessor* a) {
    // A negative result means the accessor has left an error message on the stack. lua_error is
    // called here, outside the accessor, because it may jump out without running C++ destructors.
    int r = a->get(L, a);
    return r < 0 ? lua_error(L) : r;
}

// (object, key): operations first, then properties; unknown keys read as nil.
int IndexFn(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    if (const Accessor* a = AccessorAt(L, 2)) return CallGetter(L, a);
    return 0;
}

const char* KeyText(lua_State* L, int idx) {
    // lua_tostring would turn a number key into a string in place, so it is used for real strings
    // only; other keys are shown by their type name.
    return lua_type(L, idx) == LUA_TSTRING ? lua_tostring(L, idx) : luaL_typename(L, idx);
}

// (object or class table, key, value); upvalues: setters, getters, the ClassInfo.
int SetOrRefuse(lua_State* L, bool isStatic) {
    if (const Accessor* a = AccessorAt(L, 1)) {
        int r = a->set(L, a, 3);
        return r < 0 ? lua_error(L) : 0;
    }
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    lua_pushvalue(L, 2);
    // A key with a getter but no setter exists and is read-only; with neither it is unknown. The
    // two cases get different messages.
    bool readOnly = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    luaL_where(L, 1);
    const char* cls = isStatic ? c->qualified.c_str() : c->name.c_str();
    if (readOnly) lua_pushfstring(L, "%s.%s is read-only", cls, KeyText(L, 2));
    else if (isStatic) lua_pushfstring(L, "cannot add the field '%s' to the class %s", KeyText(L, 2), cls);
    else lua_pushfstring(L, "%s has no field '%s' to set", cls, KeyText(L, 2));
    lua_concat(L, 2);
    return lua_error(L);
}

int NewIndexFn(lua_State* L) { return SetOrRefuse(L, false); }

// (class table, key): class-wide properties (raw fields are found before this).
int StaticIndexFn(lua_State* L) {
    if (const Accessor* a = AccessorAt(L, 1)) return CallGetter(L, a);
    return 0;
}

int StaticNewIndexFn(lua_State* L) { return SetOrRefuse(L, true); }

// Default __call of a class table; Class::Constructor overwrites it.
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
    // The class recorded for the box is preferred; the closure's own class stands in when argument
    // 1 has none.
    const ClassInfo* bc = BoxClass(L, 1, &b);
    if (!bc) bc = c;
    if (b && b->kind == BoxKind::Engine) {
        // Engine objects are held by id, so one already destroyed resolves to null and is printed
        // as such instead of being touched.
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

// Both indexes must be absolute, since the loop pushes values. lua_next needs the key left on the
// stack, so the key is duplicated and moved under the value: key, value becomes key, key, value,
// and lua_rawset consumes the last two.
void CopyTable(lua_State* L, int from, int to) {
    lua_pushnil(L);
    while (lua_next(L, from)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

void PushLight(lua_State* L, const void* p) { lua_pushlightuserdata(L, const_cast<void*>(p)); }

// Pushes t[key] (a private key) and gives its stack index.
int PushSub(lua_State* L, int t, const void* key) {
    lua_rawgetp(L, t, key);
    return lua_gettop(L);
}

// Copies the entries of from[key] into the table at `to`.
void CopySub(lua_State* L, int from, const void* key, int to) {
    CopyTable(L, PushSub(L, from, key), to);
    lua_pop(L, 1);
}

// t[key] = the value at stack index v.
void SetSub(lua_State* L, int t, const void* key, int v) {
    lua_pushvalue(L, v);
    lua_rawsetp(L, t, key);
}

// An int names a stack slot to capture, while a ClassInfo pointer is captured as light userdata;
// SetClosure picks the overload per argument.
void PushUpvalue(lua_State* L, int idx) { lua_pushvalue(L, idx); }
void PushUpvalue(lua_State* L, const ClassInfo* c) { PushLight(L, c); }

// t[name] = fn, closed over the given stack values and class pointers.
template <class... Up>
void SetClosure(lua_State* L, int t, const char* name, lua_CFunction fn, Up... up) {
    (PushUpvalue(L, up), ...);
    lua_pushcclosure(L, fn, int(sizeof...(Up)));
    lua_setfield(L, t, name);
}

}  // namespace

// On return the eight tables stay on the stack, with their absolute indexes in the slots, above
// the parent's metatable if there is one; the caller restores the stack.
void OpenClass(lua_State* L, ClassInfo* c, const char* ns, ClassSlots* s) {
    luaL_checkstack(L, 20, "binding a class");
    // The registry entry is keyed by the ClassInfo address, so binding the same class again in
    // this state adds to the existing tables.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, c) == LUA_TTABLE) {
        s->mt = lua_gettop(L);
        s->methods = PushSub(L, s->mt, &keys::kMethods);
        s->getters = PushSub(L, s->mt, &keys::kGetters);
        s->setters = PushSub(L, s->mt, &keys::kSetters);
        s->cls = PushSub(L, s->mt, &keys::kClassTable);
        lua_getmetatable(L, s->cls);
        s->clsMeta = lua_gettop(L);
        s->sgetters = PushSub(L, s->clsMeta, &keys::kStaticGetters);
        s->ssetters = PushSub(L, s->clsMeta, &keys::kStaticSetters);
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

    // Parent entries go in first so that the class's own members, added later, replace those of
    // the same name. Members bound to the parent after this point do not reach the child.
    if (pmt) {
        CopySub(L, pmt, &keys::kMethods, s->methods);
        CopySub(L, pmt, &keys::kGetters, s->getters);
        CopySub(L, pmt, &keys::kSetters, s->setters);
        int pcls = PushSub(L, pmt, &keys::kClassTable);
        CopyTable(L, pcls, s->cls);
        lua_getmetatable(L, pcls);
        int pmeta = lua_gettop(L);
        CopySub(L, pmeta, &keys::kStaticGetters, s->sgetters);
        CopySub(L, pmeta, &keys::kStaticSetters, s->ssetters);
        lua_pop(L, 2);
    }

    // Instance metatable.
    PushLight(L, c);
    lua_rawsetp(L, s->mt, &keys::kClass);
    SetSub(L, s->mt, &keys::kMethods, s->methods);
    SetSub(L, s->mt, &keys::kGetters, s->getters);
    SetSub(L, s->mt, &keys::kSetters, s->setters);
    SetSub(L, s->mt, &keys::kClassTable, s->cls);
    // The order of the upvalues is a contract with the callbacks: IndexFn reads methods as 1 and
    // getters as 2.
    SetClosure(L, s->mt, "__index", IndexFn, s->methods, s->getters);
    SetClosure(L, s->mt, "__newindex", NewIndexFn, s->setters, s->getters, c);
    SetClosure(L, s->mt, "__tostring", ToStringFn, c);
    lua_pushstring(L, c->qualified.c_str());
    lua_setfield(L, s->mt, "__name");
    // Lua only marks an object for finalization if __gc is present when the metatable is set, so
    // it is installed before any box can use this table.
    if (!c->engineObject && c->destruct) SetClosure(L, s->mt, "__gc", BoxGc, c);

    // Class table.
    PushLight(L, c);
    // The same private key means two things: here it holds the ClassInfo pointer, in the instance
    // metatable it holds the class table.
    lua_rawsetp(L, s->clsMeta, &keys::kClassTable);
    SetSub(L, s->clsMeta, &keys::kStaticGetters, s->sgetters);
    SetSub(L, s->clsMeta, &keys::kStaticSetters, s->ssetters);
    SetClosure(L, s->clsMeta, "__index", StaticIndexFn, s->sgetters);
    SetClosure(L, s->clsMeta, "__newindex", StaticNewIndexFn, s->ssetters, s->sgetters, c);
    SetClosure(L, s->clsMeta, "__call", NoConstructor, c);
    SetClosure(L, s->clsMeta, "__tostring", ClassToString, c);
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
        // Rethrows the exception being handled to sort it by type, so this may only run inside a
        // catch block.
        throw;
    } catch (const CountError& e) {
        msg = "wrong number of arguments to '" + n + "' (expected " + Range(e.min, e.max) + ", got " +
              std::to_string(e.given) + ")";
    } catch (const SelfError& e) {
        msg = "bad self to '" + n + "' (" + (selfClass ? selfClass->name : std::string("object")) + " expected, got " +
              e.got + "; call operations with ':')";
    } catch (const DestroyedError& e) {
        // Index 1 of a method is the object itself; other stack indexes are shifted to what the
        // script counts. With firstArg 2, index 3 is reported as argument #2.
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
        // Index 1 is the object whose property is accessed, another index the assigned value.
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
