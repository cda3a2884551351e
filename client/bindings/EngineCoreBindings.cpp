// engine/core for the scripts. Value types (Color, Rect; the vectors and the quaternion in
// EngineCoreVectorsBindings.cpp): Lua holds copies; arithmetic works with the usual operators.
// Engine objects (Object, GameObject, Component, Behaviour, MonoBehaviour, Transform, Scene,
// SceneManager): scripts hold them through weak handles; a destroyed object raises a Lua error
// when used, and Engine.Object.IsNull tells whether one is gone. Time, Application, Screen and
// Debug.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;
using lua::ClassRef;
namespace math = engine::math;

namespace {

// Binds the core engine types and gives scripts component lookup, cloning, destruction, logging
// and random numbers. RegisterEngineCore runs three binders: value types, then objects, then the
// runtime services. The lookups on GameObject and Component share the helpers here: FirstOf and
// AllOf test the components of one object through the class's isInstance callback, and the child,
// parent and scene searches repeat that test over many objects. Components marked for destruction
// are skipped, and a class without an instance test finds nothing. Helpers report misuse by
// throwing lua::ScriptError, while an empty search gives null or an empty list.
Component* FirstOf(const GameObject& g, const lua::ClassInfo* c) {
    if (!c->engineObject || !c->isInstance) return nullptr;
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && c->isInstance(comp.get())) return comp.get();
    return nullptr;
}

// Same test as FirstOf, but keeps each match in component order. The pointers are borrowed from
// the game object, so the list must not outlive its components.
std::vector<Component*> AllOf(const GameObject& g, const lua::ClassInfo* c) {
    std::vector<Component*> out;
    if (!c->engineObject || !c->isInstance) return out;
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && c->isInstance(comp.get())) out.push_back(comp.get());
    return out;
}

// Compares the name exactly, so a component is found only under the string its own typeName()
// returns. Unlike FirstOf, no class record is needed.
Component* FirstNamed(const GameObject& g, const std::string& typeName) {
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && comp->typeName() == typeName) return comp.get();
    return nullptr;
}

// Walks depth first: the object's own components, then each child's subtree in child order. With
// firstOnly the list must arrive empty, because a non-empty list is what tells the callers up the
// recursion to stop.
void CollectInChildren(const GameObject& g, const lua::ClassInfo* c, bool inactive,
                       std::vector<Component*>& out, bool firstOnly) {
    // Returning here drops the whole subtree, not just this object, since nothing below an
    // inactive object is active in the hierarchy.
    if (!inactive && !g.activeInHierarchy()) return;
    for (Component* comp : AllOf(g, c)) {
        out.push_back(comp);
        if (firstOnly) return;
    }
    for (Transform* t : g.transform()->children()) {
        CollectInChildren(*t->gameObject(), c, inactive, out, firstOnly);
        // Stops the siblings from being searched once a deeper call has found something; without
        // it the first match of each later sibling would be appended too.
        if (firstOnly && !out.empty()) return;
    }
}

// Components are created by the registry entry their class registers in its own source
// file, so that binding a class never compiles its constructors.
Component* AddByClass(GameObject& g, ClassRef c) {
    // Two checks guard creation: the class must be marked addable, and its type must have a
    // registry entry with an add function. Each failure raises its own message, so a script can
    // tell an abstract class from an unregistered one.
    if (!c.cls->addable)
        throw lua::ScriptError{"AddComponent: " + c.cls->qualified +
                               " cannot be added (not a concrete component class)"};
    // A class bound without type information yields a null entry here and so falls into the same
    // error as an unregistered type.
    const ComponentRegistry::Entry* e = c.cls->type ? ComponentRegistry::FindType(*c.cls->type) : nullptr;
    if (!e || !e->add)
        throw lua::ScriptError{"AddComponent: " + c.cls->qualified +
                               " cannot be added (not a registered component)"};
    return e->add(g);
}

