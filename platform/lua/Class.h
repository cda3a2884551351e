// Binding C++ classes to Lua.
//
//   lua::Class<engine::Transform, engine::Component>(L, "Engine", "Transform")
//       .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
//       .Property("childCount", &Transform::childCount)                  // read-only
//       .Method("Find", &Transform::Find)
//       .Method("SetParent", [](Transform& t, Transform* p, std::optional<bool> stays) {
//           t.SetParent(p, stays.value_or(true));
//       })
//       .Static("Lerp", &SomeFunction)
//       .StaticProperty("deltaTime", &Time::deltaTime)
//       .Constant("MAX", 5)
//       .Enum<Space>("Space", {{"World", Space::World}, {"Self", Space::Self}});
//
// makes `Engine.Transform` a class table: statics and constants with a dot, the class
// called like a function constructs (Constructor), instances have properties as fields and
// operations with a colon. A base class must be bound before its subclasses (its members
// are copied into them). Trailing std::optional parameters may be left out in Lua; any
// other count or type mismatch raises a Lua error naming the function and the argument.
// Callables must be trivially destructible: functions, member pointers, lambdas without
// captures (or capturing plain values).
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "lua/Stack.h"

namespace lua {

// ---------------------------------------------------------------- function traits

template <class R, class... A>
struct Sig {
    using Ret = R;
    using Args = std::tuple<A...>;
    static constexpr size_t arity = sizeof...(A);
};

// Takes the result and parameter types out of the type of an operator(). Const and noexcept are
// part of that type, so each combination needs its own specialization.
template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : Sig<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : Sig<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : Sig<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : Sig<R, A...> {};

template <class F, class = void>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> : Sig<R, A...> {
    static constexpr bool member = false;
    using Class = void;
};
// The noexcept and const forms reuse the plain form, since the binding only cares about
// parameters, result and class.
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> : Sig<R, A...> {
    static constexpr bool member = true;
    using Class = C;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
// Function objects and lambdas: their operator() must be neither overloaded nor a template, or its
// address cannot be taken here and no specialization fits.
template <class F>
struct FnTraits<F, std::void_t<decltype(&F::operator())>> : CallOperator<decltype(&F::operator())> {
    static constexpr bool member = false;
    using Class = void;
};

template <class... F>
struct Overloaded {
    std::tuple<F...> fns;
};
// Several callables under one name: the first whose parameters fit the arguments runs.
template <class... F>
Overloaded<F...> Overloads(F... f) {
    return {{f...}};
}

// ---------------------------------------------------------------- arguments

template <class T>
struct IsBuiltin : std::false_type {};
// Class types listed as built in are converted through Conv even when taken by reference; a class
// type not listed is treated as bound and boxed.
template <>
struct IsBuiltin<std::string> : std::true_type {};
template <>
struct IsBuiltin<std::string_view> : std::true_type {};
template <class T, class A>
struct IsBuiltin<std::vector<T, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsBuiltin<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsBuiltin<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T>
struct IsBuiltin<std::optional<T>> : std::true_type {};
template <class T>
struct IsBuiltin<std::function<T>> : std::true_type {};
template <class T>
struct IsBuiltin<engine::Ref<T>> : std::true_type {};
template <class T>
struct IsBuiltin<std::shared_ptr<T>> : std::true_type {};
template <>
struct IsBuiltin<Value> : std::true_type {};
template <>
struct IsBuiltin<Function> : std::true_type {};
template <>
struct IsBuiltin<ClassRef> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// True for any class type outside the list above, so references to it reach the boxed object
// instead of a copy.
template <class D>
inline constexpr bool kBoxedClass = std::is_class_v<D> && !IsBuiltin<D>::value;

// How one parameter is read: references to bound classes point into the box.
template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    // Only an lvalue reference to such a class is held as a pointer. For Transform& Stored is
    // Transform*, for const std::string& it is std::string, and for int it is int.
    static constexpr bool kRef = std::is_lvalue_reference_v<P> && kBoxedClass<D>;
    using Stored = std::conditional_t<kRef, D*, D>;
    static Stored Get(lua_State* L, int idx) {
        if constexpr (kRef) return ToPointer<D>(L, idx, false);
        else return Conv<D>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        if constexpr (kRef) return IsInstance<D>(L, idx);
        else return Conv<D>::Is(L, idx);
    }
    // Turns the stored form back into the declared parameter: a dereferenced pointer, a reference
    // to the stored copy, or otherwise a move out of it. The stored value must therefore outlive
    // the call.
    static decltype(auto) Unwrap(Stored& s) {
        if constexpr (kRef) return static_cast<P>(*s);
        else if constexpr (std::is_lvalue_reference_v<P>) return static_cast<P>(s);
        else return std::move(s);
    }
};

// Counts the parameters that must be given, by dropping optionals from the end. A pointer followed
// by an optional bool needs 1; an optional followed by an int needs 2, because that optional is
// not at the end.
template <class... P>
constexpr int MinArgs() {
    constexpr bool opt[] = {IsStdOptional<std::remove_cvref_t<P>>::value..., false};
    int n = int(sizeof...(P));
    while (n > 0 && opt[n - 1]) --n;
    return n;
}

// Pushes a result of declared type R; returns the number of Lua values.
template <class R>
int PushResult(lua_State* L, const std::remove_reference_t<R>& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        // Each tuple element becomes a separate Lua value, in order, so a function returning a
        // tuple of three gives the script three results.
        std::apply([L](const auto&... v) { (Push(L, v), ...); }, r);
        return int(std::tuple_size_v<D>);
    } else if constexpr (std::is_lvalue_reference_v<R> && kBoxedClass<D>) {
        // A returned reference to an engine object, or to a class that is not trivially copyable,
        // is pushed as a pointer to the original rather than a copy; the trivially copyable rest
        // is pushed by value.
        if constexpr (std::is_base_of_v<engine::Object, D> || !std::is_trivially_copyable_v<D>)
            Conv<D*>::Push(L, const_cast<D*>(&r));
        else
            Conv<D>::Push(L, r);
        return 1;
    } else {
        Conv<D>::Push(L, r);
        return 1;
    }
}

