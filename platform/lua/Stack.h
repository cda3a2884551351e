// Moving C++ values onto and off the Lua stack.
//
// Lua sees C++ values in three ways:
//  - plain Lua values: booleans, numbers, strings (also byte arrays), tables (vectors and
//    maps), nil (null pointers, empty optionals), functions (std::function both ways);
//  - engine objects (anything derived from engine::Object) as userdata holding the
//    object's weak id: a destroyed object raises a Lua error when it is used, never a crash;
//    the same object is always the same userdata in one environment;
//  - other bound classes as userdata holding a copy (values returned by value: vectors,
//    colours, rectangles...), a borrowed pointer (T* and references), or a shared_ptr.
//
// Conversions off the stack are strict and raise errors that name the argument; they are
// C++ exceptions inside the bridge, turned into Lua errors at the C boundary (never a
// longjmp across C++ frames).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Object.h"
#include "lua/Core.h"

namespace lua {

// ---------------------------------------------------------------- errors

// A bad argument (Lua stack index `index`): "number expected, got string".
struct ArgError {
    int index;
    std::string message;
};
// A destroyed engine object where a live one is needed.
struct DestroyedError {
    int index;
    std::string className;
};
// Any other error raised to Lua with this exact text.
struct ScriptError {
    std::string message;
};

// Lua-facing type name of the value at idx: the class name for bound objects.
std::string TypeOf(lua_State* L, int idx);

// ---------------------------------------------------------------- classes

struct ClassInfo {
    std::string name = "?";       // "Transform"
    std::string qualified = "?";  // "Engine.Transform"
    const ClassInfo* parent = nullptr;
    void* (*toParent)(void*) = nullptr;  // T* -> Parent* (as void*)
    const std::type_info* type = nullptr;

    // Engine objects.
    bool engineObject = false;
    bool (*isInstance)(engine::Object*) = nullptr;
    void* (*fromObject)(engine::Object*) = nullptr;
    // A concrete component class: scripts may add it (go:AddComponent(cls)), created through
    // the component registry, where the class registers itself in its own source file.
    bool addable = false;

    // Other classes held by value.
    size_t size = 0, align = 1;
    void (*copyConstruct)(void* dst, const void* src) = nullptr;
    void (*destruct)(void*) = nullptr;

    bool IsA(const ClassInfo* base) const {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == base) return true;
        return false;
    }
};

namespace detail {

// What a ClassInfo is made from: constant data per type, turned into the ClassInfo out of
// line (NewClassInfo), so that a bound type costs its few functions and nothing more.
struct ClassTraits {
    const std::type_info* type;
    bool engineObject;
    bool addable;
    bool (*isInstance)(engine::Object*);
    void* (*fromObject)(engine::Object*);
    size_t size, align;
    void (*copyConstruct)(void* dst, const void* src);
    void (*destruct)(void*);
};
ClassInfo* NewClassInfo(const ClassTraits& t);

template <class T>
bool IsObjectOf(engine::Object* o) {
    return dynamic_cast<T*>(o) != nullptr;
}
template <class T>
void* ObjectPointer(engine::Object* o) {
    return static_cast<T*>(o);
}
template <class T>
void CopyConstruct(void* d, const void* s) {
    new (d) T(*static_cast<const T*>(s));
}
template <class T>
void Destruct(void* p) {
    static_cast<T*>(p)->~T();
}

template <class T>
constexpr ClassTraits TraitsOf() {
    ClassTraits t{&typeid(T), false, false, nullptr, nullptr, 0, 1, nullptr, nullptr};
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        t.engineObject = true;
        t.isInstance = &IsObjectOf<T>;
        t.fromObject = &ObjectPointer<T>;
        // Concrete component classes; the bases themselves are not added. A trait only:
        // binding a class never compiles its constructors.
        t.addable = std::is_base_of_v<engine::Component, T> && !std::is_abstract_v<T> &&
                    std::is_default_constructible_v<T> && !std::is_same_v<T, engine::Component> &&
                    !std::is_same_v<T, engine::Behaviour> && !std::is_same_v<T, engine::MonoBehaviour>;
    } else {
        t.size = sizeof(T);
        t.align = alignof(T);
        if constexpr (std::is_copy_constructible_v<T>) t.copyConstruct = &CopyConstruct<T>;
        if constexpr (!std::is_trivially_destructible_v<T>) t.destruct = &Destruct<T>;
    }
    return t;
}
template <class T>
inline constexpr ClassTraits kTraits = TraitsOf<T>();

}  // namespace detail

