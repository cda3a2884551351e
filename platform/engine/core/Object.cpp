/*
 * Keeps the registry behind weak handles. Construction takes a slot, from the free list first, and
 * destruction raises its generation before returning it, so a handle to generation 1 of slot 5
 * reads as null after generation 2 moves in. Names sit in a side table keyed by slot.
 */
#include "engine/core/Object.h"

#include <unordered_map>
#include <vector>

namespace engine {
namespace {
struct Registry {
    std::vector<detail::ObjectSlot> slots{1};  // slot 0 is reserved for "none"
    uint32_t freeHead = 0;
    uint32_t live = 0;
    int nextInstanceId = 1;
    std::unordered_map<uint32_t, std::string> names;  // by slot, for objects with a name of their own
};
// Never destroyed, so objects that outlive static destruction still unregister safely.
Registry& Reg() {
    static Registry* r = new Registry;
    return *r;
}
// Growing the vector can move its storage, so ResolveObject's pointer and count must be renewed
// afterwards.
void Publish(Registry& r) {
    detail::g_objectSlots = r.slots.data();
    detail::g_objectSlotCount = uint32_t(r.slots.size());
}
}  // namespace

namespace detail {
ObjectSlot* g_objectSlots = nullptr;
uint32_t g_objectSlotCount = 0;
}  // namespace detail

Object::Object(std::string name) {
    Register();
    if (!name.empty()) SetName(std::move(name));
}

Object::Object(const Object& other) {
    Register();
    // The qualified call reads the registry name, bypassing any override of name().
    if (other.m_hasName) SetName(other.Object::name());
}

const std::string& Object::name() const {
    static const std::string none;
    if (!m_hasName) return none;
    return Reg().names[m_id.slot];
}

void Object::SetName(std::string name) {
    if (!m_hasName && name.empty()) return;
    Reg().names[m_id.slot] = std::move(name);
    m_hasName = true;
}

void Object::Register() {
    Registry& r = Reg();
    uint32_t slot;
    if (r.freeHead != 0) {
        slot = r.freeHead;
        r.freeHead = r.slots[slot].nextFree;
    } else {
        slot = uint32_t(r.slots.size());
        r.slots.emplace_back();
        Publish(r);
    }
    r.slots[slot].object = this;
    m_id = {slot, r.slots[slot].generation};
    m_instanceId = r.nextInstanceId++;
    ++r.live;
}

Object::~Object() {
    Registry& r = Reg();
    // The slot will be reused, so its name must go with it.
    if (m_hasName) r.names.erase(m_id.slot);
    detail::ObjectSlot& s = r.slots[m_id.slot];
    s.object = nullptr;
    // Generation 0 is skipped on wraparound because it marks an empty id.
    if (++s.generation == 0) s.generation = 1;
    s.nextFree = r.freeHead;
    r.freeHead = m_id.slot;
    --r.live;
}

uint32_t Object::LiveCount() {
    return Reg().live;
}

}  // namespace engine
