/*
 * Tracks the root objects of each scene and replaces the active scene's content on a load. A root
 * stores its scene's table index and its own slot in that scene's list, so it can leave without a
 * search. LoadScene just records a request, which ProcessPendingLoad carries out at the end of the
 * frame through LoadSceneImmediate: destroy the active roots, run the builder, raise sceneLoaded.
 * Roots moved to the persistent scene are not in the active list and so stay.
 */
#include "engine/core/Scene.h"

#include <map>

#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::vector<Scene*>& SceneTable() {
    static auto* t = new std::vector<Scene*>{nullptr};
    return *t;
}
}  // namespace

Scene::Scene(std::string name) : m_name(std::move(name)) {
    auto& t = SceneTable();
    // Reuses the lowest slot left by a destroyed scene, starting at 1 because slot 0 stands for no
    // scene.
    for (size_t i = 1; i < t.size(); ++i)
        if (!t[i]) {
            t[i] = this;
            m_index = uint8_t(i);
            return;
        }
    // With 256 entries the indices 1 to 255 are taken and another would not fit in uint8_t, so
    // m_index stays 0.
    if (t.size() > 0xff) {
        Debug::LogError("Scene '" + m_name + "': too many scenes; its objects count as in none.");
        return;
    }
    m_index = uint8_t(t.size());
    t.push_back(this);
}

Scene::~Scene() {
    if (m_index) SceneTable()[m_index] = nullptr;
}

Scene* Scene::FromIndex(uint8_t index) {
    // Expects 0 or an index the constructor handed out; the table never shrinks, so these stay in
    // range.
    return SceneTable()[index];
}

Scene* GameObject::rootScene() const {
    return Scene::FromIndex(m_scene);
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_rootCount);
    for (GameObject* g : m_roots)
        if (g) out.push_back(g);
    return out;
}

// Overwrites the object's scene and slot, so a root of another scene must leave it through
// RemoveRoot first.
void Scene::AddRoot(GameObject* go) {
    go->m_scene = m_index;
    go->m_rootIndex = int(m_roots.size());
    m_roots.push_back(go);
    ++m_rootCount;
    ++Transform::s_hierarchyVersion;
}

void Scene::RemoveRoot(GameObject* go) {
    if (go->m_scene != m_index || go->m_rootIndex < 0) return;
    // Leaves a hole instead of erasing, which would shift the other roots and make their
    // m_rootIndex wrong.
    m_roots[go->m_rootIndex] = nullptr;
    ++Transform::s_hierarchyVersion;
    go->m_rootIndex = -1;
    go->m_scene = 0;
    --m_rootCount;
    // Compacts once more than half of a longer list is holes: 40 slots with 19 roots do, with 20
    // they don't.
    if (m_roots.size() > 32 && size_t(m_rootCount) * 2 < m_roots.size()) Compact();
}

void Scene::Compact() {
    size_t j = 0;
    for (GameObject* g : m_roots) {
        if (!g) continue;
        g->m_rootIndex = int(j);
        m_roots[j++] = g;
    }
    m_roots.resize(j);
}

namespace {
std::map<std::string, SceneManager::SceneBuilder>& Builders() {
    static auto* m = new std::map<std::string, SceneManager::SceneBuilder>();
    return *m;
}
}  // namespace

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    Builders()[name] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) {
    return Builders().count(name) != 0;
}

Scene& SceneManager::GetActiveScene() {
    return World::Get().active;
}
Scene& SceneManager::persistentScene() {
    return World::Get().persistent;
}

Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() {
    static auto* e = new Event<Scene&, LoadSceneMode>();
    return *e;
}

void SceneManager::LoadScene(const std::string& name) {
    World& w = World::Get();
    // A later request in the same frame replaces an earlier one, and the name is not checked until
    // the load.
    w.pendingScene = name;
    w.hasPendingScene = true;
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    auto it = Builders().find(name);
    // An unknown name returns before anything is destroyed, so the current scene stays. "Empty"
    // needs no builder and just clears the scene.
    if (it == Builders().end() && name != "Empty") {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    World& w = World::Get();
    // Walks a copy of the list, because destroying a root can change the original.
    for (GameObject* g : w.active.GetRootGameObjects()) DestroyImmediate(g);
    w.active.Compact();
    w.active.m_name = name;
    if (it != Builders().end()) {
        try {
            it->second();
        } catch (const std::exception& e) {
            // Objects built before the failure remain, and sceneLoaded is still raised.
            Debug::LogException("Loading scene '" + name + "': " + e.what());
        }
    }
    sceneLoaded().Invoke(w.active, LoadSceneMode::Single);
}

void SceneManager::ProcessPendingLoad() {
    World& w = World::Get();
    if (!w.hasPendingScene) return;
    // Cleared before loading, so a LoadScene call from the builder or a listener is kept for the
    // next frame.
    w.hasPendingScene = false;
    std::string name = std::move(w.pendingScene);
    LoadSceneImmediate(name);
}

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* root = go->transform()->root()->gameObject();
    World& w = World::Get();
    // Also returns quietly for a child whose root already persists.
    if (root->rootScene() == &w.persistent) return;
    // Only a root object persists; a child asking to would take its whole hierarchy along.
    if (root != go) {
        Debug::LogWarning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects ('" +
            go->name() + "' is a child of '" + root->name() + "').");
        return;
    }
    if (Scene* s = root->rootScene()) s->RemoveRoot(root);
    w.persistent.AddRoot(root);
}

bool SceneManager::IsPersistent(const GameObject* go) {
    return go && go->transform()->root()->gameObject()->rootScene() == &World::Get().persistent;
}

}  // namespace engine
