/*
 * Calls three Lua globals once per engine tick and keeps a script that fails every frame from
 * flooding the log. OnInit looks the functions up, the engine's overrides pass the time values to
 * the Call methods, and a failed call goes to Report with that function's own repeat record. A
 * global that was absent at OnInit is passed over silently until the next OnInit.
 */
#include "framework/LuaUpdater.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace framework {

void LuaUpdater::Report(const char* prefix, const lua::Status& s, ErrorRepeat& last) {
    const auto now = std::chrono::steady_clock::now();
    // A new message replaces the record, and repeats of the old one not yet logged are dropped.
    if (s.message != last.message) {
        last = {s.message, now, 0};
        engine::Debug::LogError(std::string(prefix) + s.message + "\n" + s.stackTrace);
        return;
    }
    ++last.repeats;
    // For an error every 0.25 s, the first is logged in full, the next three are only counted, and
    // the one at 1 s logs "(repeated 4 times)".
    if (now - last.loggedAt < std::chrono::seconds(1)) return;
    engine::Debug::LogError(std::string(prefix) + s.message + " (repeated " + std::to_string(last.repeats) +
                            (last.repeats == 1 ? " time)" : " times)"));
    last.loggedAt = now;
    last.repeats = 0;
}

void LuaUpdater::OnInit(lua::LuaEnv* env) {
    // Runs before the check, so a null or dead environment also leaves no old functions behind.
    OnDispose();
    if (!env || !env->alive()) return;
    m_update = env->GetFunction("Update");
    m_lateUpdate = env->GetFunction("LateUpdate");
    m_fixedUpdate = env->GetFunction("FixedUpdate");
}

void LuaUpdater::OnDispose() {
    m_updateError = m_lateUpdateError = m_fixedUpdateError = {};
    m_update.Reset();
    m_lateUpdate.Reset();
    m_fixedUpdate.Reset();
}

void LuaUpdater::CallUpdate(float deltaTime, float unscaledDeltaTime) {
    if (!m_update.valid()) return;
    if (!m_update.TryInvoke(&m_failure, deltaTime, unscaledDeltaTime))
        Report("luaUpdate err : ", m_failure, m_updateError);
}

void LuaUpdater::CallLateUpdate() {
    if (!m_lateUpdate.valid()) return;
    if (!m_lateUpdate.TryInvoke(&m_failure)) Report("luaLateUpdate err : ", m_failure, m_lateUpdateError);
}

void LuaUpdater::CallFixedUpdate(float fixedDeltaTime) {
    if (!m_fixedUpdate.valid()) return;
    if (!m_fixedUpdate.TryInvoke(&m_failure, fixedDeltaTime))
        Report("luaFixedUpdate err : ", m_failure, m_fixedUpdateError);
}

void LuaUpdater::Update() {
    CallUpdate(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}
void LuaUpdater::LateUpdate() {
    CallLateUpdate();
}
void LuaUpdater::FixedUpdate() {
    CallFixedUpdate(engine::Time::fixedDeltaTime());
}

}  // namespace framework

// Scripts add it through the component registry.
VORNIX_REGISTER_COMPONENT(framework::LuaUpdater);
