// Events of the UI controls (click, value changed): listeners are added with an id and
// can be removed one by one or all at once.
#pragma once

#include <functional>

#include "engine/core/Event.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    int AddListener(Listener fn) { return m_event.Add(std::move(fn)); }
    bool RemoveListener(int id) { return m_event.Remove(id); }
    void RemoveAllListeners() { m_event.Clear(); }
    int GetListenerCount() const { return int(m_event.Count()); }
    void Invoke(Args... args) { m_event.Invoke(args...); }

private:
    Event<Args...> m_event;
};

}  // namespace engine
