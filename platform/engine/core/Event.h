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
        // During an invocation the list must not move: new listeners wait in m_added.
        (m_depth ? m_added : m_handlers).push_back({id, std::move(h)});
        return id;
    }
    bool Remove(int id) {
        for (auto* list : {&m_handlers, &m_added})
            for (auto& e : *list)
                if (e.id == id) {
                    e.id = 0;
                    m_dirty = true;
                    if (m_depth == 0) Compact();
                    return true;
                }
        return false;
    }
    void Clear() {
        for (auto* list : {&m_handlers, &m_added})
            for (auto& e : *list) e.id = 0;
        m_dirty = true;
        if (m_depth == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto* list : {&m_handlers, &m_added})
            for (auto& e : *list) n += e.id != 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) {
        ++m_depth;
        for (Entry& e : m_handlers)
            if (e.id != 0) e.fn(args...);  // a removed listener is only marked until Compact
        if (--m_depth == 0) Compact();
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    void Compact() {
        if (m_dirty) std::erase_if(m_handlers, [](const Entry& e) { return e.id == 0; });
        for (Entry& e : m_added)
            if (e.id != 0) m_handlers.push_back(std::move(e));
        m_added.clear();
        m_dirty = false;
    }
    std::vector<Entry> m_handlers;
    std::vector<Entry> m_added;
    int m_nextId = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

}  // namespace engine