// ---------------------------------------------------------------- call errors

struct CountError {
    // Counts leave out the object or class table, so they match what the script wrote between the
    // parentheses.
    int given, min, max;
};
struct SelfError {
    std::string got;
};

namespace detail {

// Says what sits at stack index 1. Free and Meta have their first argument there, Ctor the class
// table, Member the object of a member function, and LambdaSelf an object passed as the callable's
// first parameter.
enum class SelfMode { Free, Meta, Ctor, Member, LambdaSelf };

constexpr int FirstArg(SelfMode m) { return m == SelfMode::Free || m == SelfMode::Meta ? 1 : 2; }
constexpr bool HasSelf(SelfMode m) { return m == SelfMode::Member || m == SelfMode::LambdaSelf; }

// Formats the pending exception as a Lua error message and pushes it.
void PushCallError(lua_State* L, const char* name, int firstArg, bool method, const ClassInfo* selfClass);

template <class T>
T* GetSelf(lua_State* L) {
    // A wrong type at index 1 is reported as a bad self, not as a bad argument; exceptions other
    // than ArgError pass through unchanged.
    try {
        return ToPointer<T>(L, 1, false);
    } catch (const ArgError&) {
        throw SelfError{TypeOf(L, 1)};
    }
}

template <class Tuple>
struct TupleTail {
    using type = std::tuple<>;
};
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

// Ties a callable to the stack for one self mode. LuaParams are the parameters the script supplies
// and kFirst the index where they begin; Matches tests the stack, Call reads it and invokes.
template <SelfMode M, class F>
struct Binding {
    using Tr = FnTraits<F>;
    using R = typename Tr::Ret;
    using AllArgs = typename Tr::Args;
    using LuaParams = std::conditional_t<M == SelfMode::LambdaSelf, typename TupleTail<AllArgs>::type, AllArgs>;
    static constexpr int kFirst = FirstArg(M);

    // Bare class of the first parameter: T&, const T& and T* all give T.
    template <class Tuple>
    struct SelfOf {
        using type = void;
    };
    template <class H, class... T>
    struct SelfOf<std::tuple<H, T...>> {
        using type = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<H>>>;
    };
    using SelfT = std::conditional_t<M == SelfMode::Member, std::remove_const_t<typename Tr::Class>,
                                     std::conditional_t<M == SelfMode::LambdaSelf, typename SelfOf<AllArgs>::type, void>>;

