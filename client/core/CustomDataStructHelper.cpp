/*
 * Holds a process-wide list of named clear functions and runs them on request or after a scene
 * load. The list is static and independent of the component, which only supplies the scene-load
 * trigger: Init subscribes, and Dispose or OnDestroy unsubscribes while the registered pools stay
 * in place.
 */
#include "core/CustomDataStructHelper.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Debug.h"

namespace client {

std::vector<CustomDataStructHelper::Pool>& CustomDataStructHelper::Pools() {
    static auto* pools = new std::vector<Pool>();
    return *pools;
}

int CustomDataStructHelper::RegisterPool(std::string name, std::function<void()> clear) {
    static int nextId = 0;
    // Ids start at 1 and are not reused, so a stale id cannot remove a newer pool.
    Pools().push_back({++nextId, std::move(name), std::move(clear)});
    return nextId;
}

void CustomDataStructHelper::UnregisterPool(int id) {
    std::erase_if(Pools(), [id](const Pool& p) { return p.id == id; });
}

size_t CustomDataStructHelper::poolCount() {
    return Pools().size();
}

void CustomDataStructHelper::ClearPools() {
    auto pools = Pools();  // a clear function may register or unregister pools
    for (auto& p : pools) {
        // Caught per pool, so that one failing clear function does not keep the later pools from
        // being cleared.
        try {
            if (p.clear) p.clear();
        } catch (const std::exception& e) {
            engine::Debug::LogError("Clearing pool " + p.name + " failed: " + e.what());
        }
    }
}

void CustomDataStructHelper::Init() {
    m_sceneLoadedId = engine::SceneManager::sceneLoaded().Add([this](engine::Scene&, engine::LoadSceneMode) {
        ++m_cleanups;
        ClearPools();
    });
}

void CustomDataStructHelper::Unsubscribe() {
    if (m_sceneLoadedId) engine::SceneManager::sceneLoaded().Remove(m_sceneLoadedId);
    // Zero marks "not subscribed", which makes a second call harmless when OnDestroy follows
    // Dispose.
    m_sceneLoadedId = 0;
}

void CustomDataStructHelper::Dispose() {
    Unsubscribe();
}

void CustomDataStructHelper::OnDestroy() {
    Unsubscribe();
}

}  // namespace client

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(client::CustomDataStructHelper);