template <class T>
ClassInfo& ClassOf() {
    static ClassInfo* const info = detail::NewClassInfo(detail::kTraits<T>);
    return *info;
}

// The bound class of an engine object's dynamic type (nullptr when that type is not bound).
const ClassInfo* FindClass(const std::type_info& t);
void RegisterClassType(const ClassInfo* c);
// A stable copy of a name for the lifetime of the program.
const char* Intern(const std::string& s);

// ---------------------------------------------------------------- boxes

enum class BoxKind : uint8_t { Value, Engine, Raw, Shared };

// Every bound userdata starts with a Box. The magic word and the userdata's size tell our
// boxes from other userdata without a metatable lookup.
inline constexpr uint64_t kBoxMagic = 0x56584c5541424f58ull;  // "VXLUABOX"
struct Box {
    uint64_t magic;
    const ClassInfo* cls;
    BoxKind kind;
    uint32_t valueOffset;  // Value: where the object starts, from the box
    engine::ObjectId id;   // Engine
    void* ptr;             // Raw, Shared
};
struct SharedBox : Box {
    std::shared_ptr<void> keep;
};

inline void* BoxPointer(Box* b) {
    switch (b->kind) {
        case BoxKind::Value:
            return reinterpret_cast<char*>(b) + b->valueOffset;
        case BoxKind::Engine:
            return engine::ResolveObject(b->id);
        default:
            return b->ptr;
    }
}

// The class of a bound userdata at idx (its box in *box), or nullptr. Stack unchanged.
inline const ClassInfo* BoxClass(lua_State* L, int idx, Box** box) {
    auto* b = static_cast<Box*>(lua_touserdata(L, idx));
    if (!b || lua_rawlen(L, idx) < sizeof(Box) || b->magic != kBoxMagic) return nullptr;
    *box = b;
    return b->cls;
}
// The class a class table (Engine.Transform) stands for, or nullptr.
const ClassInfo* ClassTableClass(lua_State* L, int idx);
// Pushes the class's metatable of this state; false (nothing pushed) when not bound here.
bool PushMetatable(lua_State* L, const ClassInfo* c);

// Pushes an engine object (nil for null): the cached userdata of this object, or a new one
// of its dynamic class when that is bound, else of `staticClass`.
void PushEngineObject(lua_State* L, engine::Object* o, const ClassInfo* staticClass);
// Pushes an engine object by id with a known class (used to copy handles between states).
void PushEngineId(lua_State* L, engine::ObjectId id, const ClassInfo* cls);
// Pushes a new value box of class c, copy-constructed from src.
void PushValueCopy(lua_State* L, const ClassInfo* c, const void* src);
void PushRaw(lua_State* L, void* p, const ClassInfo* c);
void PushShared(lua_State* L, std::shared_ptr<void> keep, void* p, const ClassInfo* c);

// Raised (as ScriptError) when a class has no binding in the state.
[[noreturn]] void ThrowUnbound(const ClassInfo* c);