    static const ClassInfo* SelfClass() {
        if constexpr (std::is_void_v<SelfT>) return nullptr;
        else return &ClassOf<SelfT>();
    }

    template <class... P>
    static bool MatchesImpl(lua_State* L, std::tuple<P...>*) {
        int given = lua_gettop(L) - kFirst + 1;
        constexpr int maxA = int(sizeof...(P)), minA = MinArgs<P...>();
        // Operands beyond the parameters are tolerated for metamethods, because Lua passes some of
        // them a second operand they do not need, as it does for unary minus.
        if (given < minA || (M != SelfMode::Meta && given > maxA)) return false;
        if constexpr (HasSelf(M))
            if (!IsInstance<SelfT>(L, 1)) return false;
        int i = 0;
        bool ok = true;
        ((ok = ok && (i >= given || Arg<P>::Is(L, kFirst + i)), ++i), ...);
        return ok;
    }
    static bool Matches(lua_State* L) { return MatchesImpl(L, static_cast<LuaParams*>(nullptr)); }

    template <class Tuple, size_t... I>
    static decltype(auto) Invoke(F& f, [[maybe_unused]] SelfT* self, Tuple& a, std::index_sequence<I...>) {
        if constexpr (M == SelfMode::Member) {
            return (self->*f)(Arg<std::tuple_element_t<I, LuaParams>>::Unwrap(std::get<I>(a))...);
        } else if constexpr (M == SelfMode::LambdaSelf) {
            using P0 = std::tuple_element_t<0, AllArgs>;
            // The callable may take the object by pointer or by reference; the choice is made from
            // its declared first parameter.
            if constexpr (std::is_pointer_v<std::remove_cvref_t<P0>>)
                return f(self, Arg<std::tuple_element_t<I, LuaParams>>::Unwrap(std::get<I>(a))...);
            else
                return f(*self, Arg<std::tuple_element_t<I, LuaParams>>::Unwrap(std::get<I>(a))...);
        } else {
            return f(Arg<std::tuple_element_t<I, LuaParams>>::Unwrap(std::get<I>(a))...);
        }
    }

