// Base of every engine object, and weak handles to engine objects.
//
// Each object owns a slot in a registry; the slot's generation changes when the object
// is deleted, so a Ref to a deleted object reads as null and never dangles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
// The registry's slot array; updated when it grows (main thread only).
extern ObjectSlot* g_objectSlots;
extern uint32_t g_objectSlotCount;
}  // namespace detail

// Packed slot index and generation; 0 is never a live object.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    uint64_t Packed() const { return (uint64_t(generation) << 32) | slot; }
    static ObjectId FromPacked(uint64_t p) { return {uint32_t(p & 0xffffffffu), uint32_t(p >> 32)}; }
};

Object* ResolveObject(ObjectId id);

class Object {
public:
    virtual ~Object();
    Object(const Object& other);
    Object& operator=(const Object&) = delete;

    template <class M>
    static void Describe(M& m) {
        m.Property(
             "name", [](Object& o) { return o.name(); },
             [](Object& o, std::string n) { o.SetName(std::move(n)); })
            .Method("GetInstanceID", &Object::GetInstanceID);
    }

    // Names of objects other than game objects and components (assets) are kept apart, so
    // the many objects without one of their own carry no string.
    virtual const std::string& name() const;
    virtual void SetName(std::string name);
    int GetInstanceID() const { return m_instanceId; }
    ObjectId id() const { return m_id; }

    // The engine's null test: true for nullptr. Deleted objects are reached only
    // through Ref, which reads them as nullptr.
    static bool IsNull(const Object* o) { return o == nullptr; }

    // Total number of live engine objects (diagnostics, tests).
    static uint32_t LiveCount();

    // Called by Destroy/DestroyImmediate for objects that are neither game objects nor
    // components (assets): deletes the object unless a subclass owns its lifetime.
    virtual void DestroyObjectImmediate() { delete this; }

protected:
    explicit Object(std::string name = {});

private:
    void Register();
    ObjectId m_id;
    int m_instanceId = 0;
    bool m_hasName = false;  // an entry in the registry's name table
};

// Weak handle to an engine object. Reads as nullptr once the object is deleted.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_id(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_id(o.id()) {}

    T* get() const {
        Object* o = ResolveObject(m_id);
        return static_cast<T*>(o);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsNull() const { return get() == nullptr; }
    ObjectId id() const { return m_id; }
    void Reset() { m_id = {}; }

    template <class U>
    U* As() const {
        return dynamic_cast<U*>(static_cast<Object*>(get()));
    }

    bool operator==(const Ref& o) const { return m_id == o.m_id; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectId m_id;
};

inline Object* ResolveObject(ObjectId id) {
    if (id.slot == 0 || id.slot >= detail::g_objectSlotCount) return nullptr;
    const detail::ObjectSlot& s = detail::g_objectSlots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