namespace detail {
// The object at idx as an instance of `want` (throws ArgError; nil gives nullptr when
// allowNil): the engine::Object* of engine classes, else the pointer to the `want` part.
void* ToPointerOf(lua_State* L, int idx, const ClassInfo* want, bool allowNil);
bool IsInstanceOf(lua_State* L, int idx, const ClassInfo* want);
// What ToPointerOf gives, as a T*.
template <class T>
T* FromPointerOf(void* p) {
    if constexpr (std::is_base_of_v<engine::Object, T>)
        return static_cast<T*>(static_cast<engine::Object*>(p));
    else
        return static_cast<T*>(p);
}
}  // namespace detail

// The object at idx as a T (throws ArgError). nil gives nullptr when allowNil.
template <class T>
T* ToPointer(lua_State* L, int idx, bool allowNil) {
    return detail::FromPointerOf<T>(detail::ToPointerOf(L, idx, &ClassOf<T>(), allowNil));
}

template <class T>
bool IsInstance(lua_State* L, int idx) {
    return detail::IsInstanceOf(L, idx, &ClassOf<T>());
}

// Raises ArgError "<what> expected, got <type of the value at idx>".
[[noreturn, gnu::cold]] void ThrowExpected(lua_State* L, int idx, const char* what);
// Raises ArgError{idx, message}.
[[noreturn, gnu::cold]] void ThrowArg(int idx, const char* message);

// ---------------------------------------------------------------- converters

template <class T>
struct IsStdOptional : std::false_type {};
template <class T>
struct IsStdOptional<std::optional<T>> : std::true_type {};

// Conv<T>: Push(L, v), Get(L, idx) -> T, Is(L, idx). The primary template handles bound
// classes held by value.
template <class T, class Enable = void>
struct Conv {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static_assert(!std::is_base_of_v<engine::Object, T>, "engine objects cross as pointers or Ref<T>");
    static void Push(lua_State* L, const T& v) { PushValueCopy(L, &ClassOf<T>(), &v); }
    static T Get(lua_State* L, int idx) { return *ToPointer<T>(L, idx, false); }
    static bool Is(lua_State* L, int idx) { return IsInstance<T>(L, idx); }
};

template <>
struct Conv<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN || lua_isnil(L, idx); }
};

namespace detail {
// An integer argument within [min, max] (throws ArgError).
lua_Integer GetInteger(lua_State* L, int idx, lua_Integer min, lua_Integer max);
lua_Number GetNumber(lua_State* L, int idx);
}  // namespace detail

template <class T>
struct Conv<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushinteger(L, lua_Integer(v)); }
    static T Get(lua_State* L, int idx) {
        using Lim = std::numeric_limits<lua_Integer>;
        constexpr bool kNarrow = sizeof(T) < sizeof(lua_Integer);
        constexpr lua_Integer kMin = std::is_unsigned_v<T> ? 0
                                     : kNarrow             ? lua_Integer(std::numeric_limits<T>::min())
                                                           : Lim::min();
        constexpr lua_Integer kMax = kNarrow ? lua_Integer(std::numeric_limits<T>::max()) : Lim::max();
        return T(detail::GetInteger(L, idx, kMin, kMax));
    }
    static bool Is(lua_State* L, int idx) { return lua_isinteger(L, idx) || lua_type(L, idx) == LUA_TNUMBER; }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, lua_Number(v)); }
    static T Get(lua_State* L, int idx) { return T(detail::GetNumber(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { lua_pushinteger(L, lua_Integer(U(v))); }
    static T Get(lua_State* L, int idx) { return T(Conv<U>::Get(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_isinteger(L, idx); }
};

// std::string and std::string_view: Lua strings with their length (embedded zeros kept).
template <>
struct Conv<std::string> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};
template <>
struct Conv<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string_view Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Conv<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static const char* Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING || lua_isnil(L, idx); }
};
template <size_t N>
struct Conv<char[N]> {
    static void Push(lua_State* L, const char (&v)[N]) { lua_pushstring(L, v); }
};

// Byte arrays are Lua strings (a table of byte values is accepted too).
template <>
struct Conv<std::vector<uint8_t>> {
    static void Push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::vector<uint8_t> Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING || lua_istable(L, idx); }
};