    template <class... P, size_t... I>
    static int CallImpl(lua_State* L, F& f, std::tuple<P...>*, std::index_sequence<I...> seq) {
        int given = lua_gettop(L) - kFirst + 1;
        constexpr int maxA = int(sizeof...(P)), minA = MinArgs<P...>();
        SelfT* self = nullptr;
        // The object is checked before the count, so obj.Find(x) written with a dot, where x is no
        // such object, fails as a bad self instead of a wrong number of arguments.
        if constexpr (HasSelf(M)) self = GetSelf<SelfT>(L);
        if (given < minA || (M != SelfMode::Meta && given > maxA)) throw CountError{given, minA, maxA};
        // Braces fix the evaluation order from left to right, so the first bad argument is the one
        // reported. For an omitted optional the index lies above the stack top, where Lua sees no
        // value. The tuple keeps converted values alive until the result is pushed.
        std::tuple<typename Arg<P>::Stored...> a{Arg<P>::Get(L, kFirst + int(I))...};
        if constexpr (std::is_void_v<R>) {
            Invoke(f, self, a, seq);
            return 0;
        } else {
            // decltype(auto) keeps a returned reference a reference, which PushResult needs to
            // choose between pointer and copy.
            decltype(auto) r = Invoke(f, self, a, seq);
            return PushResult<R>(L, r);
        }
    }
    static int Call(lua_State* L, F& f) {
        return CallImpl(L, f, static_cast<LuaParams*>(nullptr),
                        std::make_index_sequence<std::tuple_size_v<LuaParams>>{});
    }
};

// Which self mode a callable bound as a method has.
template <class F>
constexpr SelfMode MethodMode() {
    return FnTraits<F>::member ? SelfMode::Member : SelfMode::LambdaSelf;
}

struct NoOverloadError {
    std::string types;  // "(number, string)"
};
[[noreturn]] void ThrowNoOverload(lua_State* L, int firstArg);

// Gives a single callable and an overload set the same two entry points, so ThunkBody does not
// have to tell them apart.
template <SelfMode M, class F>
struct Dispatcher {
    static int Run(lua_State* L, F& f) { return Binding<M, F>::Call(L, f); }
    static const ClassInfo* SelfClass() { return Binding<M, F>::SelfClass(); }
};
template <SelfMode M, class... F>
struct Dispatcher<M, Overloaded<F...>> {
    // Tries the variants in the order they were given and calls the first match, so a narrower
    // variant belongs before a wider one. The recursion ends past the last variant, where the
    // error lists the argument types received.
    template <size_t I>
    static int Try(lua_State* L, Overloaded<F...>& o) {
        if constexpr (I == sizeof...(F)) {
            ThrowNoOverload(L, FirstArg(M));
        } else {
            using Fi = std::tuple_element_t<I, std::tuple<F...>>;
            // One set may mix member functions and lambdas, so the mode is worked out for each
            // variant instead of taken from M.
            constexpr SelfMode Mi = (M == SelfMode::Member || M == SelfMode::LambdaSelf) ? MethodMode<Fi>() : M;
            if (Binding<Mi, Fi>::Matches(L)) return Binding<Mi, Fi>::Call(L, std::get<I>(o.fns));
            return Try<I + 1>(L, o);
        }
    }
    static int Run(lua_State* L, Overloaded<F...>& o) { return Try<0>(L, o); }
    static const ClassInfo* SelfClass() {
        using F0 = std::tuple_element_t<0, std::tuple<F...>>;
        constexpr SelfMode M0 = (M == SelfMode::Member || M == SelfMode::LambdaSelf) ? MethodMode<F0>() : M;
        return Binding<M0, F0>::SelfClass();
    }
};

template <class F>
struct FnData {
    // Kept as a bare pointer, so the text must live as long as the closure; Class passes interned
    // strings.
    const char* name;
    F fn;
};

// Runs the C++ part of a call and lets no exception escape into Lua. Failure is turned into a
// message on the stack and a result of -1; by the return, the converted arguments have been
// destroyed.
template <SelfMode M, class F>
int ThunkBody(lua_State* L) noexcept {
    auto* d = static_cast<FnData<F>*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        return Dispatcher<M, F>::Run(L, d->fn);
    } catch (...) {
        PushCallError(L, d->name, FirstArg(M), HasSelf(M), Dispatcher<M, F>::SelfClass());
        return -1;
    }
}

template <SelfMode M, class F>
int Thunk(lua_State* L) {
    int r = ThunkBody<M, F>(L);
    // lua_error may leave by longjmp, which skips C++ destructors, so it is called from this
    // frame, where none are pending.
    return r < 0 ? lua_error(L) : r;
}

template <SelfMode M, class F>
void PushBound(lua_State* L, const char* name, const F& f) {
    // The userdata gets no __gc, so Lua frees its memory without running the destructor of the
    // stored callable.
    static_assert(std::is_trivially_destructible_v<F>, "bind functions, member pointers or lambdas without owning captures");
    void* mem = lua_newuserdatauv(L, sizeof(FnData<F>), 0);
    new (mem) FnData<F>{name, f};
    lua_pushcclosure(L, &Thunk<M, F>, 1);
}

// ---------------------------------------------------------------- properties

struct Accessor {
    // Returns the number of pushed values, or a negative number with an error message on top of
    // the stack.
    int (*get)(lua_State* L, const Accessor* a) = nullptr;  // self at 1 (instances); pushes the value
    // Null for a read-only property. Returns 0 or, as above, a negative number; valueIdx is the
    // stack index of the new value.
    int (*set)(lua_State* L, const Accessor* a, int valueIdx) = nullptr;
    const char* name = "";
};

// Formats the pending exception of a property access and pushes it.
void PushAccessError(lua_State* L, const char* name, bool setting, const ClassInfo* selfClass);

// Reads through whatever kind of getter was bound. The parentheses around the data member access
// make decltype(auto) yield a reference, so a member of a class type can be pushed as itself
// rather than as a temporary copy.
template <class T, class G>
decltype(auto) CallGetter(const G& g, T* self) {
    if constexpr (std::is_member_function_pointer_v<G>) return (self->*g)();
    else if constexpr (std::is_member_object_pointer_v<G>) return (self->*g);
    else if constexpr (std::is_invocable_v<const G&, T&>) return g(*self);
    else return g(self);
}

