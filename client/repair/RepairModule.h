// The root of every repair module: the one-string callback and its words, the current step
// with its per-frame handler table, template copies, the alive guard for tween completions,
// and the one error line for a missing child, template or texture (the module then stays in
// its step). The part replacements (PartReplacementModule) and the cleanings (CleanModule)
// add their layers on top; the other modules derive from it directly.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/render/Texture.h"

namespace client {

class RepairModule : public engine::MonoBehaviour {
public:
    using Callback = std::function<void(std::string)>;

    // Stores the callback; an empty one keeps the stored one.
    void InitCallBack(Callback callback) {
        if (callback) m_callback = std::move(callback);
    }
    int Step() const { return m_step; }

    // The module's own ModuleStep value.
    int m_step = 0;

protected:
    // `moduleName` heads the module's error lines.
    explicit RepairModule(std::string_view moduleName) : m_moduleName(moduleName) {}
    RepairModule(const RepairModule&) = default;

    // Sends one word to the stored callback, synchronously; nothing without a callback.
    void LuaCallBack(const std::string& param) {
        if (m_callback) m_callback(param);
    }
    void LuaCallBack(int index) { LuaCallBack(std::to_string(index)); }

    // Runs the handler of the current step, if it has one (a module's Update calls it with
    // its table, indexed by step).
    template <class M, size_t N>
    void RunStep(M* self, const std::array<void (M::*)(), N>& handlers) {
        if (m_step >= 0 && size_t(m_step) < N && handlers[size_t(m_step)])
            (self->*handlers[size_t(m_step)])();
    }

    // Logs "<Module>.<operation>: missing <what> '<name>'".
    void LogMissing(std::string_view operation, std::string_view what, std::string_view name) const;
    // The child (a name or a path of names) of the module's object; logs and gives none when missing.
    engine::Transform* Child(std::string_view operation, std::string_view path) const;
    // An object template loaded by asset path; logs and gives none when it does not load.
    engine::Object* Template(std::string_view operation, const std::string& path) const;
    // A copy of a template or a game object under `parent` (local placement values kept,
    // relative to `parent`).
    static engine::GameObject* Copy(const engine::Object* original, engine::Transform* parent);
    // A texture loaded by asset path; logs and gives none when it does not load.
    engine::Texture* LoadTexture(std::string_view operation, const std::string& path) const;
    // The module's parent: tools that move over the phone become its children.
    engine::Transform* ToolParent() const;
    // Destroys the object if it is still alive and forgets it.
    static void DestroyCopy(engine::Ref<engine::GameObject>& copy);
    // Sets the main texture of the object's own material instance.
    static void SetMainTexture(engine::GameObject* go, engine::Texture* texture);
    // Plays `state` on the animator while it is alive.
    static void Play(const engine::Ref<engine::Animator>& animator, const char* state);

    // `f` wrapped so that it does nothing once the module is gone (tweens outlive it).
    template <class F>
    std::function<void()> Alive(F f) {
        return [self = engine::Ref<RepairModule>(this), f = std::move(f)] {
            if (self) f();
        };
    }

    Callback m_callback;

private:
    std::string_view m_moduleName;
};

// Logs "<who>.<operation>: missing <what> '<name>'" (for classes that are no module).
void LogMissingPart(std::string_view who, std::string_view operation, std::string_view what,
                    std::string_view name);
// The object template at an asset path, or none when nothing or no template loads there.
engine::Object* LoadTemplate(const std::string& path);

}  // namespace client
