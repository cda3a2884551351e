/*
 * Carries C++ values onto the Lua stack and back, and turns the exceptions raised on the way into
 * Lua errors or Status values. Bound objects travel as userdata that begin with a Box; the Push
 * functions fill one in and attach the class's metatable, and ToPointerOf checks the box and
 * recovers the pointer. Metatables and the cache of engine objects live in each state's registry,
 * while the type map and interned names are shared by the whole program. A class's metatable must
 * therefore be in a state's registry before objects of that class can be pushed there. ProtectCall
 * is the boundary for calls from Lua, InvokeWith and CallWith for calls into it.
 */
#include "lua/Stack.h"

#include <set>
#include <typeindex>

#include "engine/core/Debug.h"
#include "lua/Keys.h"

namespace lua {

namespace {
// Allocated once and never deleted, so lookups still work while other static objects are being
// destroyed at exit.
std::unordered_map<std::type_index, const ClassInfo*>& ClassMap() {
    static auto* m = new std::unordered_map<std::type_index, const ClassInfo*>();
    return *m;
}
}  // namespace

// Matches the exact type and does not try its bases. An unregistered subclass of a registered
// class gives nullptr, and PushEngineObject then falls back to the static class.
const ClassInfo* FindClass(const std::type_info& t) {
    auto& m = ClassMap();
    auto it = m.find(std::type_index(t));
    return it == m.end() ? nullptr : it->second;
}

void RegisterClassType(const ClassInfo* c) {
    // Registering a type again replaces its earlier entry.
    ClassMap()[std::type_index(*c->type)] = c;
}

// Set nodes do not move when others are inserted and nothing is erased here, so the pointer stays
// valid. Equal texts give the same pointer.
const char* Intern(const std::string& s) {
    static auto* names = new std::set<std::string>();
    return names->insert(s).first->c_str();
}

namespace detail {

// parent and toParent stay null here, so IsA matches just the class itself until a parent is
// linked.
ClassInfo* NewClassInfo(const ClassTraits& t) {
    auto* c = new ClassInfo();
    c->type = t.type;
    c->name = engine::ClassNameOf(*t.type);
    c->qualified = c->name;
    c->engineObject = t.engineObject;
    c->isInstance = t.isInstance;
    c->fromObject = t.fromObject;
    c->addable = t.addable;
    c->size = t.size;
    c->align = t.align;
    c->copyConstruct = t.copyConstruct;
    c->destruct = t.destruct;
    return c;
}

// For an engine class the result is an engine::Object*, which FromPointerOf casts down. For other
// classes it already points to the `want` part, so the two cases must be cast differently.
void* ToPointerOf(lua_State* L, int idx, const ClassInfo* want, bool allowNil) {
    Box* b = nullptr;
    const ClassInfo* c = BoxClass(L, idx, &b);
    if (!c) {
        if (allowNil && lua_isnoneornil(L, idx)) return nullptr;
        throw ArgError{idx, want->name + " expected, got " + TypeOf(L, idx)};
    }
    if (want->engineObject) {
        if (b->kind == BoxKind::Engine) {
            engine::Object* o = engine::ResolveObject(b->id);
            // Tested before the class, so a destroyed object is reported as destroyed even where
            // its class would not fit either.
            if (!o) throw DestroyedError{idx, c->name};
            // The box may carry a base class because the dynamic type was not bound when it was
            // first pushed. The dynamic_cast behind isInstance then still accepts the object as
            // what it really is.
            if (c->IsA(want) || want->isInstance(o)) return o;
        }
    } else {
        void* p = BoxPointer(b);
        // The pointer is converted at each step up, because a base part may lie at another address
        // than the derived object.
        for (const ClassInfo* k = c; k; k = k->parent) {
            if (k == want) return p;
            if (!k->toParent) break;
            p = k->toParent(p);
        }
    }
    throw ArgError{idx, want->name + " expected, got " + c->name};
}

bool IsInstanceOf(lua_State* L, int idx, const ClassInfo* want) {
    Box* b = nullptr;
    const ClassInfo* c = BoxClass(L, idx, &b);
    if (!c) return false;
    // Decided from the class records alone, without resolving the object.
    if (c->IsA(want)) return true;
    if (!want->engineObject || b->kind != BoxKind::Engine) return false;
    engine::Object* o = engine::ResolveObject(b->id);
    return o == nullptr || want->isInstance(o);  // destroyed: let the call report it
}

lua_Integer GetInteger(lua_State* L, int idx, lua_Integer min, lua_Integer max) {
    // Strings are refused here, since lua_tointegerx would quietly turn "10" into 10.
    if (lua_type(L, idx) != LUA_TNUMBER) ThrowExpected(L, idx, "number");
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isInt);
    // A float with an integral value passes: 3.0 gives 3, while 3.5 raises this error.
    if (!isInt) ThrowArg(idx, "number has no integer representation");
    if (v < min || v > max) ThrowArg(idx, "integer out of range");
    return v;
}

lua_Number GetNumber(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) ThrowExpected(L, idx, "number");
    return lua_tonumber(L, idx);
}

