// Components: the parts of a game object. Behaviour adds the enabled switch;
// MonoBehaviour (MonoBehaviour.h) adds the per-frame calls and routines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

class GameObject;
class Transform;
class Component;

// Maps original objects to their copies during Instantiate, so copied components can
// point their references at the copied hierarchy.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { m_map[original->id().Packed()] = copy; }
    Object* Find(const Object* original) const {
        if (!original) return nullptr;
        auto it = m_map.find(original->id().Packed());
        return it == m_map.end() ? nullptr : it->second;
    }
    // Redirects a handle into the copied hierarchy when it points inside the original.
    template <class T>
    void Remap(Ref<T>& ref) const {
        if (T* p = ref.get())
            if (Object* c = Find(p)) ref = Ref<T>(static_cast<T*>(c));
    }
    template <class T>
    void Remap(T*& ptr) const {
        if (ptr)
            if (Object* c = Find(ptr)) ptr = static_cast<T*>(c);
    }

private:
    std::unordered_map<uint64_t, Object*> m_map;
};

// Per-type information of a component class.
struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;  // null when not copyable
    mutable uint16_t index = 0;  // in the table components name their type by (0: none yet)
};

template <class T>
const ComponentType& ComponentTypeOf();

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o);
    ~Component() override;

    template <class M>
    static void Describe(M& m) {
        m.Property("gameObject", &Component::gameObject)
            .Property("transform", &Component::transform)
            .Property("tag", &Component::tag)
            .Method("CompareTag", &Component::CompareTag);
    }

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& typeName() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // True between Awake and destruction for components on active objects.
    bool isAwake() const { return m_awoken; }
    bool isDestroyPending() const { return m_destroyPending; }
    // Enabled (for behaviours) and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return m_enabledActive; }

protected:
    // Lifecycle, called by the engine. Awake runs once, when the component first sits on
    // an object active in the hierarchy (at once inside AddComponent for active objects).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After Instantiate copied this component: redirect references with the map.
    virtual void OnCloned(const CloneMap&) {}
    // The transform's parent changed (this or an ancestor was re-parented).
    virtual void OnTransformParentChanged() {}
    virtual bool IsEnabledFlag() const { return true; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend struct World;
    friend void DestroyImmediate(Object*);
    friend void Destroy(Object*);
    void ActivateInternal();
    void DeactivateInternal(bool objectDeactivated);

protected:
    // The component became enabled-and-active (on) or stopped being so.
    virtual void OnActiveEnabled(bool on, bool objectDeactivated);

private:
    const ComponentType* componentType() const;
    void SetType(const ComponentType* type);

    // Small fields first: they fill the spare bytes at the end of Object.
    bool m_awoken : 1 = false;
    bool m_enabledActive : 1 = false;
    bool m_destroyPending : 1 = false;
    bool m_destroyed : 1 = false;

protected:
    // Flags of two subclasses, packed with those above: Behaviour's switch; Transform's
    // dirty mark (its world matrix is stale) and whether it has a parent and children, so
    // a placement write reads no more than the byte it marks.
    bool m_behaviourEnabled : 1 = true;
    mutable bool m_transformDirty : 1 = true;
    bool m_transformHasParent : 1 = false;
    bool m_transformHasChildren : 1 = false;

private:
    uint16_t m_type = 0;  // index of the component's type (0: none)
    GameObject* m_gameObject = nullptr;
};

class Behaviour : public Component {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
            .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    }

    bool enabled() const { return m_behaviourEnabled; }
    void SetEnabled(bool enabled);

protected:
    bool IsEnabledFlag() const override { return m_behaviourEnabled; }
};

// dynamic_cast for components. For a final class an exact type test does it, which is far
// cheaper than a failing dynamic_cast (a search of the whole class hierarchy); lookups that
// run every frame (GetComponent, canvas and rectangle searches) mostly fail.
template <class T, class From>
T* ComponentCast(From* c) {
    if constexpr (std::is_final_v<T>)
        return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = ClassName<T>();
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            t.clone = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        return t;
    }();
    return type;
}

}  // namespace engine
