/*
 * Builds the Lua side of C++ classes and answers what scripts do with it. OpenClass makes or finds
 * a class's instance metatable, class table and member tables in a Lua state, and ClassBuilder's
 * Add methods fill them. Reads and writes that miss make Inherit copy the base class's members in,
 * once per metatable, so a base must be bound before its derived classes. C++ exceptions from
 * calls and accessors are worded by PushError and raised as Lua errors outside the catch block.
 * The first builder of a class also records its members in a store shared by all Lua states, which
 * BoundClasses and MemberTypeText describe.
 */
#include "lua/Class.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "lua/Keys.h"

namespace lua::detail {

namespace {

// The accessor stored under the key (argument 2) in the table upvalue `up`, or null.
const Accessor* AccessorAt(lua_State* L, int up) {
    lua_pushvalue(L, 2);
    const Accessor* a = lua_rawget(L, lua_upvalueindex(up)) == LUA_TUSERDATA
                            ? static_cast<const Accessor*>(lua_touserdata(L, -1))
                            : nullptr;
    // The pointer outlives the pop because the table still holds the userdata. A `false` entry,
    // which AddAccessor stores for a read-only property, is no userdata and so gives null.
    lua_pop(L, 1);
    return a;
}

// Picks the wording in PushError: calls name an argument number, writes speak of a bad value,
// reads give the plain message.
enum class Site { Call, Get, Set };

// Formats the pending exception of a call or a property access as a Lua error message
// and pushes it.
void PushError(lua_State* L, const char* name, Site site, int firstArg, bool method, const ClassInfo* self);

int CallGetter(lua_State* L, const Accessor* a) {
    int r;
    try {
        r = a->get(L, a);
    } catch (...) {
        PushError(L, a->name, Site::Get, 1, true, a->self);
        r = -1;
    }
    // lua_error does not return, and a longjmp out of the catch block would skip the destruction
    // of the exception. So the handler only notes the failure in r and the error is raised here.
    return r < 0 ? lua_error(L) : r;
}

int CallSetter(lua_State* L, const Accessor* a, int valueIdx) {
    bool failed = false;
    try {
        a->set(L, a, valueIdx);
    } catch (...) {
        PushError(L, a->name, Site::Set, 1, true, a->self);
        failed = true;
    }
    return failed ? lua_error(L) : 0;
}

// Copies the members of the base classes into the class of the instance metatable at `mt`
// the first time a key is not found in its own: a class gets its inherited members only once
// a script looks one up, not when it is bound. False when they were there already.
bool Inherit(lua_State* L, int mt);

// (object, key): operations first, then properties; unknown keys read as nil. Upvalues: the
// methods, the getters, the instance metatable.
int IndexFn(lua_State* L) {
    // Runs at most twice: Inherit returns true the first time, and the look-up is repeated with
    // the copied members; after that it returns false and the key reads as nil.
    for (;;) {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
        lua_pop(L, 1);
        if (const Accessor* a = AccessorAt(L, 2)) return CallGetter(L, a);
        if (!Inherit(L, lua_upvalueindex(3))) return 0;
    }
}

// lua_tostring would change a number in place, so it is used on real strings alone; any other key
// is shown by its type name.
const char* KeyText(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TSTRING ? lua_tostring(L, idx) : luaL_typename(L, idx);
}

// (object or class table, key, value); upvalues: setters, getters, the ClassInfo, the
// instance metatable.
int SetOrRefuse(lua_State* L, bool isStatic) {
    // A key without a setter may still have one in a base class, so Inherit runs before the write
    // is refused.
    do {
        if (const Accessor* a = AccessorAt(L, 1)) return CallSetter(L, a, 3);
    } while (Inherit(L, lua_upvalueindex(4)));
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    lua_pushvalue(L, 2);
    // A getter without a setter means the property exists but is read-only, which deserves a
    // different message from an unknown field.
    bool readOnly = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    // Level 1 is the script code that made the assignment, so the message starts with its file and
    // line.
    luaL_where(L, 1);
    const char* cls = isStatic ? c->qualified.c_str() : c->name.c_str();
    if (readOnly)
        lua_pushfstring(L, "%s.%s is read-only", cls, KeyText(L, 2));
    else if (isStatic)
        lua_pushfstring(L, "cannot add the field '%s' to the class %s", KeyText(L, 2), cls);
    else
        lua_pushfstring(L, "%s has no field '%s' to set", cls, KeyText(L, 2));
    lua_concat(L, 2);
    return lua_error(L);
}

int NewIndexFn(lua_State* L) {
    return SetOrRefuse(L, false);
}

// (class table, key): class-wide properties (raw fields are found before this). Upvalues:
// the static getters, the instance metatable.
int StaticIndexFn(lua_State* L) {
    // Inherit copies both static getters and raw fields. After it the class table is read raw,
    // since Lua had looked there before the copy, and the next round tries the getters again.
    for (;;) {
        if (const Accessor* a = AccessorAt(L, 1)) return CallGetter(L, a);
        if (!Inherit(L, lua_upvalueindex(2))) return 0;
        lua_pushvalue(L, 2);
        if (lua_rawget(L, 1) != LUA_TNIL) return 1;  // an inherited field of the class table
        lua_pop(L, 1);
    }
}

int StaticNewIndexFn(lua_State* L) {
    return SetOrRefuse(L, true);
}

// next() over a table, for __pairs.
int RawNext(lua_State* L) {
    // Pads a missing key with nil, which starts the traversal, and drops extra arguments.
    lua_settop(L, 2);
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

// pairs(class table): its own and its inherited fields. Upvalue: the instance metatable.
int ClassPairs(lua_State* L) {
    // Must come before the traversal: a missed look-up inside the loop could otherwise add
    // inherited fields, and Lua does not allow new keys in a table while next walks it.
    Inherit(L, lua_upvalueindex(1));
    lua_pushcfunction(L, RawNext);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// The default __call of a class table; AddFunction replaces it when a constructor is bound.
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
    // The box's own class is preferred to the upvalue, which serves when the argument is no box.
    if (!bc) bc = c;
    if (b && b->kind == BoxKind::Engine) {
        // An engine box holds an id, not a pointer, so it can outlive its object; a destroyed one
        // prints as null. A live object named Door of class Actor gives "Door (Actor)".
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

// Copies the entries of the table at `from` whose keys the table at `to` does not hold.
void CopyAbsent(lua_State* L, int from, int to) {
    // Relative indices would shift with the pushes below. lua_absindex leaves upvalue indices
    // unchanged.
    from = lua_absindex(L, from), to = lua_absindex(L, to);
    lua_pushnil(L);
    while (lua_next(L, from)) {
        lua_pushvalue(L, -2);
        // A key already present wins, so derived members hide those of the base. `false` counts as
        // present. Popping two values leaves the key for lua_next.
        if (lua_rawget(L, to) != LUA_TNIL) {
            lua_pop(L, 2);
            continue;
        }
        lua_pop(L, 1);
        // Puts a second copy of the key below the value: rawset consumes that pair, and the first
        // copy remains for lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

void PushLight(lua_State* L, const void* p) {
    lua_pushlightuserdata(L, const_cast<void*>(p));
}

// Pushes t[key] (a private key) and gives its stack index.
int PushSub(lua_State* L, int t, const void* key) {
    lua_rawgetp(L, t, key);
    return lua_gettop(L);
}

// t[key] = the value at stack index v.
void SetSub(lua_State* L, int t, const void* key, int v) {
    lua_pushvalue(L, v);
    lua_rawsetp(L, t, key);
}

// The overloads let SetClosure mix its arguments: an int is a stack index whose value is pushed, a
// ClassInfo pointer becomes light userdata.
void PushUpvalue(lua_State* L, int idx) {
    lua_pushvalue(L, idx);
}
void PushUpvalue(lua_State* L, const ClassInfo* c) {
    PushLight(L, c);
}

// Copies the entries of from[key] that to[key] lacks (both tables at stack indices).
void InheritSub(lua_State* L, int from, int to, const void* key) {
    lua_rawgetp(L, from, key);
    lua_rawgetp(L, to, key);
    CopyAbsent(L, -2, -1);
    lua_pop(L, 2);
}

// Copies methods, getters, setters, class table fields and static accessors. Operators set on the
// instance metatable and the constructor in the class table's metatable are not copied. Since this
// happens once, a member added to the base afterwards does not reach the class.
bool Inherit(lua_State* L, int mt) {
    mt = lua_absindex(L, mt);
    luaL_checkstack(L, 12, "inheriting members");
    if (lua_rawgetp(L, mt, &keys::kInherited) != LUA_TNIL) {
        lua_pop(L, 1);
        return false;
    }
    lua_pop(L, 1);
    // The mark is set before the copying and also for a class without a base, so later misses end
    // at the test above.
    lua_pushboolean(L, 1);
    lua_rawsetp(L, mt, &keys::kInherited);
    lua_rawgetp(L, mt, &keys::kClass);
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!c || !c->parent || !PushMetatable(L, c->parent)) return true;
    const int pmt = lua_gettop(L);
    // With C derived from B and B from A, B first takes A's members, so copying from the direct
    // base is enough for C.
    Inherit(L, pmt);  // the base class first gets its own bases' members
    InheritSub(L, pmt, mt, &keys::kMethods);
    InheritSub(L, pmt, mt, &keys::kGetters);
    InheritSub(L, pmt, mt, &keys::kSetters);
    // The class tables: static fields and operations, class-wide properties.
    lua_rawgetp(L, pmt, &keys::kClassTable);
    const int pcls = lua_gettop(L);
    lua_rawgetp(L, mt, &keys::kClassTable);
    const int cls = lua_gettop(L);
    CopyAbsent(L, pcls, cls);
    // The static accessors hang on the metatables of the two class tables, which now lie on top of
    // the stack, the base's below the derived one's.
    lua_getmetatable(L, pcls);
    lua_getmetatable(L, cls);
    InheritSub(L, lua_gettop(L) - 1, lua_gettop(L), &keys::kStaticGetters);
    InheritSub(L, lua_gettop(L) - 1, lua_gettop(L), &keys::kStaticSetters);
    // Drops the base's metatable and everything pushed after it, leaving the stack as it was on
    // entry.
    lua_settop(L, pmt - 1);
    return true;
}

// t[name] = fn, closed over the given stack values and class pointers.
template <class... Up>
void SetClosure(lua_State* L, int t, const char* name, lua_CFunction fn, Up... up) {
    (PushUpvalue(L, up), ...);
    lua_pushcclosure(L, fn, int(sizeof...(Up)));
    lua_setfield(L, t, name);
}

}  // namespace

// Both paths leave eight tables on the stack and store their absolute indices in s. These stay
// valid until the stack is cut below them, which ClassBuilder's destructor does.
void OpenClass(lua_State* L, ClassInfo* c, const char* ns, ClassSlots* s) {
    luaL_checkstack(L, 20, "binding a class");
    // The address of the ClassInfo is the registry key, so there is one metatable per class and
    // Lua state, and binding the class again adds to the existing tables.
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

    // The base's members are copied in at the first look-up that misses (Inherit).
    if (c->parent) {
        // Checked at binding time so that a wrong order fails here with both names, not later as
        // silently missing members.
        if (!PushMetatable(L, c->parent))
            throw std::logic_error("Lua binding: bind " + c->parent->qualified + " before " + c->qualified);
        lua_pop(L, 1);
    }
    // The two metatables are made at their full size (the keys set below), so filling them
    // never grows them.
    auto fresh = [L](int fields = 0) {
        lua_createtable(L, 0, fields);
        return lua_gettop(L);
    };
    s->mt = fresh(12);
    s->methods = fresh();
    s->getters = fresh();
    s->setters = fresh();
    s->cls = fresh();
    s->clsMeta = fresh(8);
    s->sgetters = fresh();
    s->ssetters = fresh();

    // Instance metatable.
    PushLight(L, c);
    // Inherit reads this entry to find the class and its parent.
    lua_rawsetp(L, s->mt, &keys::kClass);
    SetSub(L, s->mt, &keys::kMethods, s->methods);
    SetSub(L, s->mt, &keys::kGetters, s->getters);
    SetSub(L, s->mt, &keys::kSetters, s->setters);
    SetSub(L, s->mt, &keys::kClassTable, s->cls);
    // The upvalues must come in the order the handler numbers them; IndexFn reads methods as 1,
    // getters as 2 and the metatable as 3.
    SetClosure(L, s->mt, "__index", IndexFn, s->methods, s->getters, s->mt);
    SetClosure(L, s->mt, "__newindex", NewIndexFn, s->setters, s->getters, c, s->mt);
    SetClosure(L, s->mt, "__tostring", ToStringFn, c);
    lua_pushstring(L, c->qualified.c_str());
    lua_setfield(L, s->mt, "__name");
    // Lua marks a value for finalisation only if __gc is present when the metatable is set, so the
    // field must exist before the first box of the class is made.
    if (!c->engineObject && c->destruct) SetClosure(L, s->mt, "__gc", BoxGc, c);

    // Class table.
    PushLight(L, c);
    // The same key has two meanings: here it holds the ClassInfo pointer, in the instance
    // metatable it holds the class table.
    lua_rawsetp(L, s->clsMeta, &keys::kClassTable);
    SetSub(L, s->clsMeta, &keys::kStaticGetters, s->sgetters);
    SetSub(L, s->clsMeta, &keys::kStaticSetters, s->ssetters);
    SetClosure(L, s->clsMeta, "__index", StaticIndexFn, s->sgetters, s->mt);
    // SetOrRefuse serves this handler and NewIndexFn, so both closures keep the order setters,
    // getters, class, metatable.
    SetClosure(L, s->clsMeta, "__newindex", StaticNewIndexFn, s->ssetters, s->sgetters, c, s->mt);
    SetClosure(L, s->clsMeta, "__pairs", ClassPairs, s->mt);
    SetClosure(L, s->clsMeta, "__call", NoConstructor, c);
    SetClosure(L, s->clsMeta, "__tostring", ClassToString, c);
    lua_pushvalue(L, s->clsMeta);
    lua_setmetatable(L, s->cls);

    lua_pushvalue(L, s->mt);
    lua_rawsetp(L, LUA_REGISTRYINDEX, c);

    // Creates the namespace on first use; a global of that name that is not a table is replaced.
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

// Runs a bound function whose userdata, upvalue 1, begins with an FnHeader. `body` returns its
// number of results; a negative number means that the error value is on top of the stack.
int Guard(lua_State* L, int (*body)(lua_State*, void*), int firstArg, bool method) {
    void* data = lua_touserdata(L, lua_upvalueindex(1));
    const FnHeader* h = static_cast<const FnHeader*>(data);
    int r;
    try {
        r = body(L, data);
    } catch (...) {
        PushError(L, h->name, Site::Call, firstArg, method, h->self);
        r = -1;
    }
    return r < 0 ? lua_error(L) : r;
}

// Turns a failed conversion of argument 1 into a SelfError, so that the message speaks of a bad
// self and can hint at ':' instead of blaming argument 1.
void* SelfPointerOf(lua_State* L, const ClassInfo* want) {
    try {
        return ToPointerOf(L, 1, want, false);
    } catch (const ArgError&) {
        throw SelfError{TypeOf(L, 1)};
    }
}

void ThrowCount(int given, int min, int max) {
    throw CountError{given, min, max};
}

// Lists the types from firstArg on, so self is left out for a method. A call without arguments
// gives "()".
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

// Gives "2" for 2 and 2, and "1 to 3" for 1 and 3.
std::string Range(int min, int max) {
    if (min == max) return std::to_string(min);
    return std::to_string(min) + " to " + std::to_string(max);
}

void PushError(lua_State* L, const char* name, Site site, int firstArg, bool method, const ClassInfo* self) {
    std::string msg;
    std::string n = name;
    bool call = site == Site::Call;
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type. It
        // must therefore be called from a catch block; without a current exception the program
        // would terminate.
        throw;
    } catch (const CountError& e) {
        msg = "wrong number of arguments to '" + n + "' (expected " + Range(e.min, e.max) + ", got " +
              std::to_string(e.given) + ")";
    } catch (const SelfError& e) {
        msg = "bad self to '" + n + "' (" + (self ? self->name : std::string("object")) + " expected, got " +
              e.got + (call ? "; call operations with ':')" : ")");
    } catch (const DestroyedError& e) {
        // Stack index 1 of a method is the object itself, so no argument number is given.
        if (method && e.index == 1)
            msg = n + ": the " + e.className + " has been destroyed";
        else if (call)
            msg = "bad argument #" + std::to_string(e.index - firstArg + 1) + " to '" + n + "' (the " +
                  e.className + " has been destroyed)";
        else
            msg = "bad value for '" + n + "' (the " + e.className + " has been destroyed)";
    } catch (const ArgError& e) {
        if (call)
            msg = "bad argument #" + std::to_string(e.index - firstArg + 1) + " to '" + n + "' (" +
                  e.message + ")";
        else if (site == Site::Set)
            msg = "bad value for '" + n + "' (" + e.message + ")";
        else
            msg = n + ": " + e.message;
    } catch (const NoOverloadError& e) {
        msg = "no variant of '" + n + "' takes " + e.types;
    } catch (const ScriptError& e) {
        // Passed on without the function's name, unlike the other cases.
        msg = e.message;
    } catch (const std::exception& e) {
        msg = n + ": " + e.what();
    } catch (...) {
        msg = n + ": unknown C++ exception";
    }
    // Leaves the message on the stack; the caller raises it once its catch block has ended.
    PushErrorMessage(L, name, msg);
}

// ---------------------------------------------------------------- the recorded API

struct ApiStore {
    std::mutex mutex;
    std::deque<ClassApi> classes;
    std::map<const ClassInfo*, ClassApi*> byClass;
    std::vector<NamespaceEnumApi> enums;
};

ApiStore& Store() {
    // Allocated and not deleted, so code that runs during static destruction can still use it.
    static auto* s = new ApiStore();
    return *s;
}

void PushEnumTable(lua_State* L, const EnumItem* items, size_t n) {
    lua_createtable(L, 0, int(n));
    for (size_t i = 0; i < n; ++i) {
        lua_pushinteger(L, lua_Integer(items[i].value));
        lua_setfield(L, -2, items[i].name);
    }
}

}  // namespace

// Without a parent the fields parent and toParent are left as they were. The qualified name,
// "ns.name", is what messages and type texts show.
ClassInfo& InitClass(ClassInfo& info, const char* name, const char* ns, const ClassInfo* parent,
                     void* (*toParent)(void*)) {
    info.name = name;
    info.qualified = std::string(ns) + "." + name;
    if (parent) {
        info.parent = parent;
        info.toParent = toParent;
    }
    RegisterClassType(&info);
    return info;
}

ClassBuilder::ClassBuilder(lua_State* L, ClassInfo& info, const char* ns)
    : L(L), info(info), m_top(lua_gettop(L)) {
    OpenClass(L, &info, ns, &s);
    ApiStore& store = Store();
    std::lock_guard lock(store.mutex);
    // Another Lua state binding the same class finds it here. m_api is then not set, and Record
    // skips the members so that they are not listed twice.
    if (store.byClass.count(&info)) return;
    ClassApi& api = store.classes.emplace_back();
    api.cls = &info;
    api.ns = ns;
    store.byClass[&info] = &api;
    m_api = &api;
}

ClassBuilder::~ClassBuilder() {
    lua_settop(L, m_top);
}

// Returns null when this builder is not recording, so callers must test the result. They fill in
// the entry at once, before the next member is added.
MemberApi* ClassBuilder::Record(MemberKind kind, const char* name) {
    if (!m_api) return nullptr;
    std::lock_guard lock(Store().mutex);
    MemberApi& m = m_api->members.emplace_back();
    m.kind = kind;
    m.name = name;
    return &m;
}

// Takes the value on top of the stack and pops it.
void ClassBuilder::RawSet(const char* name) {
    // Class tables refuse new fields through __newindex: set them raw.
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, s.cls);
}

void ClassBuilder::AddFunction(MemberKind kind, const char* name, lua_CFunction thunk,
                               const Signature* const* sigs, const ClassInfo* self, const void* fn,
                               size_t fnSize, size_t fnOffset) {
    std::string shown = kind == MemberKind::Constructor ? info.name
                        : kind == MemberKind::Method    ? info.name + ":" + name
                                                        : info.name + "." + name;
    // One userdata holds the FnHeader at offset 0 and the callable's bytes at fnOffset. The bytes
    // are copied with memcpy and no destructor is run for them, so the callable must be trivially
    // copyable.
    void* mem = lua_newuserdatauv(L, fnOffset + fnSize, 0);
    // Guard reads the name in later calls, when `shown` is gone, so the header takes the pointer
    // that Intern returns.
    new (mem) FnHeader{Intern(shown), self};
    std::memcpy(static_cast<char*>(mem) + fnOffset, fn, fnSize);
    lua_pushcclosure(L, thunk, 1);
    switch (kind) {
        case MemberKind::Constructor:
            // Calling the class table constructs an object; this takes the place of NoConstructor.
            lua_setfield(L, s.clsMeta, "__call");
            break;
        case MemberKind::Method:
            lua_setfield(L, s.methods, name);
            break;
        case MemberKind::Meta:
            // Goes straight into the instance metatable, so it can replace a default such as
            // __tostring.
            lua_setfield(L, s.mt, name);
            break;
        default:
            RawSet(name);
            break;
    }
    if (MemberApi* m = Record(kind, kind == MemberKind::Constructor ? info.name.c_str() : name))
        for (; *sigs; ++sigs) m->signatures.push_back(*sigs);
}

// f is called without Guard, so C++ exceptions must not leave it. No signature is recorded, and
// MemberTypeText shows it as "function".
void ClassBuilder::AddRaw(MemberKind kind, const char* name, lua_CFunction f) {
    lua_pushcfunction(L, f);
    if (kind == MemberKind::Method)
        lua_setfield(L, s.methods, name);
    else
        RawSet(name);
    Record(kind, name);
}

// A null self marks a class-wide property. The userdata is sized by the end of the setter, so the
// setter must be laid out after the Accessor and the getter.
void ClassBuilder::AddAccessor(const char* name, const AccessorKind& kind, const void* getter,
                               const void* setter, const ClassInfo* self, TypeFn type) {
    const bool isStatic = self == nullptr;
    void* mem = lua_newuserdatauv(L, kind.sOffset + kind.sSize, 0);
    auto* ud = new (mem) Accessor{kind.get, kind.set, Intern(info.name + "." + name), self};
    std::memcpy(static_cast<char*>(mem) + kind.gOffset, getter, kind.gSize);
    std::memcpy(static_cast<char*>(mem) + kind.sOffset, setter, kind.sSize);
    int idx = lua_gettop(L);
    lua_pushvalue(L, idx);
    lua_setfield(L, isStatic ? s.sgetters : s.getters, name);
    // A read-only property hides a writable one of the same name from a base class (false
    // keeps the base's setter from being inherited).
    if (ud->set)
        lua_pushvalue(L, idx);
    else
        lua_pushboolean(L, 0);
    lua_setfield(L, isStatic ? s.ssetters : s.setters, name);
    lua_pop(L, 1);
    if (MemberApi* m = Record(isStatic ? MemberKind::StaticProperty : MemberKind::Property, name)) {
        m->valueType = type;
        m->writable = ud->set != nullptr;
    }
}

// Expects the constant's value on top of the stack, where RawSet takes it.
void ClassBuilder::AddConstant(const char* name, TypeFn type) {
    RawSet(name);
    if (MemberApi* m = Record(MemberKind::Constant, name)) m->valueType = type;
}

void ClassBuilder::AddEnum(const char* name, const EnumItem* items, size_t n) {
    PushEnumTable(L, items, n);
    RawSet(name);
    if (MemberApi* m = Record(MemberKind::Enum, name)) m->values.assign(items, items + n);
}

// Describes the member recorded last, or the class itself while it has no members, so it must
// directly follow the Add call it belongs to. luaType is ignored for the class.
void ClassBuilder::AddDoc(const char* text, const char* luaType) {
    if (!m_api) return;
    std::lock_guard lock(Store().mutex);
    if (m_api->members.empty()) {
        m_api->doc = text;
        return;
    }
    m_api->members.back().doc = text;
    if (luaType) m_api->members.back().luaType = luaType;
}

void AddNamespaceEnum(lua_State* L, const char* ns, const char* name, const std::vector<EnumItem>& items) {
    int top = lua_gettop(L);
    if (lua_getglobal(L, ns) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, ns);
    }
    PushEnumTable(L, items.data(), items.size());
    lua_setfield(L, -2, name);
    lua_settop(L, top);
    ApiStore& store = Store();
    std::lock_guard lock(store.mutex);
    // Each Lua state gets its own table, but the enum is recorded once; the items of the first
    // call are kept.
    for (const NamespaceEnumApi& e : store.enums)
        if (e.ns == ns && e.name == name) return;
    store.enums.push_back({ns, name, items});
}

std::string JoinTypes(const TypeFn* types, const char* sep) {
    std::string out;
    for (const TypeFn* t = types; *t; ++t) {
        if (t != types) out += sep;
        out += TypeText(*t);
    }
    return out;
}

// Nests by recursion: a list of optional integers gives "integer?[]", and a function without a
// result gets no ": " part.
std::string TypeText(const TypeDesc* t) {
    switch (t->kind) {
        case TypeDesc::Boolean:
            return "boolean";
        case TypeDesc::Integer:
            return "integer";
        case TypeDesc::Number:
            return "number";
        case TypeDesc::String:
            return "string";
        case TypeDesc::Function:
            return "function";
        case TypeDesc::Table:
            return "table";
        case TypeDesc::Class:
            return ClassTypeName(t->cls());
        case TypeDesc::Optional:
            return TypeText(t->args[0]) + "?";
        case TypeDesc::List:
            return TypeText(t->args[0]) + "[]";
        case TypeDesc::Map:
            return "table<" + TypeText(t->args[0]) + ", " + TypeText(t->args[1]) + ">";
        case TypeDesc::Tuple:
            return JoinTypes(t->args, ", ");
        case TypeDesc::Fun:
            return "fun(" + JoinTypes(t->args, ", ") + ")" + (t->result ? ": " + TypeText(t->result) : "");
        case TypeDesc::Any:
            break;
    }
    return "any";
}

std::string ClassTypeName(const ClassInfo& c) {
    // The name "?" marks a class that scripts cannot name, so it is shown as any type.
    return c.qualified == "?" ? "any" : c.qualified;
}

}  // namespace lua::detail

namespace lua {

// The pointers stay valid after the lock is released, because classes are added to the deque and
// not removed.
std::vector<const ClassApi*> BoundClasses() {
    auto& store = detail::Store();
    std::lock_guard lock(store.mutex);
    std::vector<const ClassApi*> out;
    for (const ClassApi& c : store.classes) out.push_back(&c);
    return out;
}

std::vector<NamespaceEnumApi> BoundNamespaceEnums() {
    auto& store = detail::Store();
    std::lock_guard lock(store.mutex);
    return store.enums;
}

// An explicit type from AddDoc wins over the recorded one. Overloads are joined with " | ".
std::string MemberTypeText(const ClassApi& c, const MemberApi& m) {
    if (!m.luaType.empty()) return m.luaType;
    if (m.valueType) return detail::TypeText(m.valueType);
    if (m.kind == MemberKind::Enum) return c.cls->qualified + "." + m.name;
    if (m.signatures.empty()) return "function";
    std::string out;
    for (const detail::Signature* sig : m.signatures) {
        if (!out.empty()) out += " | ";
        std::string params;
        int i = 0;
        if (m.kind == MemberKind::Method) params = "self: " + c.cls->qualified;
        for (const detail::TypeFn* t = sig->params; *t; ++t, ++i) {
            if (!params.empty()) params += ", ";
            std::string type = detail::TypeText(*t);
            bool optional = i >= sig->minParams;
            // The '?' moves from the type to the parameter's name. A method of ns.Unit taking a
            // number and an optional string gives "fun(self: ns.Unit, p1: number, p2?: string)".
            if (optional && type.ends_with('?')) type.pop_back();
            params += 'p';
            params += std::to_string(i + 1);
            params += optional ? "?: " : ": ";
            params += type;
        }
        out += "fun(" + params + ")";
        if (sig->result) out += ": " + detail::TypeText(sig->result);
    }
    return out;
}

}  // namespace lua
