// The tweening library: values interpolated over game time after Update.
//
//   tween::DOMove(t, {0, 1, 0}, 0.5f)->SetEase(tween::Ease::OutBack)->OnComplete([] { ... });
//   tween::Kill(t, /*complete=*/true);
//
// A tween starts on the frame it is created: its start value is read when its delay is
// over. A tween whose target object is destroyed is killed silently.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "tween/Ease.h"

namespace tween {

enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

struct Settings {
    static inline Ease defaultEase = Ease::OutQuad;
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    TweenPtr SetEase(Ease e);
    TweenPtr SetDelay(float seconds);
    // loops: number of plays (-1: forever).
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr OnComplete(std::function<void()> fn);
    TweenPtr OnStepComplete(std::function<void()> fn);
    TweenPtr OnUpdate(std::function<void()> fn);
    TweenPtr OnKill(std::function<void()> fn);
    // The object the tween belongs to: Kill(target) finds it, and its destruction kills it.
    TweenPtr SetTarget(const engine::Object* target);
    // Advance in unscaled time instead of game time.
    TweenPtr SetUpdate(bool ignoreTimeScale);
    TweenPtr SetRelative(bool relative = true);
    TweenPtr SetId(int id);

    // Stops the tween; with complete, jumps to the end first and calls OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end and completes (infinite loops: to the end of the current loop).
    void Complete();
    void Pause() { m_paused = true; }
    void Play() { m_paused = false; }

    bool IsActive() const { return !m_killed; }
    bool IsPlaying() const { return !m_killed && !m_paused; }
    bool IsComplete() const { return m_completed; }
    float duration() const { return m_duration; }
    float delay() const { return m_delay; }
    Ease ease() const { return m_ease; }
    int loops() const { return m_loops; }
    int completedLoops() const { return m_completedLoops; }
    float elapsed() const { return m_elapsed; }
    int id() const { return m_id; }
    engine::ObjectId targetId() const { return m_target; }

    // Advances by dt seconds; false once the tween is over. (Called by the manager.)
    bool Advance(float dt);
    bool ignoresTimeScale() const { return m_unscaled; }
    bool TargetGone() const { return m_hasTarget && !engine::ResolveObject(m_target); }

protected:
    explicit Tween(float duration) : m_duration(duration < 0 ? 0 : duration) {}
    // Reads the start value (when the delay is over).
    virtual void Begin() = 0;
    // Sets the value for an eased fraction; `loop` counts completed loops (incremental).
    virtual void Apply(float eased, int loop) = 0;
    bool relative() const { return m_relative; }

private:
    void ApplyAt(float localTime, int loop);
    void Finish(bool callComplete);

    float m_duration;
    float m_delay = 0;
    float m_elapsed = 0;  // time spent after the delay
    float m_delayElapsed = 0;
    Ease m_ease = Ease::Unset;
    int m_loops = 1;
    int m_completedLoops = 0;
    LoopType m_loopType = LoopType::Restart;
    bool m_started = false;
    bool m_killed = false;
    bool m_completed = false;
    bool m_paused = false;
    bool m_unscaled = false;
    bool m_relative = false;
    bool m_hasTarget = false;
    int m_id = 0;
    engine::ObjectId m_target;
    std::function<void()> m_onComplete, m_onStepComplete, m_onUpdate, m_onKill;
};

// Interpolates any value type with +, - and * float through a getter and a setter.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration)
        : Tween(duration), m_get(std::move(getter)), m_set(std::move(setter)), m_end(end) {}

protected:
    void Begin() override {
        m_start = m_get();
        m_change = relative() ? m_end : m_end - m_start;
    }
    void Apply(float e, int loop) override { m_set(m_start + m_change * (e + float(loop))); }

private:
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
    T m_end;
    T m_start{};
    T m_change{};
};

// Registers a tween with the manager; returns it.
TweenPtr Add(TweenPtr t);

template <class T>
TweenPtr To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    return Add(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration));
}

// Kills every tween of the target; with complete, each jumps to its end and completes.
// Returns the number of tweens killed.
int Kill(const engine::Object* target, bool complete = false);
int KillById(int id, bool complete = false);
void KillAll(bool complete = false);
int TweensOf(const engine::Object* target);
bool IsTweening(const engine::Object* target);
size_t ActiveCount();
// Advances every tween (the frame loop calls this after Update).
void Update(float dt, float unscaledDt);

}  // namespace tween
