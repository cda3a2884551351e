// The Lua per-frame updater: forwards the engine's per-frame calls to the Lua globals
// "Update" (frame time, unscaled frame time), "LateUpdate" () and "FixedUpdate" (physics
// step time), read once when it is handed an environment. An error in a call is logged
// with the prefix "luaUpdate err : ", "luaLateUpdate err : " or "luaFixedUpdate err : ",
// the message, a line break and the stack trace; later calls go on. An error that repeats
// (the same message from the same function) is logged again at most once a second of real
// time, without the stack trace and with the number of times it happened since.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/MonoBehaviour.h"
#include "lua/LuaEnv.h"

namespace framework {

class LuaUpdater : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.Method("OnDispose", &LuaUpdater::OnDispose)
            .Property("hasUpdate", &LuaUpdater::hasUpdate)
            .Property("hasLateUpdate", &LuaUpdater::hasLateUpdate)
            .Property("hasFixedUpdate", &LuaUpdater::hasFixedUpdate);
    }

    // Reads the three global functions of `env` (each may be absent).
    void OnInit(lua::LuaEnv* env);
    // Drops the functions (before their environment is disposed).
    void OnDispose();

    bool hasUpdate() const { return m_update.valid(); }
    bool hasLateUpdate() const { return m_lateUpdate.valid(); }
    bool hasFixedUpdate() const { return m_fixedUpdate.valid(); }

    // One call each (what the frame loop runs; public for benchmarks).
    void CallUpdate(float deltaTime, float unscaledDeltaTime);
    void CallLateUpdate();
    void CallFixedUpdate(float fixedDeltaTime);

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override { OnDispose(); }

private:
    // The last error of one of the three functions and its repeats not yet logged.
    struct ErrorRepeat {
        std::string message;
        std::chrono::steady_clock::time_point loggedAt;
        int repeats = 0;
    };
    static void Report(const char* prefix, const lua::Status& s, ErrorRepeat& last);

    ErrorRepeat m_updateError, m_lateUpdateError, m_fixedUpdateError;
    lua::Function m_update;
    lua::Function m_lateUpdate;
    lua::Function m_fixedUpdate;
    lua::Status m_failure;  // written only when a call fails
};

}  // namespace framework
