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
//       .Enum("Space", kSpaceNames)       // the table kept beside the C++ enum
//       .Doc("Moves the transform.", "fun(self, v: Engine.Vector3)");  // of the member before
//
// makes `Engine.Transform` a class table: statics and constants with a dot, the class
// called like a function constructs (Constructor), instances have properties as fields and
// operations with a colon. A base class must be bound before its subclasses (its members
// are copied into a subclass the first time a look-up in it misses). Trailing std::optional parameters may be
// left out in Lua; any other count or type mismatch raises a Lua error naming the function and the argument.
// Callables must be trivially copyable: functions, member pointers, lambdas without
// captures (or capturing plain values).
//
// A class describes its members once, in a static template Describe(M& m) beside its
// declaration, with the calls above; Class::Describe() binds them and the object template
// registry (engine/assets/ComponentRegistry.h) reads the same list. Every bound member is
// recorded with its Lua types and its Doc line (BoundClasses) for the API reference.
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

// A list of callables that stays trivially copyable (std::tuple is not).
template <class... F>
struct FnList {};
template <class H, class... T>
struct FnList<H, T...> {
    H head;
    FnList<T...> tail;
};
template <size_t I, class H, class... T>
auto& GetFn(FnList<H, T...>& l) {
    if constexpr (I == 0)
        return l.head;
    else
        return GetFn<I - 1>(l.tail);
}

