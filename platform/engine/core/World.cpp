/*
 * Keeps the list of enabled behaviours and runs the per-frame calls, delayed starts and queued
 * destructions over it. The list may change while it is being walked: additions go to the end,
 * removals leave holes, and compaction waits until no pass runs. A behaviour's m_loopIndex mirrors
 * its place in the list, and the counts in `wanting` mirror the lacks bits of the entries, so code
 * that changes an entry must keep both in step.
 */
#include "engine/core/World.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace engine {

World& World::Get() {
    // Created on first use and not deleted, so it outlives static objects destroyed at exit.
    static World* w = new World();
    return *w;
}

void World::AddBehaviour(MonoBehaviour* b) {
    // A non-negative index means the behaviour is already listed, so a second call must not add it
    // or count it twice.
    if (b->m_loopIndex >= 0) return;
    b->m_loopIndex = int(behaviours.size());
    // Until it has started, a behaviour gets no per-frame call.
    const uint32_t lacks = b->m_started ? uint32_t(b->m_lacks) : uint32_t(kLacksAll);
    behaviours.push_back(Entry::Of(b, lacks));
    CountWants(lacks, 1);
}

void World::RemoveBehaviour(MonoBehaviour* b) {
    if (b->m_loopIndex < 0) return;
    // Counted out with the bits stored in the entry, because those are what was counted in; this
    // has to come before the entry is zeroed.
    CountWants(behaviours[size_t(b->m_loopIndex)].lacks(), -1);
    behaviours[size_t(b->m_loopIndex)] = {0};
    b->m_loopIndex = -1;
    ++behaviourHoles;
    // A pass walks by index, so nothing may move while one runs. With 40 entries, the 21st hole
    // triggers compaction.
    if (iterating == 0 && behaviours.size() > 32 && behaviourHoles * 2 > behaviours.size())
        CompactBehaviours();
}

void World::CompactBehaviours() {
    if (behaviourHoles == 0) return;
    size_t j = 0;
    for (const Entry& e : behaviours) {
        if (!e.bits) continue;
        // The write position never passes the read position, so entries slide down in place and
        // keep their enabling order.
        e.b()->m_loopIndex = int(j);
        behaviours[j++] = e;
    }
    behaviours.resize(j);
    behaviourHoles = 0;
}

void World::DestroyAll() {
    for (Scene* s : {&active, &persistent}) {
        for (GameObject* g : s->GetRootGameObjects()) DestroyImmediate(g);
        s->Compact();
    }
    pendingStart.clear();
    pendingDestroy.clear();
    hasPendingScene = false;
    pendingScene.clear();
    CompactBehaviours();
}

namespace {
const char* CallName(World::Call c) {
    switch (c) {
        case World::Call::Update:
            return "Update";
        case World::Call::LateUpdate:
            return "LateUpdate";
        case World::Call::FixedUpdate:
            return "FixedUpdate";
        case World::Call::Quit:
            return "OnApplicationQuit";
    }
    return "";
}
void LogFailure(MonoBehaviour* b, World::Call c, const char* what) {
    Debug::LogException(b->typeName() + "." + CallName(c) + " on '" + b->name() + "': " + what);
}
}  // namespace

void World::RunBehaviours(Call call) {
    if (iterating == 0) CompactBehaviours();
    ++iterating;
    const size_t n = behaviours.size();  // behaviours enabled during the pass wait for the next
    const uint32_t skip = call == Call::Update        ? kLacksUpdate
                          : call == Call::LateUpdate  ? kLacksLateUpdate
                          : call == Call::FixedUpdate ? kLacksFixedUpdate
                                                      : 0;
    // Quit has skip 0 and so is never cut short here; it also reaches behaviours that have not
    // started.
    if (skip && wanting[skip == kLacksUpdate ? 0 : skip == kLacksLateUpdate ? 1 : 2] == 0) {
        if (--iterating == 0) CompactBehaviours();
        return;
    }
    switch (call) {
        case Call::Update:
            Pass<Call::Update>(n, skip);
            break;
        case Call::LateUpdate:
            Pass<Call::LateUpdate>(n, skip);
            break;
        case Call::FixedUpdate:
            Pass<Call::FixedUpdate>(n, skip);
            break;
        case Call::Quit:
            Pass<Call::Quit>(n, skip);
            break;
    }
    if (--iterating == 0) CompactBehaviours();
}

template <World::Call C>
void World::Pass(size_t n, uint32_t skip) {
    constexpr size_t kAhead = 16;  // behaviours lie apart in memory: fetch the one 16 entries on
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(behaviours[i + kAhead].b());
        // Copied, not referenced: the call below may enable a behaviour, and the list may then
        // move in memory.
        const Entry e = behaviours[i];
        MonoBehaviour* b = e.b();
        if (!b || (e.lacks() & skip)) continue;
        try {
            if constexpr (C == Call::Update)
                b->Update();
            else if constexpr (C == Call::LateUpdate)
                b->LateUpdate();
            else if constexpr (C == Call::FixedUpdate)
                b->FixedUpdate();
            else
                b->OnApplicationQuit();
        } catch (const std::exception& ex) {
            LogFailure(b, C, ex.what());
        } catch (...) {
            LogFailure(b, C, "unknown error");
        }
    }
}

void World::RunStarts() {
    // Start may enable further behaviours; they start in the same pass.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        MonoBehaviour* b = pendingStart[i].get();
        if (!b || b->m_started || !b->isActiveAndEnabled()) continue;
        // Set before Start runs, so a Start that throws is not tried again.
        b->m_started = true;
        if (b->m_loopIndex >= 0) {
            Entry& e = behaviours[size_t(b->m_loopIndex)];
            CountWants(e.lacks(), -1);
            // The entry now carries the behaviour's real bits in place of kLacksAll. This is done
            // before Start, which may grow the list and invalidate `e`.
            e = Entry::Of(b, b->m_lacks);
            CountWants(e.lacks(), 1);
        }
        try {
            b->Start();
        } catch (const std::exception& e) {
            Debug::LogException(b->typeName() + ".Start on '" + b->name() + "': " + e.what());
        }
    }
    // Keep those that were disabled before starting: they start when enabled.
    std::erase_if(pendingStart, [](const Ref<MonoBehaviour>& r) {
        MonoBehaviour* b = r.get();
        return !b || b->m_started || b->m_loopIndex >= 0;
    });
    // A scene's worth of starts leaves a long empty list behind: give it back.
    if (pendingStart.empty() && pendingStart.capacity() > 256) pendingStart.shrink_to_fit();
}

void World::ProcessDestroys() {
    if (pendingDestroy.empty()) return;
    const double now = Time::timeAsDouble();
    std::vector<PendingDestroy> later;
    // OnDestroy may destroy further objects: loop until the list is empty.
    while (!pendingDestroy.empty()) {
        std::vector<PendingDestroy> batch;
        batch.swap(pendingDestroy);
        for (const PendingDestroy& p : batch) {
            if (p.at > now) {
                // Set aside rather than put back, or the outer loop would never end. An entry due
                // at 5.0 waits here while the time is 4.9.
                later.push_back(p);
                continue;
            }
            // The id is resolved only now, since an earlier destruction in the batch may have
            // removed the object.
            if (Object* o = ResolveObject(p.id)) DestroyImmediate(o);
        }
    }
    pendingDestroy = std::move(later);
}

}  // namespace engine