// The search includes the object itself, so a match on g wins over one on a child. Inactive
// objects are left out unless the script passes true.
Component* InChildren(const GameObject& g, ClassRef c, std::optional<bool> inactive) {
    std::vector<Component*> out;
    CollectInChildren(g, c.cls, inactive.value_or(false), out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<Component*> AllInChildren(const GameObject& g, ClassRef c, std::optional<bool> inactive) {
    std::vector<Component*> out;
    CollectInChildren(g, c.cls, inactive.value_or(false), out, false);
    return out;
}

// Starts at the object's own transform and climbs until parent() is null, so the nearest match
// wins. Active state is not looked at, unlike in the child searches.
Component* InParent(const GameObject& g, ClassRef c) {
    for (Transform* t = g.transform(); t; t = t->parent())
        if (Component* comp = FirstOf(*t->gameObject(), c.cls)) return comp;
    return nullptr;
}

// Turns a missing game object into a Lua error before the lookups dereference it; the Component
// methods below go through here first.
GameObject& Owner(Component& c) {
    if (!c.gameObject()) throw lua::ScriptError{"the component is not on a game object"};
    return *c.gameObject();
}

// obj:IsNull(): true once the object has been destroyed (never raises).
int IsNullMethod(lua_State* L) {
    // Bound as a raw method because the usual conversion of self would raise for a destroyed
    // object, which is just the case this has to answer.
    int r = lua::Protect(L, "Object.IsNull", [&] {
        lua::Box* b = nullptr;
        const lua::ClassInfo* c = lua::BoxClass(L, 1, &b);
        // The class is tested first because b may still be null when the argument is not a box.
        // Anything that is not an engine box, such as a number or a value type, also counts as
        // null.
        lua_pushboolean(L, !c || b->kind != lua::BoxKind::Engine || !ResolveObject(b->id));
        return 1;
    });
    // lua_error raises the value on top of the stack. Calling it out here, after Protect has
    // returned, keeps a longjmp from skipping the destructors of C++ objects inside the lambda.
    return r < 0 ? lua_error(L) : r;
}

// Objects, components, transforms and scenes.
void BindObjects(lua_State* L) {
    lua::Class<Object>(L, "Engine", "Object")
        .Describe()
        .RawMethod("IsNull", &IsNullMethod)
        .Static("IsNull", [](Ref<Object> o) { return !o; })
        .Static("Destroy",
                [](Ref<Object> o, std::optional<float> delay) {
                    // Destroying something already gone is a quiet no-op. A delay of zero or below
                    // takes the same path as no delay.
                    if (!o) return;
                    if (delay && *delay > 0)
                        Destroy(o.get(), *delay);
                    else
                        Destroy(o.get());
                })
        .Static("DestroyImmediate",
                [](Ref<Object> o) {
                    if (o) DestroyImmediate(o.get());
                })
        .Static("Instantiate",
                lua::Overloads(
                    [](GameObject& original, std::optional<Transform*> parent, std::optional<bool> stays) {
                        return Instantiate(&original, parent.value_or(nullptr), stays.value_or(false));
                    },
                    [](Component& original, std::optional<Transform*> parent) -> Component* {
                        // A component cannot be cloned alone, so its whole game object is copied
                        // and the map, filled during the copy, links originals to their clones.
                        CloneMap map;
                        GameObject* copy = InstantiateGameObject(original.gameObject(),
                                                                 parent.value_or(nullptr), false, &map);
                        // Finds the clone that corresponds to the component passed in, so the
                        // script gets the same component on the new object; null if the copy
                        // failed or has no such counterpart.
                        return copy ? dynamic_cast<Component*>(map.Find(&original)) : nullptr;
                    },
                    [](Object& original, std::optional<Transform*> parent,
                       std::optional<bool> stays) {  // an object template
                        // Game objects and components are Objects as well, so this widest overload
                        // stands after the two specific ones.
                        return InstantiateObject(&original, parent.value_or(nullptr), stays.value_or(false));
                    }))
        .Static("DontDestroyOnLoad", lua::Overloads([](GameObject& g) { DontDestroyOnLoad(&g); },
                                                    [](Component& c) { DontDestroyOnLoad(c.gameObject()); }))
        .Static("FindObjectOfType",
                [](ClassRef c, std::optional<bool> inactive) -> Component* {
                    Component* found = nullptr;
                    if (!c.cls->isInstance) return nullptr;
                    ForEachGameObject(
                        [&](GameObject* g) {
                            // found is overwritten at each object, so the walk has to end at the
                            // first hit; otherwise a later object without a match would reset it
                            // to null. Returning false ends the walk.
                            found = FirstOf(*g, c.cls);
                            return found == nullptr;
                        },
                        inactive.value_or(false));
                    return found;
                })
        .Static("FindObjectsOfType", [](ClassRef c, std::optional<bool> inactive) {
            std::vector<Component*> out;
            if (!c.cls->isInstance) return out;
            ForEachGameObject(
                [&](GameObject* g) {
                    // One object may contribute several components; returning true keeps the walk
                    // going to the last object.
                    for (Component* comp : AllOf(*g, c.cls)) out.push_back(comp);
                    return true;
                },
                inactive.value_or(false));
            return out;
        });

    // The component lookups take Lua class tables; persistence is the scene manager's.
    lua::Class<GameObject, Object>(L, "Engine", "GameObject")
        .Describe()
        .Property("isPersistent", [](GameObject& g) { return SceneManager::IsPersistent(&g); })
        .Method("AddComponent", [](GameObject& g, ClassRef c) { return AddByClass(g, c); })
        .Method("GetComponent",
                lua::Overloads([](GameObject& g, ClassRef c) { return FirstOf(g, c.cls); },
                               [](GameObject& g, const std::string& n) { return FirstNamed(g, n); }))
        .Method("GetComponents", [](GameObject& g, ClassRef c) { return AllOf(g, c.cls); })
        .Method("GetComponentInChildren", &InChildren)
        .Method("GetComponentsInChildren", &AllInChildren)
        .Method("GetComponentInParent", &InParent);

    // These mirror the GameObject lookups on the component's owner, so the results can include the
    // component the script called them on.
    lua::Class<Component, Object>(L, "Engine", "Component")
        .Describe()
        .Method("GetComponent",
                lua::Overloads([](Component& c, ClassRef k) { return FirstOf(Owner(c), k.cls); },
                               [](Component& c, const std::string& n) { return FirstNamed(Owner(c), n); }))
        .Method("GetComponents", [](Component& c, ClassRef k) { return AllOf(Owner(c), k.cls); })
        .Method("GetComponentInChildren",
                [](Component& c, ClassRef k, std::optional<bool> inactive) {
                    return InChildren(Owner(c), k, inactive);
                })
        .Method("GetComponentsInChildren",
                [](Component& c, ClassRef k, std::optional<bool> inactive) {
                    return AllInChildren(Owner(c), k, inactive);
                })
        .Method("GetComponentInParent", [](Component& c, ClassRef k) { return InParent(Owner(c), k); });

    lua::Class<Behaviour, Component>(L, "Engine", "Behaviour").Describe();
    lua::Class<MonoBehaviour, Behaviour>(L, "Engine", "MonoBehaviour").Describe();

    lua::Enum(L, "Engine", "Space", kSpaceNames);

    // The world placement and the parent are for scripts only: templates give the local one.
    lua::Class<Transform, Component>(L, "Engine", "Transform")
        .Describe()
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Method("GetChild",
                [](Transform& t, int index) {
                    // Indices count from 0, unlike Lua's own tables: with 3 children, 0 to 2 are
                    // valid and 3 raises the error.
                    if (index < 0 || index >= t.childCount())
                        throw lua::ScriptError{"Transform:GetChild: index " + std::to_string(index) +
                                               " is out of bounds (" + std::to_string(t.childCount()) +
                                               " children)"};
                    return t.GetChild(index);
                })
        .Method("LookAt", lua::Overloads(
                              [](Transform& t, Transform& target, std::optional<Vector3> up) {
                                  // Aims at the target's position as it is at the time of the
                                  // call; the transform does not keep following it. Up defaults to
                                  // +Y in both overloads.
                                  t.LookAt(target.position(), up.value_or(Vector3(0, 1, 0)));
                              },
                              [](Transform& t, Vector3 p, std::optional<Vector3> up) {
                                  t.LookAt(p, up.value_or(Vector3(0, 1, 0)));
                              }));

    lua::Class<Scene>(L, "Engine", "Scene").Describe();
    lua::Class<SceneManager>(L, "Engine", "SceneManager").Describe();
}

}  // namespace

namespace {

float Opt(const std::optional<float>& v) {
    return v.value_or(0.0f);
}

// Value types. Color and Rect describe their plain members; constructors with defaults and
// the operators are bound here (the vectors and the quaternion in EngineCoreVectorsBindings.cpp).
void BindValueTypes(lua_State* L) {
    // Missing colour channels become 0 but missing alpha becomes 1, so Color(1) in a script is
    // opaque red (1, 0, 0, 1) and Color() is opaque black.
    lua::Class<Color>(L, "Engine", "Color")
        .Constructor([](std::optional<float> r, std::optional<float> g, std::optional<float> b,
                        std::optional<float> a) { return Color(Opt(r), Opt(g), Opt(b), a.value_or(1.0f)); })
        .Describe()
        .Meta("__add", [](const Color& a, const Color& b) { return a + b; })
        .Meta("__sub", [](const Color& a, const Color& b) { return a - b; })
        .Meta("__mul", lua::Overloads([](const Color& a, const Color& b) { return a * b; },
                                      [](const Color& a, float s) { return a * s; },
                                      [](float s, const Color& a) { return a * s; }))
        .Meta("__div", [](const Color& a, float s) { return a * (1.0f / s); })
        .Meta("__eq",
              [](const Color& a, const Color& b) {
                  // Compares the squared distance over all four channels, which amounts to a
                  // tolerance of about 0.00001. One channel off by 0.000005 gives 2.5e-11 and is
                  // equal; off by 0.00002 gives 4e-10 and is not.
                  Vector4 d(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
                  return glm::dot(d, d) < 9.99999944e-11f;
              })
        .Meta("__tostring", [](const Color& c) {
            return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a);
        });

    lua::Class<Rect>(L, "Engine", "Rect")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> w,
                        std::optional<float> h) { return Rect(Opt(x), Opt(y), Opt(w), Opt(h)); })
        .Describe()
        .Meta("__eq", [](const Rect& a, const Rect& b) { return a == b; })
        .Meta("__tostring", [](const Rect& r) {
            return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", r.x, r.y, r.width,
                               r.height);
        });
}

}  // namespace

