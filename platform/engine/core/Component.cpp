/*
 * Stores a component's type as an index into a process-wide table, and turns changes of object
 * activity and of the enabled switch into Awake, OnEnable and OnDisable. ActivateInternal and
 * DeactivateInternal may be called repeatedly: the awoken and enabled-active flags let a callback
 * through just when the state changes. A std::exception that leaves one of these callbacks is
 * logged and goes no further.
 */
#include "engine/core/Component.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Every component type a component was given, by index (0: none). Types live for the run.
std::vector<const ComponentType*>& TypeTable() {
    static auto* t = new std::vector<const ComponentType*>{nullptr};
    return *t;
}
}  // namespace

// Only the enabled switch and the type are copied here. The lifecycle flags and the owner take
// their defaults, so a copy is not awake and sits on no object.
Component::Component(const Component& o)
    : Object(o), m_behaviourEnabled(o.m_behaviourEnabled), m_type(o.m_type) {}

const ComponentType* Component::componentType() const {
    return TypeTable()[m_type];
}

void Component::SetType(const ComponentType* type) {
    if (type && type->index == 0) {
        auto& table = TypeTable();
        // The index has 16 bits and slot 0 means no type, so 65535 is the last index given out; at
        // size 65536 the component is left without a type.
        if (table.size() > 0xffff) {
            Debug::LogError("Component type '" + type->name + "': too many component types.");
            m_type = 0;
            return;
        }
        type->index = uint16_t(table.size());
        table.push_back(type);
    }
    m_type = type ? type->index : 0;
}

Component::~Component() = default;

Transform* Component::transform() const {
    return m_gameObject ? m_gameObject->transform() : nullptr;
}

const std::string& Component::name() const {
    return m_gameObject ? m_gameObject->name() : Object::name();
}

void Component::SetName(std::string name) {
    if (m_gameObject)
        m_gameObject->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

const std::string& Component::typeName() const {
    static const std::string unknown = "Component";
    const ComponentType* t = componentType();
    return t ? t->name : unknown;
}

const std::string& Component::tag() const {
    static const std::string none = "Untagged";
    return m_gameObject ? m_gameObject->tag() : none;
}

bool Component::CompareTag(std::string_view t) const {
    return tag() == t;
}

void Component::ActivateInternal() {
    if (m_destroyed) return;
    if (!m_awoken) {
        // Set before the call, so that an activation from inside Awake does not run it again.
        m_awoken = true;
        try {
            Awake();
        } catch (const std::exception& e) {
            Debug::LogException(std::string(typeName()) + ".Awake: " + e.what());
        }
        // Awake may have destroyed the component or switched its object off; OnEnable must not
        // follow then.
        if (m_destroyed || !m_gameObject || !m_gameObject->activeInHierarchy()) return;
    }
    if (IsEnabledFlag() && !m_enabledActive) {
        m_enabledActive = true;
        OnActiveEnabled(true, false);
    }
}

void Component::DeactivateInternal(bool objectDeactivated) {
    if (!m_enabledActive) return;
    m_enabledActive = false;
    OnActiveEnabled(false, objectDeactivated);
}

void Component::OnActiveEnabled(bool on, bool) {
    try {
        if (on)
            OnEnable();
        else
            OnDisable();
    } catch (const std::exception& e) {
        Debug::LogException(std::string(typeName()) + (on ? ".OnEnable: " : ".OnDisable: ") + e.what());
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_behaviourEnabled == enabled) return;
    m_behaviourEnabled = enabled;
    // On an inactive object only the switch changes; ActivateInternal reads it once the object
    // becomes active.
    if (!gameObject() || !gameObject()->activeInHierarchy() || isDestroyPending()) return;
    if (enabled)
        ActivateInternal();
    else
        DeactivateInternal(false);
}

}  // namespace engine