// Raised for each box kind but Shared: the others have no shared_ptr from which ownership could be
// taken.
void ThrowBorrowed(int idx, const ClassInfo* want) {
    throw ArgError{idx, "shared " + want->name + " expected, got a borrowed one"};
}

// The count is the stack height, so it must be called while the stack holds just the arguments.
// CallPushed tests for too few; extra arguments are ignored.
void ThrowTooFew(lua_State* L, int expected) {
    throw ScriptError{"wrong number of arguments (expected " + std::to_string(expected) + ", got " +
                      std::to_string(lua_gettop(L)) + ")"};
}

// The exceptions end here and the message is left on top of the stack. The caller raises lua_error
// after this returns, when the exception object and the body's locals are gone. Being noexcept, an
// exception thrown inside a handler ends the program.
int ProtectCall(lua_State* L, const char* name, int (*body)(void*), void* ctx) noexcept {
    try {
        return body(ctx);
    } catch (const ArgError& e) {
        // Index 2, name "Find" and message "string expected, got nil" give "bad argument #2 to
        // 'Find' (string expected, got nil)", after the script position.
        PushErrorMessage(L, name,
                         "bad argument #" + std::to_string(e.index) + " to '" + std::string(name) + "' (" +
                             e.message + ")");
    } catch (const DestroyedError& e) {
        PushErrorMessage(L, name,
                         "bad argument #" + std::to_string(e.index) + " to '" + std::string(name) +
                             "' (the " + e.className + " has been destroyed)");
    } catch (const ScriptError& e) {
        PushErrorMessage(L, name, e.message);
    } catch (const std::exception& e) {
        PushErrorMessage(L, name, std::string(name) + ": " + e.what());
    } catch (...) {
        PushErrorMessage(L, name, std::string(name) + ": unknown C++ exception");
    }
    return -1;
}

}  // namespace detail

void ThrowExpected(lua_State* L, int idx, const char* what) {
    throw ArgError{idx, std::string(what) + " expected, got " + TypeOf(L, idx)};
}

void ThrowArg(int idx, const char* message) {
    throw ArgError{idx, message};
}

bool Conv<bool>::Get(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TBOOLEAN) return lua_toboolean(L, idx);
    // An explicit nil reads as false, but an absent argument has type LUA_TNONE and raises
    // "boolean expected, got no value".
    if (t == LUA_TNIL) return false;
    ThrowExpected(L, idx, "boolean");
}

std::string Conv<std::string>::Get(lua_State* L, int idx) {
    return std::string(Conv<std::string_view>::Get(L, idx));
}

// The view points into Lua's own string, so it must not outlive that string's place on the stack
// or in a table.
std::string_view Conv<std::string_view>::Get(lua_State* L, int idx) {
    // Numbers are refused because lua_tolstring would convert them in place, which changes the
    // stack slot and would confuse lua_next if the slot held a table key.
    if (lua_type(L, idx) != LUA_TSTRING) ThrowExpected(L, idx, "string");
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string_view(s, n);
}

const char* Conv<const char*>::Get(lua_State* L, int idx) {
    if (lua_isnil(L, idx)) return nullptr;
    if (lua_type(L, idx) != LUA_TSTRING) ThrowExpected(L, idx, "string");
    return lua_tostring(L, idx);
}

