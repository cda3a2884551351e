// Component services with one instance per type, created on first use on their own
// scene object under the persistent "Boot" object.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeName.h"

namespace client {

template <class T>
class MonoSingleton : public engine::MonoBehaviour {
public:
    // The live instance: an existing component of type T in the loaded scenes, or a new
    // object named after the type under "Boot".
    static T* Instance() {
        if (T* t = mInstance.get()) return t;
        // A live component already in the scene (one being destroyed does not count).
        for (T* found : engine::FindObjectsOfType<T>()) {
            if (found->isDestroyPending() || found->gameObject()->isDestroyPending()) continue;
            mInstance = found;
            return found;
        }
        engine::GameObject* go = engine::GameObject::Create(engine::ClassName<T>());
        go->AddComponent<T>();  // Awake sets mInstance
        engine::GameObject* boot = engine::GameObject::Find("Boot");
        if (!boot) {
            boot = engine::GameObject::Create("Boot");
            engine::DontDestroyOnLoad(boot);
        }
        go->transform()->SetParent(boot->transform());
        return mInstance.get();
    }
    static bool HasInstance() { return bool(mInstance); }

    // Starting a service early is done by touching Instance(); this itself does nothing.
    void Startup() {}

    // Ends the service: Dispose, forget the instance, destroy the object at the end of the frame.
    void DestroySelf() {
        Dispose();
        if (mInstance.get() == static_cast<T*>(this)) mInstance.Reset();
        engine::Destroy(gameObject());
    }

    virtual void Dispose() {}

protected:
    virtual void Init() {}

    void Awake() override {
        if (!mInstance) mInstance = static_cast<T*>(this);
        engine::DontDestroyOnLoad(gameObject());
        Init();
    }

    static inline engine::Ref<T> mInstance;
};

}  // namespace client