template <class... F>
struct Overloaded {
    FnList<F...> fns;
};
// Several callables under one name: the first whose parameters fit the arguments runs.
inline FnList<> MakeFnList() {
    return {};
}
template <class H, class... T>
FnList<H, T...> MakeFnList(H h, T... t) {
    return {h, MakeFnList(t...)};
}
template <class... F>
Overloaded<F...> Overloads(F... f) {
    return {MakeFnList(f...)};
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
    static constexpr bool kRef = std::is_lvalue_reference_v<P> && kBoxedClass<D>;
    using Stored = std::conditional_t<kRef, D*, D>;
    static Stored Get(lua_State* L, int idx) {
        if constexpr (kRef)
            return ToPointer<D>(L, idx, false);
        else
            return Conv<D>::Get(L, idx);
    }
    // The argument as the parameter takes it: a value read straight into the parameter.
    static decltype(auto) Pass(lua_State* L, int idx) {
        if constexpr (kRef)
            return static_cast<P>(*ToPointer<D>(L, idx, false));
        else
            return Conv<D>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        if constexpr (kRef)
            return IsInstance<D>(L, idx);
        else
            return Conv<D>::Is(L, idx);
    }
    static decltype(auto) Unwrap(Stored& s) {
        if constexpr (kRef)
            return static_cast<P>(*s);
        else if constexpr (std::is_lvalue_reference_v<P>)
            return static_cast<P>(s);
        else
            return std::move(s);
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
// Scalars are taken by value, so that they need no place in memory.
template <class R>
using ResultParam = std::conditional_t<std::is_scalar_v<std::remove_cvref_t<R>>, std::remove_cvref_t<R>,
                                       const std::remove_reference_t<R>&>;
template <class R>
int PushResult(lua_State* L, ResultParam<R> r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        std::apply([L](const auto&... v) { (Push(L, v), ...); }, r);
        return int(std::tuple_size_v<D>);
    } else if constexpr (std::is_lvalue_reference_v<R> && kBoxedClass<D>) {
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

constexpr int FirstArg(SelfMode m) {
    return m == SelfMode::Free || m == SelfMode::Meta ? 1 : 2;
}
constexpr bool HasSelf(SelfMode m) {
    return m == SelfMode::Member || m == SelfMode::LambdaSelf;
}

// The object at index 1 as a `want` (see ToPointerOf); a wrong one raises SelfError.
void* SelfPointerOf(lua_State* L, const ClassInfo* want);
template <class T>
T* GetSelf(lua_State* L) {
    return FromPointerOf<T>(SelfPointerOf(L, &ClassOf<T>()));
}
[[noreturn, gnu::cold]] void ThrowCount(int given, int min, int max);

template <class Tuple>
struct TupleTail {
    using type = std::tuple<>;
};
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

template <SelfMode M, class F>
struct Binding {
    using Tr = FnTraits<F>;
    using R = typename Tr::Ret;
    using AllArgs = typename Tr::Args;
    using LuaParams =
        std::conditional_t<M == SelfMode::LambdaSelf, typename TupleTail<AllArgs>::type, AllArgs>;
    static constexpr int kFirst = FirstArg(M);

    template <class Tuple>
    struct SelfOf {
        using type = void;
    };
    template <class H, class... T>
    struct SelfOf<std::tuple<H, T...>> {
        using type = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<H>>>;
    };
    using SelfT = std::conditional_t<
        M == SelfMode::Member, std::remove_const_t<typename Tr::Class>,
        std::conditional_t<M == SelfMode::LambdaSelf, typename SelfOf<AllArgs>::type, void>>;

    static const ClassInfo* SelfClass() {
        if constexpr (std::is_void_v<SelfT>)
            return nullptr;
        else
            return &ClassOf<SelfT>();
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

    // A callable bound as a method that takes the object as T*.
    static constexpr bool SelfByPointer() {
        if constexpr (M == SelfMode::LambdaSelf)
            return std::is_pointer_v<std::remove_cvref_t<std::tuple_element_t<0, AllArgs>>>;
        else
            return false;
    }

    // Calls f with the arguments read in order (a braced constructor call evaluates them left
    // to right) and passes them as parameters, so that none is kept in a tuple in memory.
    template <class... P>
    struct Caller {
        int results;
        Caller(lua_State* L, F& f, SelfT* self, typename Arg<P>::Stored... a)
            : results(Run(L, f, self, a...)) {}
        static int Run(lua_State* L, F& f, SelfT* self, typename Arg<P>::Stored&... a) {
            if constexpr (std::is_void_v<R>)
                return Invoke(f, self, a...), 0;
            else
                return PushResult<R>(L, Invoke(f, self, a...));
        }
        static decltype(auto) Invoke(F& f, [[maybe_unused]] SelfT* self, typename Arg<P>::Stored&... a) {
            if constexpr (M == SelfMode::Member) {
                return (self->*f)(Arg<P>::Unwrap(a)...);
            } else if constexpr (M == SelfMode::LambdaSelf) {
                using P0 = std::tuple_element_t<0, AllArgs>;
                if constexpr (std::is_pointer_v<std::remove_cvref_t<P0>>)
                    return f(self, Arg<P>::Unwrap(a)...);
                else
                    return f(*self, Arg<P>::Unwrap(a)...);
            } else {
                return f(Arg<P>::Unwrap(a)...);
            }
        }
    };

    template <class... P, size_t... I>
    static int CallImpl(lua_State* L, F& f, std::tuple<P...>*, std::index_sequence<I...>) {
        int given = lua_gettop(L) - kFirst + 1;
        constexpr int maxA = int(sizeof...(P)), minA = MinArgs<P...>();
        SelfT* self = nullptr;
        if constexpr (HasSelf(M)) self = GetSelf<SelfT>(L);
        if (given < minA || (M != SelfMode::Meta && given > maxA)) ThrowCount(given, minA, maxA);
        if constexpr (sizeof...(P) <= 1) {
            // With one argument there is no order to keep: it is read straight into the parameter.
            constexpr bool kVoid = std::is_void_v<R>;
            if constexpr (M == SelfMode::Member) {
                if constexpr (kVoid)
                    return (self->*f)(Arg<P>::Pass(L, kFirst + int(I))...), 0;
                else
                    return PushResult<R>(L, (self->*f)(Arg<P>::Pass(L, kFirst + int(I))...));
            } else if constexpr (SelfByPointer()) {
                if constexpr (kVoid)
                    return f(self, Arg<P>::Pass(L, kFirst + int(I))...), 0;
                else
                    return PushResult<R>(L, f(self, Arg<P>::Pass(L, kFirst + int(I))...));
            } else if constexpr (M == SelfMode::LambdaSelf) {
                if constexpr (kVoid)
                    return f(*self, Arg<P>::Pass(L, kFirst + int(I))...), 0;
                else
                    return PushResult<R>(L, f(*self, Arg<P>::Pass(L, kFirst + int(I))...));
            } else {
                if constexpr (kVoid)
                    return f(Arg<P>::Pass(L, kFirst + int(I))...), 0;
                else
                    return PushResult<R>(L, f(Arg<P>::Pass(L, kFirst + int(I))...));
            }
        } else
            return Caller<P...>{L, f, self, Arg<P>::Get(L, kFirst + int(I))...}.results;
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

template <SelfMode M, class F>
struct Dispatcher {
    static int Run(lua_State* L, F& f) { return Binding<M, F>::Call(L, f); }
    static const ClassInfo* SelfClass() { return Binding<M, F>::SelfClass(); }
};
template <SelfMode M, class... F>
struct Dispatcher<M, Overloaded<F...>> {
    template <size_t I>
    static int Try(lua_State* L, Overloaded<F...>& o) {
        if constexpr (I == sizeof...(F)) {
            ThrowNoOverload(L, FirstArg(M));
        } else {
            using Fi = std::tuple_element_t<I, std::tuple<F...>>;
            constexpr SelfMode Mi =
                (M == SelfMode::Member || M == SelfMode::LambdaSelf) ? MethodMode<Fi>() : M;
            if (Binding<Mi, Fi>::Matches(L)) return Binding<Mi, Fi>::Call(L, GetFn<I>(o.fns));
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

// What a bound function keeps in its userdata: a header read by the guard, then the callable.
struct FnHeader {
    const char* name;
    const ClassInfo* self;  // the class of `self` for error messages (null for free functions)
};
// Where a callable or a getter and setter of type F sit in a userdata after a header of
// `after` bytes, and F read from there (the builder copies them in without the templates).
template <class F>
constexpr size_t AlignUp(size_t after) {
    return (after + alignof(F) - 1) / alignof(F) * alignof(F);
}
template <class F>
const F& StoredAt(const void* data, size_t offset) {
    return *std::launder(reinterpret_cast<const F*>(static_cast<const char*>(data) + offset));
}
template <class F>
inline constexpr size_t kFnOffset = AlignUp<F>(sizeof(FnHeader));

// Runs body(L, data) for a bound function, turning a C++ exception into the Lua error
// "bad argument #2 to 'Transform:Find' (...)" (one ladder for calls and property access).
int Guard(lua_State* L, int (*body)(lua_State*, void*), int firstArg, bool method);

template <SelfMode M, class F>
int Body(lua_State* L, void* data) {
    return Dispatcher<M, F>::Run(L, const_cast<F&>(StoredAt<F>(data, kFnOffset<F>)));
}

template <SelfMode M, class F>
int Thunk(lua_State* L) {
    return Guard(L, &Body<M, F>, FirstArg(M), HasSelf(M));
}

// ---------------------------------------------------------------- properties

// A property's getter and setter; the guard of Class.cpp catches what they throw.
struct Accessor {
    int (*get)(lua_State* L, const Accessor* a) = nullptr;  // self at 1 (instances); pushes the value
    void (*set)(lua_State* L, const Accessor* a, int valueIdx) = nullptr;
    const char* name = "";
    const ClassInfo* self = nullptr;  // null for class-wide properties
};

template <class T, class G>
decltype(auto) CallGetter(const G& g, T* self) {
    if constexpr (std::is_member_function_pointer_v<G>)
        return (self->*g)();
    else if constexpr (std::is_member_object_pointer_v<G>)
        return (self->*g);
    else if constexpr (std::is_invocable_v<const G&, T&>)
        return g(*self);
    else
        return g(self);
}

template <class M>
struct MemberType;
template <class V, class C>
struct MemberType<V C::*> {
    using type = V;
};

template <class T, class S>
struct SetterValue {
    static auto Pick() {
        if constexpr (std::is_member_object_pointer_v<S>)
            return std::type_identity<std::remove_cvref_t<typename MemberType<S>::type>>{};
        else if constexpr (std::is_member_function_pointer_v<S>)
            return std::type_identity<
                std::remove_cvref_t<std::tuple_element_t<0, typename FnTraits<S>::Args>>>{};
        else
            return std::type_identity<
                std::remove_cvref_t<std::tuple_element_t<1, typename FnTraits<S>::Args>>>{};
    }
    using type = typename decltype(Pick())::type;
};

template <class T, class S>
void CallSetter(const S& s, T* self, lua_State* L, int idx) {
    using V = typename SetterValue<T, S>::type;  // the value is passed on as read, without a copy
    if constexpr (std::is_member_function_pointer_v<S>)
        (self->*s)(Arg<V>::Get(L, idx));
    else if constexpr (std::is_member_object_pointer_v<S>)
        (self->*s) = Arg<V>::Get(L, idx);
    else if constexpr (std::is_invocable_v<const S&, T&, V>)
        s(*self, Arg<V>::Get(L, idx));
    else
        s(self, Arg<V>::Get(L, idx));
}

template <class T, class G, class S>
struct PropAccessor {
    using Value = decltype(CallGetter<T>(std::declval<const G&>(), std::declval<T*>()));
    static constexpr size_t kG = AlignUp<G>(sizeof(Accessor)), kS = AlignUp<S>(kG + sizeof(G));
    static int Get(lua_State* L, const Accessor* a) {
        return PushResult<Value>(L, CallGetter<T>(StoredAt<G>(a, kG), GetSelf<T>(L)));
    }
    static void Set(lua_State* L, const Accessor* a, int valueIdx) {
        CallSetter<T>(StoredAt<S>(a, kS), GetSelf<T>(L), L, valueIdx);
    }
};

template <class G>
decltype(auto) CallStaticGetter(const G& g) {
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>)
        return (*g);
    else
        return g();
}
template <class S>
struct StaticSetterValue {
    using type = std::remove_cvref_t<std::tuple_element_t<0, typename FnTraits<S>::Args>>;
};

template <class G, class S>
struct StaticAccessor {
    using Value = decltype(CallStaticGetter(std::declval<const G&>()));
    static constexpr size_t kG = AlignUp<G>(sizeof(Accessor)), kS = AlignUp<S>(kG + sizeof(G));
    static int Get(lua_State* L, const Accessor* a) {
        return PushResult<Value>(L, CallStaticGetter(StoredAt<G>(a, kG)));
    }
    static void Set(lua_State* L, const Accessor* a, int valueIdx) {
        const S& s = StoredAt<S>(a, kS);
        if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
            using V = std::remove_cvref_t<std::remove_pointer_t<S>>;
            *s = Arg<V>::Get(L, valueIdx);
        } else {
            using V = typename StaticSetterValue<S>::type;
            s(Arg<V>::Get(L, valueIdx));
        }
    }
};

// A stored accessor's layout and functions, as constant data for the builder.
struct AccessorKind {
    int (*get)(lua_State* L, const Accessor* a);
    void (*set)(lua_State* L, const Accessor* a, int valueIdx);
    size_t gOffset, gSize, sOffset, sSize;
};
template <class A, class S>
constexpr auto SetterOf() -> void (*)(lua_State*, const Accessor*, int) {
    if constexpr (std::is_same_v<S, std::nullptr_t>)
        return nullptr;
    else
        return &A::Set;
}
template <class A, class G, class S>
inline constexpr AccessorKind kAccessorKind{&A::Get, SetterOf<A, S>(), A::kG, sizeof(G), A::kS, sizeof(S)};

// Stack slots of a class being bound.
struct ClassSlots {
    // Absolute stack indexes, valid until the owning Class restores the stack in its destructor.
    int mt, methods, getters, setters, cls, clsMeta, sgetters, ssetters;
};
// Creates (or reopens) the tables of class `c` in this state and pushes them; registers
// the class table as ns.name. Copies the members of the parent class, which must be bound.
void OpenClass(lua_State* L, ClassInfo* c, const char* ns, ClassSlots* slots);

// ---------------------------------------------------------------- Lua type names

// The Lua type a C++ parameter or result has, for the API description ("number",
// "string", "Engine.Transform", "string[]", "fun(number)", ...), kept as constant data.
struct TypeDesc {
    enum Kind : uint8_t {
        Any,
        Boolean,
        Integer,
        Number,
        String,
        Function,
        Table,
        Class,
        Optional,
        List,
        Map,
        Fun,
        Tuple
    };
    Kind kind = Any;
    ClassInfo& (*cls)() = nullptr;          // Class
    const TypeDesc* const* args = nullptr;  // null-terminated: the element(s), the parameters
    const TypeDesc* result = nullptr;       // Fun
};
using TypeFn = const TypeDesc*;
std::string TypeText(const TypeDesc* t);
std::string JoinTypes(const TypeFn* types, const char* sep);
std::string ClassTypeName(const ClassInfo& c);

template <class T>
struct LuaTypeOf;
template <class T>
constexpr const TypeDesc* TypeDescOf() {
    return &LuaTypeOf<std::remove_cvref_t<T>>::kDesc;
}
template <class T>
struct LuaTypeOf {
    using D = std::remove_cvref_t<std::remove_pointer_t<T>>;
    static constexpr TypeDesc Make() {
        if constexpr (std::is_same_v<D, bool>)
            return {TypeDesc::Boolean};
        else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, char>)
            return {TypeDesc::Integer};
        else if constexpr (std::is_enum_v<D>)
            return {TypeDesc::Integer};
        else if constexpr (std::is_arithmetic_v<D> && !std::is_same_v<D, char>)
            return {TypeDesc::Number};
        else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                           std::is_same_v<D, char>)
            return {TypeDesc::String};
        else if constexpr (std::is_same_v<D, Function>)
            return {TypeDesc::Function};
        else if constexpr (std::is_same_v<D, ClassRef>)
            return {TypeDesc::Table};
        else if constexpr (std::is_same_v<D, Value> || std::is_void_v<D>)
            return {TypeDesc::Any};
        else if constexpr (kBoxedClass<D>)
            return {TypeDesc::Class, &ClassOf<D>};
        else
            return {TypeDesc::Any};
    }
    static constexpr TypeDesc kDesc = Make();
};
template <class T>
struct LuaTypeOf<std::optional<T>> {
    static constexpr const TypeDesc* kArgs[] = {TypeDescOf<T>(), nullptr};
    static constexpr TypeDesc kDesc{TypeDesc::Optional, nullptr, kArgs};
};
template <class T, class A>
struct LuaTypeOf<std::vector<T, A>> {
    static constexpr const TypeDesc* kArgs[] = {TypeDescOf<T>(), nullptr};
    static constexpr TypeDesc kDesc =
        std::is_same_v<T, uint8_t> ? TypeDesc{TypeDesc::String} : TypeDesc{TypeDesc::List, nullptr, kArgs};
};
template <class K, class V>
struct MapTypeOf {
    static constexpr const TypeDesc* kArgs[] = {TypeDescOf<K>(), TypeDescOf<V>(), nullptr};
    static constexpr TypeDesc kDesc{TypeDesc::Map, nullptr, kArgs};
};
template <class K, class V, class C, class A>
struct LuaTypeOf<std::map<K, V, C, A>> : MapTypeOf<K, V> {};
template <class K, class V, class H, class E, class A>
struct LuaTypeOf<std::unordered_map<K, V, H, E, A>> : MapTypeOf<K, V> {};
template <class T>
struct LuaTypeOf<engine::Ref<T>> : LuaTypeOf<T> {};
template <class T>
struct LuaTypeOf<std::shared_ptr<T>> : LuaTypeOf<T> {};
template <class... T>
struct LuaTypeOf<std::tuple<T...>> {
    static constexpr const TypeDesc* kArgs[] = {TypeDescOf<T>()..., nullptr};
    static constexpr TypeDesc kDesc{TypeDesc::Tuple, nullptr, kArgs};
};
template <class R, class... A>
struct LuaTypeOf<std::function<R(A...)>> {
    static constexpr const TypeDesc* kArgs[] = {TypeDescOf<A>()..., nullptr};
    static constexpr TypeDesc kDesc{TypeDesc::Fun, nullptr, kArgs,
                                    std::is_void_v<R> ? nullptr : TypeDescOf<R>()};
};

// The Lua parameter and result types of one bound callable.
struct Signature {
    const TypeFn* params;  // null-terminated
    int minParams;
    TypeFn result;  // null: no result
};
template <class R, class... P>
struct SignatureOf {
    static constexpr TypeFn kParams[] = {TypeDescOf<P>()..., nullptr};
    static constexpr Signature kSig{kParams, MinArgs<P...>(), std::is_void_v<R> ? nullptr : TypeDescOf<R>()};
};
template <class R, class Params>
struct SignatureFor;
template <class R, class... P>
struct SignatureFor<R, std::tuple<P...>> : SignatureOf<R, P...> {};

template <SelfMode M, class F>
struct SignaturesOf {
    using B = Binding<M, F>;
    static constexpr const Signature* kList[] = {&SignatureFor<typename B::R, typename B::LuaParams>::kSig,
                                                 nullptr};
};
template <SelfMode M, class... F>
struct SignaturesOf<M, Overloaded<F...>> {
    template <class Fi>
    static constexpr SelfMode ModeOf = (M == SelfMode::Member || M == SelfMode::LambdaSelf) ? MethodMode<Fi>()
                                                                                            : M;
    static constexpr const Signature* kList[] = {
        &SignatureFor<typename Binding<ModeOf<F>, F>::R, typename Binding<ModeOf<F>, F>::LuaParams>::kSig...,
        nullptr};
};

}  // namespace detail

// ---------------------------------------------------------------- the bound API, as data

// What scripts see of the bound classes and enumerations, recorded as they are bound (the
// first time per process), for references and editor definitions.
enum class MemberKind { Constructor, Method, Static, Meta, Property, StaticProperty, Constant, Enum };

struct EnumItem {
    const char* name;
    int64_t value;
};

struct MemberApi {
    MemberKind kind;
    std::string name;
    std::vector<const detail::Signature*> signatures;  // functions: one per variant
    detail::TypeFn valueType = nullptr;                // properties and constants
    bool writable = false;                             // properties
    std::vector<EnumItem> values;                      // enumerations
    std::string luaType;                               // given by Doc: overrides the derived type
    std::string doc;                                   // one line, may be empty
};

struct ClassApi {
    const ClassInfo* cls = nullptr;
    std::string ns;  // "Engine"
    std::string doc;
    std::vector<MemberApi> members;
};

struct NamespaceEnumApi {
    std::string ns, name;
    std::vector<EnumItem> values;
};

// Every class bound so far, in binding order, and the namespace-level enumerations.
std::vector<const ClassApi*> BoundClasses();
std::vector<NamespaceEnumApi> BoundNamespaceEnums();
// The Lua form of a member's type: "fun(self: Engine.Transform, name: string): Engine.Transform".
std::string MemberTypeText(const ClassApi& c, const MemberApi& m);

namespace detail {

// Names the class, links it to its base and registers its type.
ClassInfo& InitClass(ClassInfo& info, const char* name, const char* ns, const ClassInfo* parent,
                     void* (*toParent)(void*));
template <class T, class Base>
void* ToBase(void* p) {
    return static_cast<Base*>(static_cast<T*>(p));
}

// The non-template part of the builder (Class.cpp): stores functions, accessors and
// enumerations in the class's tables and records them in the API description.
class ClassBuilder {
public:
    ClassBuilder(lua_State* L, ClassInfo& info, const char* ns);
    ~ClassBuilder();
    ClassBuilder(const ClassBuilder&) = delete;
    ClassBuilder& operator=(const ClassBuilder&) = delete;

    // A bound function: `thunk` closed over a userdata holding a FnHeader and a copy of the
    // callable (fnSize bytes at fn), at fnOffset.
    void AddFunction(MemberKind kind, const char* name, lua_CFunction thunk, const Signature* const* sigs,
                     const ClassInfo* self, const void* fn, size_t fnSize, size_t fnOffset);
    void AddRaw(MemberKind kind, const char* name, lua_CFunction f);
    // A property: an Accessor followed by copies of the getter and the setter.
    void AddAccessor(const char* name, const AccessorKind& kind, const void* getter, const void* setter,
                     const ClassInfo* self, TypeFn type);
    void AddConstant(const char* name, TypeFn type);  // the value on the top of the stack
    void AddEnum(const char* name, const EnumItem* items, size_t n);
    void AddDoc(const char* text, const char* luaType);

    lua_State* L;
    ClassInfo& info;
    ClassSlots s{};

private:
    void RawSet(const char* name);
    MemberApi* Record(MemberKind kind, const char* name);
    int m_top;
    ClassApi* m_api = nullptr;  // null when this class was recorded before
};

template <class Values>
std::vector<EnumItem> EnumItems(const Values& values) {
    std::vector<EnumItem> items;
    for (auto& [k, v] : values) items.push_back({k, int64_t(v)});
    return items;
}
void AddNamespaceEnum(lua_State* L, const char* ns, const char* name, const std::vector<EnumItem>& items);

}  // namespace detail

// ---------------------------------------------------------------- the builder

template <class T, class Base = void>
class Class {
public:
    Class(lua_State* L, const char* ns, const char* name) : m_b(L, Init(name, ns), ns) {}
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // The class table called like a function: Engine.Vector3(1, 2, 3).
    template <class F>
    Class& Constructor(const F& factory) {
        return Add<detail::SelfMode::Ctor>(MemberKind::Constructor, "__call", factory);
    }
    // An operation called with a colon: a member function, or a callable whose first
    // parameter is the object (T&, const T& or T*). Overloads(...) for several variants.
    template <class F>
    Class& Method(const char* name, const F& f) {
        return Add<MethodModeOf<F>()>(MemberKind::Method, name, f);
    }
    // A raw lua_CFunction as an operation (the object at index 1).
    Class& RawMethod(const char* name, lua_CFunction f) {
        m_b.AddRaw(MemberKind::Method, name, f);
        return *this;
    }
    template <class F>
    Class& Static(const char* name, const F& f) {
        return Add<detail::SelfMode::Free>(MemberKind::Static, name, f);
    }
    Class& RawStatic(const char* name, lua_CFunction f) {
        m_b.AddRaw(MemberKind::Static, name, f);
        return *this;
    }
    // A metamethod ("__add", "__eq", "__tostring", ...); operands arrive as plain arguments.
    template <class F>
    Class& Meta(const char* name, const F& f) {
        return Add<detail::SelfMode::Meta>(MemberKind::Meta, name, f);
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
        static_assert(std::is_base_of_v<C, T> && !std::is_function_v<V>,
                      "a data member of T or of a base of T");
        return Property(name, member, member);
    }
    template <class V, class C>
    Class& ReadOnlyField(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T> && !std::is_function_v<V>,
                      "a data member of T or of a base of T");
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
        Push(m_b.L, value);
        m_b.AddConstant(name, detail::TypeDescOf<V>());
        return *this;
    }
    // A nested enumeration: Game.PhoneChipModule.ModuleStep.START_STEP. The values come
    // from the table kept beside the C++ enum.
    template <class E>
    Class& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
        return AddEnum(name, values);
    }
    template <class E, size_t N>
    Class& Enum(const char* name, const std::pair<const char*, E> (&values)[N]) {
        return AddEnum(name, values);
    }
    // A one-line description of the member described last (of the class before any
    // member), and optionally its Lua type where the C++ one says too little.
    Class& Doc(const char* text, const char* luaType = nullptr) {
        m_b.AddDoc(text, luaType);
        return *this;
    }

    // The members T describes for both object templates and Lua (T::Describe, see
    // engine/assets/ComponentRegistry.h); Lua-only members are added on top.
    Class& Describe() {
        T::Describe(*this);
        return *this;
    }

    lua_State* state() const { return m_b.L; }
    const detail::ClassSlots& slots() const { return m_b.s; }

private:
    static ClassInfo& Init(const char* name, const char* ns) {
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
            return detail::InitClass(ClassOf<T>(), name, ns, &ClassOf<Base>(), &detail::ToBase<T, Base>);
        } else {
            return detail::InitClass(ClassOf<T>(), name, ns, nullptr, nullptr);
        }
    }

    template <class F>
    struct IsOverloaded : std::false_type {};
    template <class... F>
    struct IsOverloaded<Overloaded<F...>> : std::true_type {};
    template <class F>
    static constexpr detail::SelfMode MethodModeOf() {
        if constexpr (IsOverloaded<F>::value)
            return detail::SelfMode::Member;  // resolved per variant
        else
            return detail::MethodMode<F>();
    }

    template <detail::SelfMode M, class F>
    Class& Add(MemberKind kind, const char* name, const F& f) {
        static_assert(std::is_trivially_copyable_v<F>,
                      "bind functions, member pointers or lambdas without owning captures");
        m_b.AddFunction(kind, name, &detail::Thunk<M, F>, detail::SignaturesOf<M, F>::kList,
                        detail::Dispatcher<M, F>::SelfClass(), &f, sizeof(F), detail::kFnOffset<F>);
        return *this;
    }

    // Stores a property accessor of type A (writable when a setter is given).
    template <class A, class G, class S>
    Class& AddAccessor(const char* name, const G& getter, const S& setter, bool isStatic) {
        static_assert(std::is_trivially_copyable_v<G> && std::is_trivially_copyable_v<S>,
                      "bind functions, member pointers or lambdas without owning captures");
        m_b.AddAccessor(name, detail::kAccessorKind<A, G, S>, &getter, &setter,
                        isStatic ? nullptr : &ClassOf<T>(), detail::TypeDescOf<typename A::Value>());
        return *this;
    }

    template <class Values>
    Class& AddEnum(const char* name, const Values& values) {
        auto items = detail::EnumItems(values);
        m_b.AddEnum(name, items.data(), items.size());
        return *this;
    }

    detail::ClassBuilder m_b;
};

// A namespace-level enumeration as a table of integers: Game.NetWorkState.CONNECTED.
template <class E>
void Enum(lua_State* L, const char* ns, const char* name,
          std::initializer_list<std::pair<const char*, E>> values) {
    detail::AddNamespaceEnum(L, ns, name, detail::EnumItems(values));
}
template <class E, size_t N>
void Enum(lua_State* L, const char* ns, const char* name, const std::pair<const char*, E> (&values)[N]) {
    detail::AddNamespaceEnum(L, ns, name, detail::EnumItems(values));
}

}  // namespace lua
