// Game objects: named, layered, tagged holders of components in the scene hierarchy.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // Creates an active game object at the root of the active scene, or under `parent`.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    template <class M>
    static void Describe(M& m) {
        m.Constructor(
             [](std::optional<std::string> name) { return Create(name.value_or("New Game Object")); })
            .Property("transform", &GameObject::transform)
            .Property("gameObject", [](GameObject& g) { return &g; })
            .Property("activeSelf", &GameObject::activeSelf)
            .Property("activeInHierarchy", &GameObject::activeInHierarchy)
            .Property("layer", &GameObject::layer, &GameObject::SetLayer)
            .Property("tag", &GameObject::tag, &GameObject::SetTag)
            .Method("SetActive", &GameObject::SetActive)
            .Method("CompareTag", &GameObject::CompareTag)
            .Static("Find", [](const std::string& nameOrPath) { return Find(nameOrPath); })
            .Static("FindWithTag", [](const std::string& tag) { return FindWithTag(tag); })
            .Static("FindGameObjectWithTag", [](const std::string& tag) { return FindWithTag(tag); })
            .Static("FindGameObjectsWithTag",
                    [](const std::string& tag) { return FindGameObjectsWithTag(tag); });
    }

    const std::string& name() const override { return m_name->first; }
    void SetName(std::string name) override;

    Transform* transform() const { return m_transform; }
    Scene* scene() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    int layer() const { return m_layer; }
    // Layers are 0..31 (-1: none); values beyond a byte are clamped.
    void SetLayer(int layer) { m_layer = int8_t(layer < -128 ? -128 : layer > 127 ? 127 : layer); }
    const std::string& tag() const { return TagText(m_tag); }
    void SetTag(std::string tag) { m_tag = InternTag(std::move(tag)); }
    bool CompareTag(std::string_view tag) const { return TagText(m_tag) == tag; }
    bool isDestroyPending() const { return m_destroyPending; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* p = ComponentCast<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* p = ComponentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* p = GetComponent<T>()) return p;
        for (Transform* c : m_transform->children())
            if (T* p = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = m_transform; t; t = t->parent())
            if (T* p = t->gameObject()->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Adds a component whose type is only known at run time (object templates, scripts).
    Component* AddComponentInstance(std::unique_ptr<Component> c, const ComponentType* type);

    // An active object by name, or by "root/child/grandchild" path.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend struct World;
    friend void DestroyImmediate(Object*);
    friend void Destroy(Object*);
    friend GameObject* InstantiateGameObject(const GameObject*, Transform*, bool, CloneMap*);
    explicit GameObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (Transform* c : m_transform->children())
            c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    Component* Attach(std::unique_ptr<Component> c, const ComponentType* type);
    Transform* ReplaceTransform(std::unique_ptr<Transform> t, const ComponentType* type);
    void UpdateActiveInHierarchy();
    void RemoveComponent(Component* c);
    Scene* rootScene() const;  // the scene this object is a root of, or null

    // Tags are few: each is kept once, for the whole run, and named by its index.
    static uint16_t InternTag(std::string tag);
    static const std::string& TagText(uint16_t tag);
    // Names are shared by many objects: each is kept once, with the count of its users.
    using Name = std::pair<const std::string, uint32_t>;
    static const Name* AcquireName(std::string name);
    static void ReleaseName(const Name* name);

    // Small fields first: they fill the spare bytes at the end of Object.
    int8_t m_layer = 0;
    bool m_activeSelf : 1 = true;
    bool m_activeInHierarchy : 1 = true;
    bool m_destroyPending : 1 = false;
    bool m_destroying : 1 = false;
    uint8_t m_scene = 0;   // index of the scene of the root object (0: none)
    uint16_t m_tag = 0;    // "Untagged"
    int m_rootIndex = -1;  // index in the scene's root list while a root
    const Name* m_name;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    if constexpr (std::is_base_of_v<Transform, T>) {
        if (auto* t = dynamic_cast<T*>(m_transform)) return t;
        return static_cast<T*>(
            ReplaceTransform(std::make_unique<T>(std::forward<Args>(args)...), &ComponentTypeOf<T>()));
    } else {
        return static_cast<T*>(
            Attach(std::make_unique<T>(std::forward<Args>(args)...), &ComponentTypeOf<T>()));
    }
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject ? m_gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}

// Destruction: Destroy takes effect at the end of the frame, DestroyImmediate at once.
// Both accept game objects, components and other engine objects; null is ignored.
void Destroy(Object* obj);
void Destroy(Object* obj, float delaySeconds);
void DestroyImmediate(Object* obj);

// Copies a game object with its children and components. The copy's root is named
// "<name>(Clone)"; references between the copied objects are redirected to the copies.
GameObject* InstantiateGameObject(const GameObject* original, Transform* parent = nullptr,
                                  bool worldPositionStays = false, CloneMap* outMap = nullptr);
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return InstantiateGameObject(original, parent, worldPositionStays);
}
// Copies the game object a component sits on and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    if (!original) return nullptr;
    CloneMap map;
    GameObject* copy = InstantiateGameObject(original->gameObject(), parent, false, &map);
    if (!copy) return nullptr;
    return dynamic_cast<T*>(map.Find(original));
}

}  // namespace engine
