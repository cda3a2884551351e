// A pool of reusable handles (loaders, web request handles) that live until the process
// ends, so a handle pointer held past its Dispose() never dangles. Get() hands out the
// oldest recycled handle, else a new one numbered in creation order (T::Sequence, from 1);
// Recycle() takes a handle back once (a second Recycle is ignored).
//
// T keeps `int Sequence` and `bool m_inPool` and befriends HandlePool<T>; a static
// `sequence`, when T has one, follows the number of handles made.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class HandlePool {
public:
    // The pool of T for the whole process (never destroyed).
    static HandlePool& Shared() {
        static auto* pool = new HandlePool();
        return *pool;
    }

    // `make` returns a new T (a lambda inside T can reach a private constructor).
    template <class Make>
    T* Get(Make&& make) {
        if (!m_free.empty()) {
            T* h = m_free.front();
            m_free.pop_front();
            h->m_inPool = false;
            return h;
        }
        T* h = m_all.emplace_back(make()).get();
        h->Sequence = int(m_all.size());
        if constexpr (requires { T::sequence; }) T::sequence = h->Sequence;  // a class-wide count
        return h;
    }

    void Recycle(T* h) {
        if (!h || h->m_inPool) return;
        h->m_inPool = true;
        m_free.push_back(h);
    }

    size_t freeCount() const { return m_free.size(); }

private:
    std::deque<T*> m_free;
    std::vector<std::unique_ptr<T>> m_all;  // every handle ever made
};

}  // namespace engine
