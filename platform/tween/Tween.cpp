#include "tween/Tween.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

namespace tween {

TweenPtr Tween::SetEase(Ease e) {
    m_ease = e;
    return shared_from_this();
}
TweenPtr Tween::SetDelay(float s) {
    m_delay = s < 0 ? 0 : s;
    return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    m_loops = loops == 0 ? 1 : loops;
    m_loopType = type;
    return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> fn) {
    m_onComplete = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnStepComplete(std::function<void()> fn) {
    m_onStepComplete = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnUpdate(std::function<void()> fn) {
    m_onUpdate = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> fn) {
    m_onKill = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::SetTarget(const engine::Object* target) {
    m_hasTarget = target != nullptr;
    m_target = target ? target->id() : engine::ObjectId{};
    return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
    m_unscaled = ignoreTimeScale;
    return shared_from_this();
}
TweenPtr Tween::SetRelative(bool r) {
    m_relative = r;
    return shared_from_this();
}
TweenPtr Tween::SetId(int id) {
    m_id = id;
    return shared_from_this();
}

void Tween::ApplyAt(float localTime, int loop) {
    float t = m_duration > 0 ? localTime / m_duration : 1.0f;
    if (t > 1) t = 1;
    bool backwards = m_loopType == LoopType::Yoyo && (loop % 2 == 1);
    if (backwards) t = 1 - t;
    float eased = Evaluate(m_ease == Ease::Unset ? Settings::defaultEase : m_ease, t);
    Apply(eased, m_loopType == LoopType::Incremental ? loop : 0);
}

void Tween::Finish(bool callComplete) {
    m_killed = true;
    m_completed = callComplete;
    // Callbacks may start or kill tweens; take them so they run once.
    if (callComplete && m_onComplete) {
        auto fn = std::move(m_onComplete);
        fn();
    }
    if (m_onKill) {
        auto fn = std::move(m_onKill);
        fn();
    }
}

bool Tween::Advance(float dt) {
    if (m_killed) return false;
    if (m_paused) return true;
    if (m_delayElapsed < m_delay) {
        m_delayElapsed += dt;
        if (m_delayElapsed < m_delay) return true;
        dt = m_delayElapsed - m_delay;
    }
    if (!m_started) {
        m_started = true;
        Begin();
    }
    m_elapsed += dt;
    // Whole loops that ended during this step.
    while (!m_killed) {
        float loopEnd = m_duration * float(m_completedLoops + 1);
        if (m_elapsed < loopEnd && m_duration > 0) break;
        ApplyAt(m_duration, m_completedLoops);
        ++m_completedLoops;
        if (m_onStepComplete) m_onStepComplete();
        if (m_killed) return false;
        if (m_loops > 0 && m_completedLoops >= m_loops) {
            if (m_onUpdate) m_onUpdate();
            Finish(true);
            return false;
        }
        if (m_duration <= 0) break;  // an infinite zero-length tween: once per frame
    }
    if (m_killed) return false;
    float local = m_elapsed - m_duration * float(m_completedLoops);
    ApplyAt(local, m_completedLoops);
    if (m_onUpdate) m_onUpdate();
    return !m_killed;
}

void Tween::Kill(bool complete) {
    if (m_killed) return;
    if (complete) {
        Complete();
        return;
    }
    Finish(false);
}

void Tween::Complete() {
    if (m_killed) return;
    if (!m_started) {
        m_started = true;
        Begin();
    }
    int last = m_loops > 0 ? m_loops - 1 : m_completedLoops;
    ApplyAt(m_duration, last);
    m_completedLoops = last + 1;
    Finish(true);
}

// ---- manager ----

namespace {

struct Manager {
    std::vector<TweenPtr> tweens;
    std::vector<TweenPtr> added;  // created during an update pass
    bool updating = false;
    bool hooked = false;
};
Manager& TweenManager() {
    static Manager* m = new Manager();
    return *m;
}

void EnsureHooked() {
    Manager& m = TweenManager();
    if (m.hooked) return;
    m.hooked = true;
    engine::PlayerLoop::AddHook(engine::LoopPhase::AfterUpdate, 0,
                                [] { Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
    engine::PlayerLoop::onReset().Add([] {
        Manager& mm = TweenManager();
        mm.tweens.clear();
        mm.added.clear();
    });
}

template <class F>
int KillWhere(F&& match, bool complete) {
    Manager& m = TweenManager();
    // Copy: completion callbacks may add or kill tweens.
    std::vector<TweenPtr> all = m.tweens;
    all.insert(all.end(), m.added.begin(), m.added.end());
    int n = 0;
    for (auto& t : all)
        if (t->IsActive() && match(*t)) {
            t->Kill(complete);
            ++n;
        }
    if (!m.updating) std::erase_if(m.tweens, [](const TweenPtr& t) { return !t->IsActive(); });
    return n;
}

}  // namespace

TweenPtr Add(TweenPtr t) {
    EnsureHooked();
    Manager& m = TweenManager();
    if (m.updating) m.added.push_back(t);
    else m.tweens.push_back(t);
    return t;
}

void Update(float dt, float unscaledDt) {
    Manager& m = TweenManager();
    m.updating = true;
    for (size_t i = 0; i < m.tweens.size(); ++i) {
        Tween* t = m.tweens[i].get();
        if (!t->IsActive()) continue;
        if (t->TargetGone()) {
            t->Kill(false);
            continue;
        }
        try {
            t->Advance(t->ignoresTimeScale() ? unscaledDt : dt);
        } catch (const std::exception& e) {
            engine::Debug::LogException(std::string("Tween update failed: ") + e.what());
            t->Kill(false);
        }
    }
    m.updating = false;
    std::erase_if(m.tweens, [](const TweenPtr& t) { return !t->IsActive(); });
    // Tweens created during the pass (in callbacks) advance from the next frame.
    for (auto& t : m.added)
        if (t->IsActive()) m.tweens.push_back(std::move(t));
    m.added.clear();
}

int Kill(const engine::Object* target, bool complete) {
    if (!target) return 0;
    engine::ObjectId id = target->id();
    return KillWhere([&](const Tween& t) { return t.targetId() == id; }, complete);
}

int KillById(int id, bool complete) {
    return KillWhere([&](const Tween& t) { return t.id() == id; }, complete);
}

void KillAll(bool complete) {
    KillWhere([](const Tween&) { return true; }, complete);
}

int TweensOf(const engine::Object* target) {
    if (!target) return 0;
    int n = 0;
    for (auto* list : {&TweenManager().tweens, &TweenManager().added})
        for (auto& t : *list) n += t->IsActive() && t->targetId() == target->id();
    return n;
}

bool IsTweening(const engine::Object* target) { return TweensOf(target) > 0; }

size_t ActiveCount() {
    size_t n = 0;
    for (auto* list : {&TweenManager().tweens, &TweenManager().added})
        for (auto& t : *list) n += t->IsActive();
    return n;
}

}  // namespace tween