// Prefixes an element's error with its position ("element [3]: number expected, got nil").
[[noreturn]] void RethrowElement(const ArgError& e, int idx, const std::string& where);

template <class T, class A>
struct Conv<std::vector<T, A>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    [[gnu::noinline]] static void Push(lua_State* L, const std::vector<T, A>& v) {
        lua_createtable(L, int(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Conv<T>::Push(L, v[i]);
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
    }
    [[gnu::noinline]] static std::vector<T, A> Get(lua_State* L, int idx) {
        idx = lua_absindex(L, idx);
        if (!lua_istable(L, idx)) ThrowExpected(L, idx, "table");
        std::vector<T, A> out;
        lua_Integer n = lua_Integer(lua_rawlen(L, idx));
        out.reserve(size_t(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            try {
                out.push_back(Conv<T>::Get(L, -1));
            } catch (const ArgError& e) {
                RethrowElement(e, idx, "[" + std::to_string(i) + "]");
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

template <class M>
struct MapConv {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    [[gnu::noinline]] static void Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, int(m.size()));
        for (auto& [k, v] : m) {
            Conv<K>::Push(L, k);
            Conv<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    [[gnu::noinline]] static M Get(lua_State* L, int idx) {
        idx = lua_absindex(L, idx);
        if (!lua_istable(L, idx)) ThrowExpected(L, idx, "table");
        M out;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            try {
                K k = Conv<K>::Get(L, -2);
                out.emplace(std::move(k), Conv<V>::Get(L, -1));
            } catch (const ArgError& e) {
                RethrowElement(e, idx, "key " + TypeOf(L, -2));
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};
template <class K, class V, class C, class A>
struct Conv<std::map<K, V, C, A>> : MapConv<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Conv<std::unordered_map<K, V, H, E, A>> : MapConv<std::unordered_map<K, V, H, E, A>> {};

template <class T>
struct Conv<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Conv<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    [[gnu::noinline]] static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Conv<T>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Conv<T>::Is(L, idx); }
};

// Pointers to classes: engine objects by weak id, others borrowed.
template <class T>
struct Conv<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    static void Push(lua_State* L, T* p) {
        if (!p)
            lua_pushnil(L);
        else if constexpr (std::is_base_of_v<engine::Object, U>)
            PushEngineObject(L, const_cast<U*>(p), &ClassOf<U>());
        else
            PushRaw(L, const_cast<U*>(p), &ClassOf<U>());
    }
    static T* Get(lua_State* L, int idx) { return ToPointer<U>(L, idx, true); }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || IsInstance<U>(L, idx); }
};

// Weak handles: a destroyed object reads as an empty handle (no error).
template <class T>
struct Conv<engine::Ref<T>> {
    static void Push(lua_State* L, const engine::Ref<T>& r) { Conv<T*>::Push(L, r.get()); }
    [[gnu::noinline]] static engine::Ref<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        Box* b = nullptr;
        const ClassInfo* c = BoxClass(L, idx, &b);
        if (c && b->kind == BoxKind::Engine && !engine::ResolveObject(b->id)) return {};
        return engine::Ref<T>(ToPointer<T>(L, idx, true));
    }
    static bool Is(lua_State* L, int idx) { return Conv<T*>::Is(L, idx); }
};

namespace detail {
// Raises ArgError "shared <class> expected, got a borrowed one".
[[noreturn, gnu::cold]] void ThrowBorrowed(int idx, const ClassInfo* want);
}  // namespace detail

template <class T>
struct Conv<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p)
            lua_pushnil(L);
        else
            PushShared(L, std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(p)),
                       const_cast<std::remove_const_t<T>*>(p.get()), &ClassOf<std::remove_const_t<T>>());
    }
    [[gnu::noinline]] static std::shared_ptr<T> Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        T* p = ToPointer<std::remove_const_t<T>>(L, idx, false);
        Box* b = nullptr;
        BoxClass(L, idx, &b);
        if (b->kind != BoxKind::Shared) detail::ThrowBorrowed(idx, &ClassOf<std::remove_const_t<T>>());
        return std::shared_ptr<T>(static_cast<SharedBox*>(b)->keep, p);
    }
    static bool Is(lua_State* L, int idx) {
        return lua_isnoneornil(L, idx) || IsInstance<std::remove_const_t<T>>(L, idx);
    }
};

