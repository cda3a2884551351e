// Scenes: the root objects of the loaded scene and of the persistent scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {

class Scene {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("name", &Scene::name)
            .Property("rootCount", &Scene::rootCount)
            .Property("isLoaded", &Scene::isLoaded)
            .Method("GetRootGameObjects", &Scene::GetRootGameObjects);
    }

    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    const std::string& name() const { return m_name; }
    // Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return m_rootCount; }
    bool isLoaded() const { return true; }

private:
    friend class GameObject;
    friend struct World;
    friend class Transform;
    friend class SceneManager;
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);
    void Compact();
    // Scenes are few: root objects name theirs by a small index (0: none).
    static Scene* FromIndex(uint8_t index);

    uint8_t m_index = 0;
    std::string m_name;
    std::vector<GameObject*> m_roots;  // may hold nullptr holes
    int m_rootCount = 0;
};

enum class LoadSceneMode { Single };

class SceneManager {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("LoadScene", [](const std::string& name) { LoadScene(name); })
            .Static("GetActiveScene", [] { return &GetActiveScene(); })
            .Static("HasScene", [](const std::string& name) { return HasScene(name); });
    }

    // Builds a scene's objects when it is loaded; registered by the application.
    using SceneBuilder = std::function<void()>;
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);

    // Loads a scene at the end of the current frame: every object not marked to survive
    // scene loads is destroyed, the scene's builder runs, then the scene-loaded event fires.
    static void LoadScene(const std::string& name);
    // Loads at once (used at start-up and by tests).
    static void LoadSceneImmediate(const std::string& name);
    static Scene& GetActiveScene();
    static Scene& persistentScene();

    // (scene, mode)
    static Event<Scene&, LoadSceneMode>& sceneLoaded();

    // Marks a root object (or the root of the given object) to survive scene loads.
    static void DontDestroyOnLoad(GameObject* go);
    static bool IsPersistent(const GameObject* go);

    // Runs the scene load requested during the frame (frame loop).
    static void ProcessPendingLoad();
};

inline void DontDestroyOnLoad(GameObject* go) {
    SceneManager::DontDestroyOnLoad(go);
}

// Visits every game object of every loaded scene, depth first; stop by returning false.
bool ForEachGameObject(const std::function<bool(GameObject*)>& fn, bool includeInactive);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachGameObject(
        [&](GameObject* go) {
            found = go->GetComponent<T>();
            return found == nullptr;
        },
        includeInactive);
    return found;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    ForEachGameObject(
        [&](GameObject* go) {
            for (T* c : go->GetComponents<T>()) out.push_back(c);
            return true;
        },
        includeInactive);
    return out;
}

}  // namespace engine
