/*
 * Ties a behaviour's enabled state to the frame loop in World and hands its coroutines to the
 * routines functions. Enabling enters it in World's list and, if it has not started, queues it for
 * Start; disabling takes it out. The default per-frame methods only report, through Lacks, that
 * they were not overridden.
 */
#include "engine/core/MonoBehaviour.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// Only the base is copied, so the copy begins unstarted and outside the loop's list.
MonoBehaviour::MonoBehaviour(const MonoBehaviour& o) : Behaviour(o) {}

MonoBehaviour::~MonoBehaviour() {
    if (m_loopIndex >= 0) World::Get().RemoveBehaviour(this);
    routines::StopAllOf(this);
}

void MonoBehaviour::Lacks(uint8_t call) {
    if (m_lacks & call) return;
    m_lacks |= call;
    if (m_loopIndex < 0) return;
    World& w = World::Get();
    World::Entry& e = w.behaviours[size_t(m_loopIndex)];
    // The entry's old contribution must be subtracted before its bits change, or the totals drift.
    w.CountWants(e.lacks(), -1);
    e.bits |= call;
    w.CountWants(e.lacks(), 1);
}

void MonoBehaviour::Update() {
    Lacks(World::kLacksUpdate);
}
void MonoBehaviour::LateUpdate() {
    Lacks(World::kLacksLateUpdate);
}
void MonoBehaviour::FixedUpdate() {
    Lacks(World::kLacksFixedUpdate);
}

void MonoBehaviour::OnActiveEnabled(bool on, bool objectDeactivated) {
    World& w = World::Get();
    if (on) {
        w.AddBehaviour(this);
        if (!m_started) w.pendingStart.push_back(Ref<MonoBehaviour>(this));
    } else {
        w.RemoveBehaviour(this);
        // Disabling only the component leaves its coroutines running.
        if (objectDeactivated) StopAllCoroutines();
    }
    Component::OnActiveEnabled(on, objectDeactivated);
}

RoutineHandle MonoBehaviour::StartCoroutine(Routine r, std::string name) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine '" + (name.empty() ? std::string("routine") : name) +
                        "' couldn't be started because the game object '" + this->name() + "' is inactive!");
        return {};
    }
    if (name.empty()) name = typeName() + ".routine";
    return routines::Start(std::move(r), this, std::move(name));
}

void MonoBehaviour::StopCoroutine(RoutineHandle h) {
    routines::Stop(h);
}

void MonoBehaviour::StopAllCoroutines() {
    routines::StopAllOf(this);
}

}  // namespace engine