template <>
struct Conv<Value> {
    static void Push(lua_State* L, const Value& v) { v.Push(L); }
    static Value Get(lua_State* L, int idx) { return Value(L, idx, false); }
    static bool Is(lua_State*, int) { return true; }
};

// Functions and tables with a __call metamethod.
bool IsCallable(lua_State* L, int idx);

template <>
struct Conv<Function> {
    static void Push(lua_State* L, const Function& f) { f.Push(L); }
    static Function Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || IsCallable(L, idx); }
};

// A class table passed as a value: go:AddComponent(Engine.Transform).
struct ClassRef {
    const ClassInfo* cls = nullptr;
};
template <>
struct Conv<ClassRef> {
    static void Push(lua_State* L, ClassRef r);
    static ClassRef Get(lua_State* L, int idx);
    static bool Is(lua_State* L, int idx) { return ClassTableClass(L, idx) != nullptr; }
};

// Logs a failed callback as the Lua host does: "Lua exception : {message}\n {stack trace}".
void LogLuaException(const Status& s);

// Lua functions as C++ callbacks. A failing call is logged; a callback whose environment
// has been disposed does nothing (and returns a default value).
namespace detail {
// The function at idx, shared by the copies of the std::function made from it (null for nil).
std::shared_ptr<const Function> GetCallback(lua_State* L, int idx);
template <class R, class... A>
struct Callback {
    std::shared_ptr<const Function> fn;
    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>) {
            if (!fn->valid()) return;
            Status s = fn->Invoke(args...);
            if (!s) LogLuaException(s);
        } else {
            std::decay_t<R> r{};
            if (!fn->valid()) return r;
            Status s = fn->Call(r, args...);
            if (!s) LogLuaException(s);
            return r;
        }
    }
};
}  // namespace detail

template <class R, class... A>
struct Conv<std::function<R(A...)>> {
    static void Push(lua_State* L, const std::function<R(A...)>& f);
    [[gnu::noinline]] static std::function<R(A...)> Get(lua_State* L, int idx) {
        std::shared_ptr<const Function> fn = detail::GetCallback(L, idx);
        if (!fn) return {};
        return detail::Callback<R, A...>{std::move(fn)};
    }
    static bool Is(lua_State* L, int idx) { return Conv<Function>::Is(L, idx); }
};

// Pushes any convertible value.
template <class T>
void Push(lua_State* L, const T& v) {
    Conv<std::decay_t<T>>::Push(L, v);
}
inline void Push(lua_State* L, const char* s) {
    Conv<const char*>::Push(L, s);
}

// Reads a value; the ArgError/ScriptError exceptions propagate (use inside Protect).
template <class T>
T Get(lua_State* L, int idx) {
    return Conv<T>::Get(L, idx);
}

// Runs `body` (which may throw ArgError/ScriptError/std::exception) inside a lua_CFunction
// and returns its result count, or -1 with an error message pushed. Call as
//   int r = lua::Protect(L, "Name", [&] { ...; return n; }); return r < 0 ? lua_error(L) : r;
// so that no C++ object is alive when lua_error unwinds.
namespace detail {
// Protect without the template: runs body(ctx).
int ProtectCall(lua_State* L, const char* name, int (*body)(void*), void* ctx) noexcept;
}  // namespace detail

template <class F>
int Protect(lua_State* L, const char* name, F&& body) noexcept {
    using B = std::remove_reference_t<F>;
    return detail::ProtectCall(
        L, name, [](void* b) -> int { return (*static_cast<B*>(b))(); },
        const_cast<void*>(static_cast<const void*>(&body)));
}
void PushErrorMessage(lua_State* L, const char* name, const std::string& message, bool where = true);

