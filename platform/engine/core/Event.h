// Multicast event with removable listeners. Listeners may be added or removed while
// the event is being invoked; a listener added during an invocation runs from the next one.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler h) {
        int id = ++m_nextId;
        m_handlers.push_back({id, std::move(h)});
        return id;
    }
    bool Remove(int id) {
        for (auto& e : m_handlers) {
            if (e.id == id) {
                e.id = 0;
                m_dirty = true;
                if (m_depth == 0) Compact();
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& e : m_handlers) e.id = 0;
        m_dirty = true;
        if (m_depth == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& e : m_handlers) n += e.id != 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) {
        ++m_depth;
        size_t n = m_handlers.size();
        for (size_t i = 0; i < n; ++i) {
            if (m_handlers[i].id == 0) continue;
            Handler h = m_handlers[i].fn;  // the vector may grow during the call
            h(args...);
        }
        if (--m_depth == 0 && m_dirty) Compact();
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    void Compact() {
        std::erase_if(m_handlers, [](const Entry& e) { return e.id == 0; });
        m_dirty = false;
    }
    std::vector<Entry> m_handlers;
    int m_nextId = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

}  // namespace engine
