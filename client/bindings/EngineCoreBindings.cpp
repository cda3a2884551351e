// Engine objects: Object, GameObject, Component, Behaviour, MonoBehaviour, Transform,
// Scene and SceneManager. Scripts hold them through weak handles: a destroyed object
// raises a Lua error when used; Engine.Object.IsNull tells whether one is gone.
#include <optional>
#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;
using lua::ClassRef;

namespace {

Component* FirstOf(const GameObject& g, const lua::ClassInfo* c) {
    if (!c->engineObject || !c->isInstance) return nullptr;
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && c->isInstance(comp.get())) return comp.get();
    return nullptr;
}

std::vector<Component*> AllOf(const GameObject& g, const lua::ClassInfo* c) {
    std::vector<Component*> out;
    if (!c->engineObject || !c->isInstance) return out;
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && c->isInstance(comp.get())) out.push_back(comp.get());
    return out;
}

Component* FirstNamed(const GameObject& g, const std::string& typeName) {
    for (auto& comp : g.components())
        if (!comp->isDestroyPending() && comp->typeName() == typeName) return comp.get();
    return nullptr;
}

void CollectInChildren(const GameObject& g, const lua::ClassInfo* c, bool inactive, std::vector<Component*>& out,
                       bool firstOnly) {
    if (!inactive && !g.activeInHierarchy()) return;
    for (Component* comp : AllOf(g, c)) {
        out.push_back(comp);
        if (firstOnly) return;
    }
    for (Transform* t : g.transform()->children()) {
        CollectInChildren(*t->gameObject(), c, inactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

Component* AddByClass(GameObject& g, ClassRef c) {
    if (!c.cls->addTo)
        throw lua::ScriptError{"AddComponent: " + c.cls->qualified + " cannot be added (not a concrete component class)"};
    return c.cls->addTo(&g);
}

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

Component* InParent(const GameObject& g, ClassRef c) {
    for (Transform* t = g.transform(); t; t = t->parent())
        if (Component* comp = FirstOf(*t->gameObject(), c.cls)) return comp;
    return nullptr;
}

GameObject& Owner(Component& c) {
    if (!c.gameObject()) throw lua::ScriptError{"the component is not on a game object"};
    return *c.gameObject();
}

// obj:IsNull(): true once the object has been destroyed (never raises).
int IsNullMethod(lua_State* L) {
    lua::Box* b = nullptr;
    const lua::ClassInfo* c = lua::BoxClass(L, 1, &b);
    lua_pushboolean(L, !c || b->kind != lua::BoxKind::Engine || !ResolveObject(b->id));
    return 1;
}

}  // namespace

void RegisterEngineCore(lua_State* L) {
    lua::Class<Object>(L, "Engine", "Object")
        .Property("name", [](Object& o) { return o.name(); }, [](Object& o, std::string n) { o.SetName(std::move(n)); })
        .Method("GetInstanceID", &Object::GetInstanceID)
        .RawMethod("IsNull", &IsNullMethod)
        .Static("IsNull", [](Ref<Object> o) { return !o; })
        .Static("Destroy", [](Ref<Object> o, std::optional<float> delay) {
            if (!o) return;
            if (delay && *delay > 0) Destroy(o.get(), *delay);
            else Destroy(o.get());
        })
        .Static("DestroyImmediate", [](Ref<Object> o) {
            if (o) DestroyImmediate(o.get());
        })
        .Static("Instantiate",
                lua::Overloads(
                    [](GameObject& original, std::optional<Transform*> parent, std::optional<bool> stays) {
                        return Instantiate(&original, parent.value_or(nullptr), stays.value_or(false));
                    },
                    [](Component& original, std::optional<Transform*> parent) -> Component* {
                        CloneMap map;
                        GameObject* copy =
                            InstantiateGameObject(original.gameObject(), parent.value_or(nullptr), false, &map);
                        return copy ? dynamic_cast<Component*>(map.Find(&original)) : nullptr;
                    },
                    [](Prefab& original, std::optional<Transform*> parent, std::optional<bool> stays) {
                        return original.Instantiate(parent.value_or(nullptr), stays.value_or(false));
                    }))
        .Static("DontDestroyOnLoad", lua::Overloads([](GameObject& g) { DontDestroyOnLoad(&g); },
                                                    [](Component& c) { DontDestroyOnLoad(c.gameObject()); }))
        .Static("FindObjectOfType", [](ClassRef c, std::optional<bool> inactive) -> Component* {
            Component* found = nullptr;
            if (!c.cls->isInstance) return nullptr;
            ForEachGameObject(
                [&](GameObject* g) {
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
                    for (Component* comp : AllOf(*g, c.cls)) out.push_back(comp);
                    return true;
                },
                inactive.value_or(false));
            return out;
        });

    lua::Class<GameObject, Object>(L, "Engine", "GameObject")
        .Constructor([](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
        .Property("transform", &GameObject::transform)
        .Property("gameObject", [](GameObject& g) { return &g; })
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Property("tag", &GameObject::tag, &GameObject::SetTag)
        .Property("isPersistent", [](GameObject& g) { return SceneManager::IsPersistent(&g); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", &GameObject::CompareTag)
        .Method("AddComponent", [](GameObject& g, ClassRef c) { return AddByClass(g, c); })
        .Method("GetComponent", lua::Overloads([](GameObject& g, ClassRef c) { return FirstOf(g, c.cls); },
                                               [](GameObject& g, const std::string& n) { return FirstNamed(g, n); }))
        .Method("GetComponents", [](GameObject& g, ClassRef c) { return AllOf(g, c.cls); })
        .Method("GetComponentInChildren", &InChildren)
        .Method("GetComponentsInChildren", &AllInChildren)
        .Method("GetComponentInParent", &InParent)
        .Static("Find", [](const std::string& nameOrPath) { return GameObject::Find(nameOrPath); })
        .Static("FindWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); })
        .Static("FindGameObjectWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); })
        .Static("FindGameObjectsWithTag", [](const std::string& tag) { return GameObject::FindGameObjectsWithTag(tag); });

    lua::Class<Component, Object>(L, "Engine", "Component")
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Property("tag", &Component::tag)
        .Method("CompareTag", &Component::CompareTag)
        .Method("GetComponent", lua::Overloads([](Component& c, ClassRef k) { return FirstOf(Owner(c), k.cls); },
                                               [](Component& c, const std::string& n) { return FirstNamed(Owner(c), n); }))
        .Method("GetComponents", [](Component& c, ClassRef k) { return AllOf(Owner(c), k.cls); })
        .Method("GetComponentInChildren", [](Component& c, ClassRef k, std::optional<bool> inactive) {
            return InChildren(Owner(c), k, inactive);
        })
        .Method("GetComponentsInChildren", [](Component& c, ClassRef k, std::optional<bool> inactive) {
            return AllInChildren(Owner(c), k, inactive);
        })
        .Method("GetComponentInParent", [](Component& c, ClassRef k) { return InParent(Owner(c), k); });

    lua::Class<Behaviour, Component>(L, "Engine", "Behaviour")
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);

    lua::Class<MonoBehaviour, Behaviour>(L, "Engine", "MonoBehaviour")
        .Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines);

    lua::Enum<Space>(L, "Engine", "Space", {{"World", Space::World}, {"Self", Space::Self}});

    lua::Class<Transform, Component>(L, "Engine", "Transform")
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("forward", &Transform::forward)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("SetParent", [](Transform& t, Transform* p, std::optional<bool> stays) { t.SetParent(p, stays.value_or(true)); })
        .Method("GetChild", [](Transform& t, int index) {
            if (index < 0 || index >= t.childCount())
                throw lua::ScriptError{"Transform:GetChild: index " + std::to_string(index) + " is out of bounds (" +
                                       std::to_string(t.childCount()) + " children)"};
            return t.GetChild(index);
        })
        .Method("Find", [](Transform& t, const std::string& path) { return t.Find(path); })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("IsChildOf", [](Transform& t, Transform* p) { return t.IsChildOf(p); })
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector)
        .Method("Translate", [](Transform& t, Vector3 d, std::optional<Space> s) { t.Translate(d, s.value_or(Space::Self)); })
        .Method("Rotate", [](Transform& t, Vector3 e, std::optional<Space> s) { t.Rotate(e, s.value_or(Space::Self)); })
        .Method("LookAt", lua::Overloads(
                              [](Transform& t, Transform& target, std::optional<Vector3> up) {
                                  t.LookAt(target.position(), up.value_or(Vector3(0, 1, 0)));
                              },
                              [](Transform& t, Vector3 p, std::optional<Vector3> up) {
                                  t.LookAt(p, up.value_or(Vector3(0, 1, 0)));
                              }))
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("SetLocalPositionAndRotation", &Transform::SetLocalPositionAndRotation);

    lua::Class<Scene>(L, "Engine", "Scene")
        .Property("name", &Scene::name)
        .Property("rootCount", &Scene::rootCount)
        .Property("isLoaded", &Scene::isLoaded)
        .Method("GetRootGameObjects", &Scene::GetRootGameObjects);

    lua::Class<SceneManager>(L, "Engine", "SceneManager")
        .Static("LoadScene", [](const std::string& name) { SceneManager::LoadScene(name); })
        .Static("GetActiveScene", [] { return &SceneManager::GetActiveScene(); })
        .Static("HasScene", [](const std::string& name) { return SceneManager::HasScene(name); });
}

}  // namespace client::bindings