// ---------------------------------------------------------------- Function calls

namespace detail {
// Pushes the arguments of a call from C++, given as an array of pointers to them.
template <class... A>
void PushArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] const void* const* args) {
    [[maybe_unused]] size_t i = 0;
    (Conv<std::decay_t<A>>::Push(L, *static_cast<const A*>(args[i++])), ...);
}
// Reads the first result of a call into *out.
template <class R>
void ReadResult(lua_State* L, void* out) {
    *static_cast<R*>(out) = Conv<R>::Get(L, -1);
}
}  // namespace detail

template <class... A>
Status Function::Invoke(const A&... args) const {
    const void* const ptrs[] = {static_cast<const void*>(&args)..., nullptr};
    return InvokeWith(int(sizeof...(A)), &detail::PushArgs<A...>, ptrs);
}

// Inline: the per-frame calls take this path.
template <class... A>
bool Function::TryInvoke(Status* failure, const A&... args) const {
    detail::EnvCore* core = m_h ? m_h->core.get() : nullptr;
    if (!core || !core->L) {
        *failure = Status::Error("the Lua environment has been disposed");
        return false;
    }
    detail::EnterLua in(core, m_name.empty() ? nullptr : &m_name);
    lua_rawgeti(in.L, LUA_REGISTRYINDEX, m_h->ref);
    try {
        (Conv<std::decay_t<A>>::Push(in.L, args), ...);
    } catch (const ScriptError& e) {
        *failure = Status::Error(e.message);
        return false;
    }
    return in.CallNoResults(int(sizeof...(A)), failure);
}

template <class R, class... A>
Status Function::Call(R& result, const A&... args) const {
    const void* const ptrs[] = {static_cast<const void*>(&args)..., nullptr};
    return CallWith(int(sizeof...(A)), &detail::PushArgs<A...>, ptrs, &detail::ReadResult<R>, &result);
}

// std::function pushed as a Lua function (the closure owns a copy of the function).
namespace detail {
template <class R, class... A>
struct PushedFunction {
    std::function<R(A...)> fn;
};
int PushedFunctionGc(lua_State* L);
// Raises ScriptError "wrong number of arguments (expected <n>, got <given>)".
[[noreturn, gnu::cold]] void ThrowTooFew(lua_State* L, int expected);
template <class R, class... A, size_t... I>
int CallPushed(lua_State* L, std::index_sequence<I...>) {
    auto* pf = static_cast<PushedFunction<R, A...>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_gettop(L) < int(sizeof...(A))) ThrowTooFew(L, int(sizeof...(A)));
    std::tuple<std::decay_t<A>...> args{Conv<std::decay_t<A>>::Get(L, int(I) + 1)...};
    if constexpr (std::is_void_v<R>) {
        pf->fn(std::get<I>(args)...);
        return 0;
    } else {
        Conv<std::decay_t<R>>::Push(L, pf->fn(std::get<I>(args)...));
        return 1;
    }
}
template <class R, class... A>
int PushedFunctionThunk(lua_State* L) {
    int r = Protect(L, "function", [&] { return CallPushed<R, A...>(L, std::index_sequence_for<A...>{}); });
    return r < 0 ? lua_error(L) : r;
}
}  // namespace detail

template <class R, class... A>
void Conv<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f) {
    if (!f) {
        lua_pushnil(L);
        return;
    }
    using PF = detail::PushedFunction<R, A...>;
    void* mem = lua_newuserdatauv(L, sizeof(PF), 0);
    new (mem) PF{f};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, [](lua_State* S) -> int {
        static_cast<PF*>(lua_touserdata(S, 1))->~PF();
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &detail::PushedFunctionThunk<R, A...>, 1);
}

}  // namespace lua
