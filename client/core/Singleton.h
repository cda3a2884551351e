// Plain services with one instance per type, created on first use.
#pragma once

#include <memory>

namespace client {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* instance() {
        if (!m_instance) {
            m_instance = std::make_unique<T>();
            m_instance->Init();
        }
        return m_instance.get();
    }
    // Forgets the instance; Dispose is not called.
    static void Release() { m_instance.reset(); }

    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    static inline std::unique_ptr<T> m_instance;
};

}  // namespace client
