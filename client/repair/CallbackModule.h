// The base of the modules that report by callback words but run no hand-and-box sequence
// (the glass film and its bubbles): the one-string callback, the current step and the one
// error line for a missing child or template.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/MonoBehaviour.h"

namespace client {

class CallbackModule : public engine::MonoBehaviour {
public:
    using Callback = std::function<void(std::string)>;

    // Stores the callback; an empty one keeps the stored one.
    void InitCallBack(Callback callback) {
        if (callback) m_callback = std::move(callback);
    }
    int Step() const { return m_step; }

    int m_step = 0;

protected:
    explicit CallbackModule(std::string_view moduleName) : m_moduleName(moduleName) {}
    CallbackModule(const CallbackModule&) = default;

    // Sends one word to the stored callback, synchronously; nothing without a callback.
    void LuaCallBack(const std::string& param) {
        if (m_callback) m_callback(param);
    }
    // Logs "<Module>.<operation>: missing <what> '<name>'".
    void LogMissing(std::string_view operation, std::string_view what, std::string_view name) const;
    // `f` wrapped so that it does nothing once the module is gone (tweens outlive it).
    template <class F>
    std::function<void()> Alive(F f) {
        return [self = engine::Ref<CallbackModule>(this), f = std::move(f)] {
            if (self) f();
        };
    }

    Callback m_callback;

private:
    std::string_view m_moduleName;
};

// Logs "<who>.<operation>: missing <what> '<name>'" (for classes that are no module).
void LogMissingPart(std::string_view who, std::string_view operation, std::string_view what, std::string_view name);
// The object template at an asset path, or none when nothing or no template loads there.
engine::Object* LoadTemplate(const std::string& path);

}  // namespace client