Function Conv<Function>::Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (!IsCallable(L, idx)) ThrowExpected(L, idx, "function");
    return Function(L, idx, true);
}

namespace detail {
std::shared_ptr<const Function> GetCallback(lua_State* L, int idx) {
    Function fn = Conv<Function>::Get(L, idx);
    if (!fn.valid()) return nullptr;
    return std::make_shared<const Function>(std::move(fn));
}
}  // namespace detail

ClassRef Conv<ClassRef>::Get(lua_State* L, int idx) {
    if (const ClassInfo* c = ClassTableClass(L, idx)) return {c};
    throw ArgError{idx, "class expected (such as Engine.Transform), got " + TypeOf(L, idx)};
}

// The function goes on the stack first and its arguments above it, as a Lua call expects. `push`
// must push exactly `nargs` values.
Status Function::InvokeWith(int nargs, PushFn push, const void* const* args) const {
    detail::EnvCore* core = m_h ? m_h->core.get() : nullptr;
    if (!core || !core->L) return Status::Error("the Lua environment has been disposed");
    detail::EnterLua in(core, m_name.empty() ? nullptr : &m_name);
    lua_rawgeti(in.L, LUA_REGISTRYINDEX, m_h->ref);
    Status st;
    try {
        push(in.L, args);
    } catch (const ScriptError& e) {
        return Status::Error(e.message);
    }
    in.CallNoResults(nargs, &st);
    return st;
}

// One result is requested, so Lua drops extra ones and supplies nil for a missing one: a function
// returning nothing reads as false for a bool, but fails for a number with "bad result (number
// expected, got nil)". ReadResult assigns after its conversion succeeds, so on such a failure
// *result keeps its previous value.
Status Function::CallWith(int nargs, PushFn push, const void* const* args, void (*read)(lua_State*, void*),
                          void* result) const {
    detail::EnvCore* core = m_h ? m_h->core.get() : nullptr;
    if (!core || !core->L) return Status::Error("the Lua environment has been disposed");
    detail::EnterLua in(core, m_name.empty() ? nullptr : &m_name);
    lua_rawgeti(in.L, LUA_REGISTRYINDEX, m_h->ref);
    Status st;
    try {
        push(in.L, args);
        if (in.Call(nargs, 1, &st)) read(in.L, result);
    } catch (const ArgError& e) {
        st = Status::Error("bad result (" + e.message + ")");
    } catch (const DestroyedError& e) {
        st = Status::Error("bad result (the " + e.className + " has been destroyed)");
    } catch (const ScriptError& e) {
        st = Status::Error(e.message);
    }
    return st;
}

// Boxes are tested first so that they show their class name instead of "userdata". A class table
// reads as "class Transform", an instance as "Transform".
std::string TypeOf(lua_State* L, int idx) {
    Box* b = nullptr;
    if (const ClassInfo* c = BoxClass(L, idx, &b)) return c->name;
    if (lua_type(L, idx) == LUA_TNONE) return "no value";
    if (const ClassInfo* c = ClassTableClass(L, idx)) return "class " + c->name;
    return luaL_typename(L, idx);
}

// A class table is recognised by its metatable, which holds the ClassInfo pointer under the
// address of kClassTable. In other tables that field is nil, which lua_touserdata turns into
// nullptr.
const ClassInfo* ClassTableClass(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) return nullptr;
    if (!lua_getmetatable(L, idx)) return nullptr;
    lua_rawgetp(L, -1, &keys::kClassTable);
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return c;
}

bool PushMetatable(lua_State* L, const ClassInfo* c) {
    // The ClassInfo's address is the registry key, so one class can be bound in some states and
    // not in others.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, c) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    return false;
}

void ThrowUnbound(const ClassInfo* c) {
    throw ScriptError{"no Lua binding for the C++ type '" + engine::ClassNameOf(*c->type) + "'"};
}

