// The tweening library: values interpolated over game time after Update.
//
//   tween::DOMove(t, {0, 1, 0}, 0.5f)->SetEase(tween::Ease::OutBack)->OnComplete([] { ... });
//   tween::Kill(t, /*complete=*/true);
//
// A tween starts on the frame it is created: its start value is read when its delay is
// over. A tween whose target object is destroyed is killed silently.
//
// Tweens live in one store in creation order (advanced in that order); a TweenPtr is a
// checked handle to one. Once the tween is over the handle reads as inactive, and its
// setters do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "tween/Ease.h"

namespace tween {

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
enum class RotateMode : uint8_t { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

struct Settings {
    static inline Ease defaultEase = Ease::OutQuad;
};

class TweenPtr;

// A value animated through a getter and a setter (the generic kind of tween).
class CustomValue {
public:
    virtual ~CustomValue() = default;
    // Reads the start value (when the delay is over).
    virtual void Begin(bool relative) = 0;
    // Sets the value for an eased fraction; `loop` counts completed loops (incremental).
    virtual void Apply(float eased, int loop) = 0;
};

// Handle to a tween in the store; reached through TweenPtr.
class Tween {
public:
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
    void Pause();
    void Play();

    bool IsActive() const;
    bool IsPlaying() const;
    // True once the tween has completed (until its slot in the store is reused).
    bool IsComplete() const;
    float duration() const;
    float delay() const;
    Ease ease() const;
    int loops() const;
    int completedLoops() const;
    float elapsed() const;
    int id() const;
    engine::ObjectId targetId() const;
    bool ignoresTimeScale() const;

    uint32_t slot() const { return m_slot; }
    uint32_t generation() const { return m_generation; }

private:
    friend class TweenPtr;
    friend struct Store;
    TweenPtr Self() const;
    TweenPtr SetFlag(uint8_t flag, bool on);  // a record flag on or off; the tween itself
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

// A (possibly empty) handle to a tween: `t->SetEase(...)`, `if (t)`.
class TweenPtr {
public:
    TweenPtr() = default;
    TweenPtr(std::nullptr_t) {}
    Tween* operator->() const { return &m_tween; }
    Tween& operator*() const { return m_tween; }
    Tween* get() const { return m_tween.m_slot ? &m_tween : nullptr; }
    explicit operator bool() const { return m_tween.m_slot != 0; }
    bool operator==(const TweenPtr& o) const {
        return m_tween.m_slot == o.m_tween.m_slot && m_tween.m_generation == o.m_tween.m_generation;
    }
    bool operator==(std::nullptr_t) const { return m_tween.m_slot == 0; }

private:
    friend class Tween;
    friend struct Store;
    TweenPtr(uint32_t slot, uint32_t generation) {
        m_tween.m_slot = slot;
        m_tween.m_generation = generation;
    }
    mutable Tween m_tween;
};

// What a built-in tween writes.
enum class Channel : uint8_t {
    LocalPosition,  // Transform
    Position,       // Transform, world space
    LocalScale,     // Transform
    LocalEuler,     // Transform, from/change in degrees
    Euler,          // Transform, world space
    Rotation,       // Transform, slerp from/change (start and end quaternion)
    Intensity,      // Light
    Custom,         // a CustomValue
};

// Adds a tween writing `channel` of `target`: its start value is read when it starts;
// `axis` (0..2) limits a position to one component, -1 writes all. For the Euler
// channels `end` is the rotation given and `mode` the rotate mode.
TweenPtr AddChannel(Channel channel, const engine::Object* target, engine::Vector4 end, float duration,
                    int axis = -1, RotateMode mode = RotateMode::Fast);
TweenPtr AddCustom(std::unique_ptr<CustomValue> value, float duration);

// Interpolates any value type with +, - and * float through a getter and a setter.
template <class T>
class ValueTween final : public CustomValue {
public:
    ValueTween(std::function<T()> getter, std::function<void(const T&)> setter, T end)
        : m_get(std::move(getter)), m_set(std::move(setter)), m_end(end) {}

    void Begin(bool relative) override {
        m_start = m_get();
        m_change = relative ? m_end : m_end - m_start;
    }
    void Apply(float e, int loop) override { m_set(m_start + m_change * (e + float(loop))); }

private:
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
    T m_end;
    T m_start{};
    T m_change{};
};

template <class T>
TweenPtr To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
    return AddCustom(std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), end), duration);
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