template <class M>
struct MemberType;
template <class V, class C>
struct MemberType<V C::*> {
    using type = V;
};

template <class T, class S>
struct SetterValue {
    // The value is the first parameter of a member function but the second of a free callable,
    // whose first is the object.
    static auto Pick() {
        if constexpr (std::is_member_object_pointer_v<S>)
            return std::type_identity<std::remove_cvref_t<typename MemberType<S>::type>>{};
        else if constexpr (std::is_member_function_pointer_v<S>)
            return std::type_identity<std::remove_cvref_t<std::tuple_element_t<0, typename FnTraits<S>::Args>>>{};
        else
            return std::type_identity<std::remove_cvref_t<std::tuple_element_t<1, typename FnTraits<S>::Args>>>{};
    }
    using type = typename decltype(Pick())::type;
};

template <class T, class S>
void CallSetter(const S& s, T* self, lua_State* L, int idx) {
    using V = typename SetterValue<T, S>::type;
    // Converted before the setter is touched, so a bad value throws with the object unchanged.
    auto v = Arg<V>::Get(L, idx);
    if constexpr (std::is_member_function_pointer_v<S>) (self->*s)(std::move(v));
    else if constexpr (std::is_member_object_pointer_v<S>) (self->*s) = std::move(v);
    else if constexpr (std::is_invocable_v<const S&, T&, V>) s(*self, std::move(v));
    else s(self, std::move(v));
}

// Property of an instance. Get and Set are reached through plain function pointers in the base,
// and each casts the Accessor back to this type to find its getter and setter.
template <class T, class G, class S>
struct PropAccessor : Accessor {
    G g;
    S s;
    static int Get(lua_State* L, const Accessor* a) noexcept {
        auto* p = static_cast<const PropAccessor*>(a);
        try {
            T* self = GetSelf<T>(L);
            decltype(auto) v = CallGetter<T>(p->g, self);
            using R = decltype(CallGetter<T>(p->g, self));
            return PushResult<R>(L, v);
        } catch (...) {
            PushAccessError(L, a->name, false, &ClassOf<T>());
            return -1;
        }
    }
    static int Set(lua_State* L, const Accessor* a, int valueIdx) noexcept {
        auto* p = static_cast<const PropAccessor*>(a);
        try {
            T* self = GetSelf<T>(L);
            CallSetter<T>(p->s, self, L, valueIdx);
            return 0;
        } catch (...) {
            PushAccessError(L, a->name, true, &ClassOf<T>());
            return -1;
        }
    }
};

template <class G>
decltype(auto) CallStaticGetter(const G& g) {
    // A pointer to a variable is read through, giving a reference to it; a function pointer is
    // also a pointer, so it is excluded and called.
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) return (*g);
    else return g();
}
template <class S>
struct StaticSetterValue {
    using type = std::remove_cvref_t<std::tuple_element_t<0, typename FnTraits<S>::Args>>;
};

template <class G, class S>
struct StaticAccessor : Accessor {
    G g;
    S s;
    static int Get(lua_State* L, const Accessor* a) noexcept {
        auto* p = static_cast<const StaticAccessor*>(a);
        try {
            decltype(auto) v = CallStaticGetter(p->g);
            using R = decltype(CallStaticGetter(p->g));
            return PushResult<R>(L, v);
        } catch (...) {
            PushAccessError(L, a->name, false, nullptr);
            return -1;
        }
    }
    static int Set(lua_State* L, const Accessor* a, int valueIdx) noexcept {
        auto* p = static_cast<const StaticAccessor*>(a);
        try {
            if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
                using V = std::remove_cvref_t<std::remove_pointer_t<S>>;
                *p->s = Arg<V>::Get(L, valueIdx);
            } else {
                using V = typename StaticSetterValue<S>::type;
                p->s(Arg<V>::Get(L, valueIdx));
            }
            return 0;
        } catch (...) {
            PushAccessError(L, a->name, true, nullptr);
            return -1;
        }
    }
};