namespace {
// Creates the userdata of an engine object (not in the cache yet) and caches it.
void NewEngineBox(lua_State* L, engine::ObjectId id, const ClassInfo* cls) {
    // The class chosen here stays with the userdata as long as it is cached: a later push with
    // another static class returns the same box.
    if (!PushMetatable(L, cls)) ThrowUnbound(cls);
    auto* b = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
    b->magic = kBoxMagic;
    b->cls = cls;
    b->kind = BoxKind::Engine;
    b->valueOffset = 0;
    b->id = id;
    b->ptr = nullptr;
    // Puts the userdata below its metatable, since lua_setmetatable takes the table from the top.
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, detail::EnvCore::From(L)->objectCacheRef);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, lua_Integer(id.Packed()));
    lua_pop(L, 1);
}
// Pushes the cached userdata of the id and returns true, or pushes nothing.
bool PushCached(lua_State* L, engine::ObjectId id) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, detail::EnvCore::From(L)->objectCacheRef);
    if (lua_rawgeti(L, -1, lua_Integer(id.Packed())) == LUA_TUSERDATA) {
        // Drops the cache table from under the userdata, so the net effect is one pushed value.
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}
}  // namespace

// The id is not resolved, so the handle of a destroyed object can be pushed too; the error comes
// when it is used.
void PushEngineId(lua_State* L, engine::ObjectId id, const ClassInfo* cls) {
    if (!PushCached(L, id)) NewEngineBox(L, id, cls);
}

void PushEngineObject(lua_State* L, engine::Object* o, const ClassInfo* staticClass) {
    if (!o) {
        lua_pushnil(L);
        return;
    }
    if (PushCached(L, o->id())) return;
    const ClassInfo* c = FindClass(typeid(*o));
    if (c && c != staticClass) {
        // Just a probe: the metatable is popped again, and a class registered in the program but
        // not bound in this state gives way to staticClass.
        if (PushMetatable(L, c))
            lua_pop(L, 1);
        else
            c = nullptr;
    }
    NewEngineBox(L, o->id(), c ? c : staticClass);
}

void PushValueCopy(lua_State* L, const ClassInfo* c, const void* src) {
    if (!c->copyConstruct) throw ScriptError{"the C++ type '" + c->name + "' cannot be copied to Lua"};
    if (!PushMetatable(L, c)) ThrowUnbound(c);
    // The extra `align` bytes leave room to round the start up, as Lua may align the block less
    // strictly than the class needs.
    size_t total = sizeof(Box) + c->size + c->align;
    auto* b = static_cast<Box*>(lua_newuserdatauv(L, total, 0));
    b->magic = kBoxMagic;
    b->cls = c;
    auto base = reinterpret_cast<uintptr_t>(b);
    // Rounds up to a multiple of the alignment. For a 48-byte box at address 1000 and alignment
    // 16: 1000 + 48 + 15 = 1063, rounded down to 1056, so the offset is 56.
    uintptr_t start = (base + sizeof(Box) + c->align - 1) / c->align * c->align;
    b->kind = BoxKind::Raw;  // not a value until constructed (a throwing copy leaves no value to destroy)
    b->valueOffset = uint32_t(start - base);
    b->ptr = nullptr;
    b->id = {};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    c->copyConstruct(reinterpret_cast<void*>(start), src);
    b->kind = BoxKind::Value;
}

