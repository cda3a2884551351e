#include "util/MessengerHelper.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "framework/Messenger.h"

namespace client {

engine::GameObject* MessengerHelper::Create() {
    auto* go = engine::GameObject::Create("MessengerHelper");
    go->AddComponent<MessengerHelper>();
    return go;
}

void MessengerHelper::Install() {
    framework::Messenger::SetHelperFactory(&MessengerHelper::Create);
}

void MessengerHelper::Awake() {
    // Without this the next scene load would destroy the object together with its subscription.
    engine::DontDestroyOnLoad(gameObject());
    m_sceneLoaded = engine::SceneManager::sceneLoaded().Add(
        [](engine::Scene&, engine::LoadSceneMode) { framework::Messenger::Cleanup(); });
}

void MessengerHelper::OnDestroy() {
    // 0 means not subscribed.
    if (m_sceneLoaded) engine::SceneManager::sceneLoaded().Remove(m_sceneLoaded);
    m_sceneLoaded = 0;
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::MessengerHelper);