// Stack slots of a class being bound.
struct ClassSlots {
    // Absolute stack indexes, valid until the owning Class restores the stack in its destructor.
    int mt, methods, getters, setters, cls, clsMeta, sgetters, ssetters;
};
// Creates (or reopens) the tables of class `c` in this state and pushes them; registers
// the class table as ns.name. Copies the members of the parent class, which must be bound.
void OpenClass(lua_State* L, ClassInfo* c, const char* ns, ClassSlots* slots);
// Stores the accessor userdata on the top of the stack under `name` (and pops it).
void SetAccessor(lua_State* L, const ClassSlots& s, const char* name, Accessor* a, bool isStatic);
// Pushes a table of the enumeration's names and integer values.
template <class Values>
void PushEnumTable(lua_State* L, const Values& values) {
    lua_newtable(L);
    for (auto& [k, v] : values) {
        lua_pushinteger(L, lua_Integer(v));
        lua_setfield(L, -2, k);
    }
}

}  // namespace detail

// ---------------------------------------------------------------- the builder

template <class T, class Base = void>
class Class {
public:
    // m_top is taken before OpenClass pushes its tables so that the destructor can drop them all.
    // m_info is a reference to the record shared by this C++ type, so its name is set anew by each
    // binding.
    Class(lua_State* L, const char* ns, const char* name) : L(L), m_top(lua_gettop(L)), m_info(ClassOf<T>()) {
        m_info.name = name;
        m_info.qualified = std::string(ns) + "." + name;
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
            m_info.parent = &ClassOf<Base>();
            // Going through T* first lets the compiler adjust the address when Base is not at the
            // start of T, which a cast straight from void* would miss.
            m_info.toParent = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        }
        RegisterClassType(&m_info);
        detail::OpenClass(L, &m_info, ns, &m_s);
    }
    // The tables stay reachable through the registry and the namespace table after the stack is
    // cut back.
    ~Class() { lua_settop(L, m_top); }
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // The class table called like a function: Engine.Vector3(1, 2, 3).
    template <class F>
    Class& Constructor(const F& factory) {
        detail::PushBound<detail::SelfMode::Ctor>(L, Intern(m_info.name), factory);
        // Replaces the refusing __call set by OpenClass. Lua passes the class table as argument 1,
        // so the factory's arguments start at 2.
        lua_setfield(L, m_s.clsMeta, "__call");
        return *this;
    }
    // An operation called with a colon: a member function, or a callable whose first
    // parameter is the object (T&, const T& or T*). Overloads(...) for several variants.
    template <class F>
    Class& Method(const char* name, const F& f) {
        detail::PushBound<MethodModeOf<F>()>(L, Intern(m_info.name + ":" + name), f);
        lua_setfield(L, m_s.methods, name);
        return *this;
    }
    // A raw lua_CFunction as an operation (the object at index 1).
    Class& RawMethod(const char* name, lua_CFunction f) {
        // No thunk is wrapped around a raw function: it checks its own arguments, and a C++
        // exception in it is not turned into a Lua error here.
        lua_pushcfunction(L, f);
        lua_setfield(L, m_s.methods, name);
        return *this;
    }
    template <class F>
    Class& Static(const char* name, const F& f) {
        detail::PushBound<detail::SelfMode::Free>(L, Intern(m_info.name + "." + name), f);
        RawSet(name);
        return *this;
    }
    Class& RawStatic(const char* name, lua_CFunction f) {
        lua_pushcfunction(L, f);
        RawSet(name);
        return *this;
    }
    // A metamethod ("__add", "__eq", "__tostring", ...); operands arrive as plain arguments.
    template <class F>
    Class& Meta(const char* name, const F& f) {
        detail::PushBound<detail::SelfMode::Meta>(L, Intern(m_info.name + "." + name), f);
        // Written straight into the instance metatable, so a name OpenClass already used, such as
        // __tostring, is replaced. Subclasses do not inherit it, as OpenClass copies members but
        // not metamethods.
        lua_setfield(L, m_s.mt, name);
        return *this;
    }
    // A field-like property: getter (member function, data member, or callable taking the
    // object) and optional setter (member function, data member or callable (T&, value)).
    template <class G, class S = std::nullptr_t>
    Class& Property(const char* name, const G& getter, const S& setter = nullptr) {
        return AddAccessor<detail::PropAccessor<T, G, S>>(name, getter, setter, false);
    }
    // A public data member (of T or of a base class), readable and writable.
    template <class V, class C>
    Class& Field(const char* name, V C::*member) {
        // V C::* also matches member functions, with V a function type, so those are ruled out
        // here.
        static_assert(std::is_base_of_v<C, T> && !std::is_function_v<V>, "a data member of T or of a base of T");
        return Property(name, member, member);
    }
    template <class V, class C>
    Class& ReadOnlyField(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T> && !std::is_function_v<V>, "a data member of T or of a base of T");
        return Property(name, member);
    }
    // A class-wide property: getter function, or a pointer to a variable (then writable).
    template <class G, class S = std::nullptr_t>
    Class& StaticProperty(const char* name, const G& getter, const S& setter = nullptr) {
        return AddAccessor<detail::StaticAccessor<G, S>>(name, getter, setter, true);
    }
    template <class V>
    Class& StaticField(const char* name, V* variable) {
        return StaticProperty(name, variable, variable);
    }
    template <class V>
    Class& Constant(const char* name, const V& value) {
        Push(L, value);
        RawSet(name);
        return *this;
    }
    // A nested enumeration: Game.PhoneChipModule.ModuleStep.START_STEP.
    template <class E>
    Class& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
        detail::PushEnumTable(L, values);
        RawSet(name);
        return *this;
    }

    // The members T describes for both object templates and Lua (T::Describe, see
    // engine/assets/ComponentRegistry.h); Lua-only members are added on top.
    Class& Describe() {
        T::Describe(*this);
        return *this;
    }

    lua_State* state() const { return L; }
    const detail::ClassSlots& slots() const { return m_s; }