// The box borrows p and never frees it, so the C++ object must outlive its use in Lua. Each push
// makes a new userdata, even for the same pointer.
void PushRaw(lua_State* L, void* p, const ClassInfo* c) {
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if (!PushMetatable(L, c)) ThrowUnbound(c);
    auto* b = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
    b->magic = kBoxMagic;
    b->cls = c;
    b->kind = BoxKind::Raw;
    b->valueOffset = 0;
    b->id = {};
    b->ptr = p;
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

void PushShared(lua_State* L, std::shared_ptr<void> keep, void* p, const ClassInfo* c) {
    if (!p) {
        lua_pushnil(L);
        return;
    }
    // Shared boxes use a variant of the class metatable with a finalizer.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, reinterpret_cast<const char*>(c) + 1) != LUA_TTABLE) {
        lua_pop(L, 1);
        if (!PushMetatable(L, c)) ThrowUnbound(c);
        lua_newtable(L);
        lua_pushnil(L);
        // Copies the fields as they are now; later changes to the plain metatable do not reach the
        // variant. The key is duplicated below the value, so lua_rawset consumes one copy and
        // leaves the other for lua_next.
        while (lua_next(L, -3)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(c));
        lua_pushcclosure(L, &detail::BoxGc, 1);
        // Must be set before the variant is given to a userdata: Lua marks an object for
        // finalization when the metatable is attached, and only if __gc is present then.
        lua_setfield(L, -2, "__gc");
        lua_remove(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, reinterpret_cast<const char*>(c) + 1);
    }
    void* mem = lua_newuserdatauv(L, sizeof(SharedBox), 0);
    // Constructed in place because the shared_ptr member needs a live object before it can be
    // assigned; BoxGc runs the matching destructor.
    auto* b = new (mem) SharedBox{};
    b->magic = kBoxMagic;
    b->cls = c;
    b->kind = BoxKind::Shared;
    b->ptr = p;
    b->keep = std::move(keep);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

namespace detail {
// After destroying its content the box becomes Raw with a null pointer, so a second run does
// nothing. Raw and Engine boxes own nothing and are left alone.
int BoxGc(lua_State* L) {
    auto* b = static_cast<Box*>(lua_touserdata(L, 1));
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!b) return 0;
    if (b->kind == BoxKind::Value && c->destruct) {
        c->destruct(BoxPointer(b));
        b->kind = BoxKind::Raw;
        b->ptr = nullptr;
    } else if (b->kind == BoxKind::Shared) {
        static_cast<SharedBox*>(b)->~SharedBox();
        b->kind = BoxKind::Raw;
        b->ptr = nullptr;
    }
    return 0;
}
}  // namespace detail

std::vector<uint8_t> Conv<std::vector<uint8_t>>::Get(lua_State* L, int idx) {
    // Made absolute because each element pushed below would shift a negative index.
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(s),
                                    reinterpret_cast<const uint8_t*>(s) + n);
    }
    if (!lua_istable(L, idx)) throw ArgError{idx, "string expected, got " + TypeOf(L, idx)};
    std::vector<uint8_t> out;
    lua_Integer n = lua_Integer(lua_rawlen(L, idx));
    out.reserve(size_t(n));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        try {
            // Each element must fit a byte: {72, 300} raises "element [2]: integer out of range".
            out.push_back(Conv<uint8_t>::Get(L, -1));
        } catch (const ArgError& e) {
            RethrowElement(e, idx, "[" + std::to_string(i) + "]");
        }
        lua_pop(L, 1);
    }
    return out;
}

void Conv<ClassRef>::Push(lua_State* L, ClassRef r) {
    if (!r.cls || !PushMetatable(L, r.cls)) {
        lua_pushnil(L);
        return;
    }
    // In a class's metatable this key holds the class table itself, whereas in the class table's
    // own metatable it holds the ClassInfo that ClassTableClass reads.
    lua_rawgetp(L, -1, &keys::kClassTable);
    lua_remove(L, -2);
}

// Replaces the element's temporary stack index by the argument's. Nested containers add a prefix
// per level, outermost first: "element [2]: element [3]: number expected, got nil".
void RethrowElement(const ArgError& e, int idx, const std::string& where) {
    throw ArgError{idx, "element " + where + ": " + e.message};
}

bool IsCallable(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TFUNCTION) return true;
    // luaL_getmetafield pushes nothing when the field is missing, so there is a value to pop only
    // in this branch.
    if (luaL_getmetafield(L, idx, "__call") != LUA_TNIL) {
        lua_pop(L, 1);
        return true;
    }
    return false;
}

void LogLuaException(const Status& s) {
    engine::Debug::LogError("Lua exception : " + s.message + "\n " + s.stackTrace);
}

void PushErrorMessage(lua_State* L, const char*, const std::string& message, bool where) {
    if (where) {
        // Level 1 is the function that called the running C function, so the prefix names the
        // script line of the call. It is an empty string when no line is known, and the concat
        // still has its two operands.
        luaL_where(L, 1);
        lua_pushlstring(L, message.data(), message.size());
        lua_concat(L, 2);
    } else {
        lua_pushlstring(L, message.data(), message.size());
    }
}

}  // namespace lua