namespace {

// Swallows whatever the log sink throws: a lost log line must not fail the script, and an
// exception leaving a noexcept function would end the process. The lengths are passed along so
// that text with embedded zero bytes is written whole.
void WriteLine(LogType type, const char* s, size_t n, const char* trace, size_t tn) noexcept {
    try {
        Debug::Write(type, std::string_view(s, n), std::string_view(trace, tn));
    } catch (...) {
    }
}

// Debug.Log(value, ...): the values as text separated by spaces; errors and warnings carry
// the Lua stack trace.
template <LogType Type>
int LogFn(lua_State* L) {
    constexpr const char* kName = Type == LogType::Log       ? "Debug.Log"
                                  : Type == LogType::Warning ? "Debug.LogWarning"
                                  : Type == LogType::Error   ? "Debug.LogError"
                                                             : "Debug.LogException";
    int r = lua::Protect(L, kName, [&] {
        // The argument count is read before the buffer exists, because luaL_Buffer may keep its
        // own slot on the stack and lua_gettop would then count it.
        int n = lua_gettop(L);
        luaL_Buffer b;
        luaL_buffinit(L, &b);
        for (int i = 1; i <= n; ++i) {
            if (i > 1) luaL_addchar(&b, ' ');
            // luaL_tolstring honours __tostring and pushes its result, which luaL_addvalue pops
            // again, so the stack stays balanced as the buffer requires. Debug.Log("hp", 5, true)
            // builds "hp 5 true"; no arguments build an empty line.
            luaL_tolstring(L, i, nullptr);
            luaL_addvalue(&b);
        }
        luaL_pushresult(&b);
        // Both branches push exactly one string, so the message is at -2 and the trace at -1
        // below. The traceback starts at level 1 to leave out the running function itself.
        if constexpr (Type == LogType::Log)
            lua_pushliteral(L, "");
        else
            luaL_traceback(L, L, nullptr, 1);
        size_t len = 0, tlen = 0;
        const char* msg = lua_tolstring(L, -2, &len);
        const char* trace = lua_tolstring(L, -1, &tlen);
        // msg and trace point into Lua strings, valid here because both are still on the stack.
        WriteLine(Type, msg, len, trace, tlen);
        return 0;
    });
    return r < 0 ? lua_error(L) : r;
}

// Random.Range(a, b): whole numbers in [a, b) when both are integers, else a float in [a, b].
int RandomRange(lua_State* L) {
    int r = lua::Protect(L, "Random.Range", [&] {
        // Chosen by Lua's number subtype, not by value: Range(1, 6) gives 1 to 5 as an integer,
        // while Range(1, 6.0) takes the float path.
        if (lua_isinteger(L, 1) && lua_isinteger(L, 2))
            lua_pushinteger(L, Random::Range(int(lua_tointeger(L, 1)), int(lua_tointeger(L, 2))));
        else
            lua_pushnumber(L, Random::Range(lua::Conv<float>::Get(L, 1), lua::Conv<float>::Get(L, 2)));
        return 1;
    });
    return r < 0 ? lua_error(L) : r;
}

// Time, Application (with the pointer family), Screen, Debug and Random.
void BindRuntime(lua_State* L) {
    lua::Class<Time>(L, "Engine", "Time").Describe();

    lua::Enum(L, "Engine", "RuntimePlatform", kRuntimePlatformNames);
    lua::Enum(L, "Engine", "SystemLanguage", kSystemLanguageNames);

    lua::Enum(L, "Engine", "PointerFamily", kPointerFamilyNames);

    lua::Class<Application>(L, "Engine", "Application").Describe();
    lua::Class<Screen>(L, "Engine", "Screen").Describe();

    // Raw functions, since these accept any number of arguments of any type.
    lua::Class<Debug>(L, "Engine", "Debug")
        .RawStatic("Log", &LogFn<LogType::Log>)
        .RawStatic("LogWarning", &LogFn<LogType::Warning>)
        .RawStatic("LogError", &LogFn<LogType::Error>)
        .RawStatic("LogException", &LogFn<LogType::Exception>);

    lua::Class<Random>(L, "Engine", "Random").Describe().RawStatic("Range", &RandomRange);
}

}  // namespace

// The class registrations under these calls put each base before the classes that name it, as with
// Object, Component, Behaviour and MonoBehaviour.
void RegisterEngineCore(lua_State* L) {
    BindValueTypes(L);
    BindObjects(L);
    BindRuntime(L);
}

}  // namespace client::bindings
