// Clean-up of the script-side data structures: pools register a clear function here, and
// once the singleton has been started (the updater starts it when the game starts) every
// registered pool is cleared after each scene load.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"

namespace client {

class CustomDataStructHelper : public MonoSingleton<CustomDataStructHelper> {
public:
    template <class M>
    static void Describe(M& m) {
        m.StaticProperty("Instance", [] { return Instance(); })
            .StaticProperty("HasInstance", [] { return HasInstance(); })
            .Method("Startup", &CustomDataStructHelper::Startup)
            .Static("ClearPools", [] { ClearPools(); });
    }

    // Pools may register before the singleton exists. Returns an id for UnregisterPool.
    static int RegisterPool(std::string name, std::function<void()> clear);
    static void UnregisterPool(int id);
    static size_t poolCount();
    // Clears every registered pool (what a scene load does).
    static void ClearPools();
    // Number of scene-load clean-ups run by the live instance.
    int cleanupCount() const { return m_cleanups; }

    void Dispose() override;

protected:
    void Init() override;
    void OnDestroy() override;

private:
    struct Pool {
        int id;
        std::string name;
        std::function<void()> clear;
    };
    static std::vector<Pool>& Pools();
    void Unsubscribe();
    int m_sceneLoadedId = 0;
    int m_cleanups = 0;
};

}  // namespace client
