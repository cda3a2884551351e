#include "lua/Stack.h"

#include <set>
#include <typeindex>

#include "engine/core/Debug.h"
#include "lua/Keys.h"

namespace lua {

namespace {
std::unordered_map<std::type_index, const ClassInfo*>& ClassMap() {
    static auto* m = new std::unordered_map<std::type_index, const ClassInfo*>();
    return *m;
}
}  // namespace

const ClassInfo* FindClass(const std::type_info& t) {
    auto& m = ClassMap();
    auto it = m.find(std::type_index(t));
    return it == m.end() ? nullptr : it->second;
}

void RegisterClassType(const ClassInfo* c) {
    ClassMap()[std::type_index(*c->type)] = c;
}

const char* Intern(const std::string& s) {
    static auto* names = new std::set<std::string>();
    return names->insert(s).first->c_str();
}

std::string TypeOf(lua_State* L, int idx) {
    Box* b = nullptr;
    if (const ClassInfo* c = BoxClass(L, idx, &b)) return c->name;
    if (lua_type(L, idx) == LUA_TNONE) return "no value";
    if (const ClassInfo* c = ClassTableClass(L, idx)) return "class " + c->name;
    return luaL_typename(L, idx);
}

const ClassInfo* ClassTableClass(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) return nullptr;
    if (!lua_getmetatable(L, idx)) return nullptr;
    lua_rawgetp(L, -1, &keys::kClassTable);
    auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return c;
}

bool PushMetatable(lua_State* L, const ClassInfo* c) {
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
    if (!PushMetatable(L, cls)) ThrowUnbound(cls);
    auto* b = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 0));
    b->magic = kBoxMagic;
    b->cls = cls;
    b->kind = BoxKind::Engine;
    b->valueOffset = 0;
    b->id = id;
    b->ptr = nullptr;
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
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}
}  // namespace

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
    size_t total = sizeof(Box) + c->size + c->align;
    auto* b = static_cast<Box*>(lua_newuserdatauv(L, total, 0));
    b->magic = kBoxMagic;
    b->cls = c;
    auto base = reinterpret_cast<uintptr_t>(b);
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
        while (lua_next(L, -3)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(c));
        lua_pushcclosure(L, &detail::BoxGc, 1);
        lua_setfield(L, -2, "__gc");
        lua_remove(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, reinterpret_cast<const char*>(c) + 1);
    }
    void* mem = lua_newuserdatauv(L, sizeof(SharedBox), 0);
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
    lua_rawgetp(L, -1, &keys::kClassTable);
    lua_remove(L, -2);
}

void RethrowElement(const ArgError& e, int idx, const std::string& where) {
    throw ArgError{idx, "element " + where + ": " + e.message};
}

bool IsCallable(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TFUNCTION) return true;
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
        luaL_where(L, 1);
        lua_pushlstring(L, message.data(), message.size());
        lua_concat(L, 2);
    } else {
        lua_pushlstring(L, message.data(), message.size());
    }
}

}  // namespace lua