private:
    template <class F>
    struct IsOverloaded : std::false_type {};
    template <class... F>
    struct IsOverloaded<Overloaded<F...>> : std::true_type {};
    template <class F>
    static constexpr detail::SelfMode MethodModeOf() {
        if constexpr (IsOverloaded<F>::value) return detail::SelfMode::Member;  // resolved per variant
        else return detail::MethodMode<F>();
    }

    // Stores a property accessor of type A (writable when a setter is given).
    template <class A, class G, class S>
    Class& AddAccessor(const char* name, const G& getter, const S& setter, bool isStatic) {
        auto* a = static_cast<A*>(lua_newuserdatauv(L, sizeof(A), 0));
        // Default construction followed by assignment means the getter and setter types must
        // support both: function and member pointers do, and so do lambdas without captures, but a
        // capturing lambda does not compile here.
        new (a) A{};
        a->g = getter;
        a->s = setter;
        a->get = &A::Get;
        // Without a setter, Set is never instantiated, as it would not compile for nullptr, and
        // the null pointer marks the property read-only.
        if constexpr (!std::is_same_v<S, std::nullptr_t>) a->set = &A::Set;
        a->name = Intern(m_info.name + "." + name);
        detail::SetAccessor(L, m_s, name, a, isStatic);
        return *this;
    }

    // Class tables refuse new fields through __newindex: set them raw.
    void RawSet(const char* name) {
        lua_pushstring(L, name);
        // The value was already on the stack; lua_rawset wants the key below it.
        lua_insert(L, -2);
        lua_rawset(L, m_s.cls);
    }

    lua_State* L;
    int m_top;
    ClassInfo& m_info;
    detail::ClassSlots m_s{};
};

namespace detail {
template <class Values>
void SetNamespaceEnum(lua_State* L, const char* ns, const char* name, const Values& values) {
    int top = lua_gettop(L);
    if (lua_getglobal(L, ns) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, ns);
    }
    detail::PushEnumTable(L, values);
    lua_setfield(L, -2, name);
    // Restoring the top drops the namespace table, whether it was found or newly made.
    lua_settop(L, top);
}
}  // namespace detail

// A namespace-level enumeration as a table of integers: Game.NetWorkState.CONNECTED.
template <class E>
void Enum(lua_State* L, const char* ns, const char* name, std::initializer_list<std::pair<const char*, E>> values) {
    detail::SetNamespaceEnum(L, ns, name, values);
}
template <class E, size_t N>
void Enum(lua_State* L, const char* ns, const char* name, const std::pair<const char*, E> (&values)[N]) {
    detail::SetNamespaceEnum(L, ns, name, values);
}

}  // namespace lua
