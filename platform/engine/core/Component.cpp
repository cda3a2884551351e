#include "engine/core/Component.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Component::Component(const Component& o) : Object(o), m_type(o.m_type) {}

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
    return m_type ? m_type->name : unknown;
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
        m_awoken = true;
        try {
            Awake();
        } catch (const std::exception& e) {
            Debug::LogException(std::string(typeName()) + ".Awake: " + e.what());
        }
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
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!gameObject() || !gameObject()->activeInHierarchy() || isDestroyPending()) return;
    if (enabled)
        ActivateInternal();
    else
        DeactivateInternal(false);
}

}  // namespace engine
