// Resumable routines: C++20 coroutines run by the frame loop on the main thread.
//
//   engine::Routine Blink(engine::GameObject* go) {
//       co_await engine::Seconds{0.4f};       // game time
//       co_await engine::NextFrame{};
//       co_await *loader;                     // any IWaitable
//       co_await OtherRoutine();              // runs it to completion
//   }
//   behaviour->StartCoroutine(Blink(go), "Blink");
//
// A started routine runs at once up to its first wait. It belongs to its behaviour and
// stops when the behaviour is destroyed or its object deactivated. An exception thrown
// inside a routine is logged with the routine's name and ends that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Waitable.h"

namespace engine {

class MonoBehaviour;
struct RoutineRunner;

struct NextFrame {};
struct Seconds {
    float seconds;
};  // game time (scaled)
struct RealSeconds {
    float seconds;
};  // unscaled time
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_h(h) {}
    Routine(Routine&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return bool(m_h); }
    bool done() const { return !m_h || m_h.done(); }
    Handle release() { return std::exchange(m_h, {}); }
    Handle handle() const { return m_h; }

private:
    void Reset() {
        if (m_h) m_h.destroy();
        m_h = {};
    }
    Handle m_h;
};

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Predicate };

// State of one started routine chain (a routine and the routines it awaits).
struct RoutineRunner {
    uint64_t id = 0;
    std::string name;
    std::coroutine_handle<> root;     // outermost frame (owned)
    std::coroutine_handle<> current;  // innermost frame to resume
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> keepWaiting;
    int64_t suspendFrame = -1;
    uint32_t ownerSlot = 0;
    uint32_t ownerGeneration = 0;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

struct Routine::promise_type {
    RoutineRunner* runner = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            promise_type& p = h.promise();
            if (p.continuation) {
                if (p.runner) p.runner->current = p.continuation;
                return p.continuation;
            }
            if (p.runner) p.runner->finished = true;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Waits.
    struct SimpleWait {
        RoutineRunner* runner;
        WaitKind kind;
        double until;
        std::function<bool()> pred;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };
    SimpleWait await_transform(NextFrame) { return {runner, WaitKind::NextFrame, 0, {}}; }
    SimpleWait await_transform(Seconds s);
    SimpleWait await_transform(RealSeconds s);
    SimpleWait await_transform(WaitUntil w) {
        auto c = std::move(w.condition);
        return {runner, WaitKind::Predicate, 0, [c] { return !c(); }};
    }
    SimpleWait await_transform(WaitWhile w) {
        return {runner, WaitKind::Predicate, 0, std::move(w.condition)};
    }
    SimpleWait await_transform(IWaitable& w) {
        return {runner, WaitKind::Predicate, 0, [p = &w] { return p->keepWaiting(); }};
    }
    SimpleWait await_transform(IWaitable* w) {
        if (!w) return {runner, WaitKind::NextFrame, 0, {}};
        return {runner, WaitKind::Predicate, 0, [w] { return w->keepWaiting(); }};
    }
    template <class T>
    requires std::is_base_of_v<IWaitable, T> SimpleWait await_transform(const std::shared_ptr<T>& w) {
        if (!w) return {runner, WaitKind::NextFrame, 0, {}};
        return {runner, WaitKind::Predicate, 0, [w] { return w->keepWaiting(); }};
    }
    template <class T>
    requires(std::is_base_of_v<IWaitable, T> && !std::is_same_v<T, IWaitable>) SimpleWait
        await_transform(T& w) {
        return await_transform(static_cast<IWaitable&>(w));
    }

    SimpleWait await_transform(struct RoutineHandle h);

    struct ChildWait {
        Routine child;
        bool await_ready() const noexcept { return child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildWait await_transform(Routine&& child) { return {std::move(child)}; }
    ChildWait await_transform(Routine& child) { return {std::move(child)}; }
};

// Id of a started routine, for StopCoroutine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace routines {
// Starts a routine owned by `owner` (or by nobody when null) and runs it to its first wait.
RoutineHandle Start(Routine r, MonoBehaviour* owner, std::string name);
void Stop(RoutineHandle h);
void StopAllOf(const MonoBehaviour* owner);
bool IsRunning(RoutineHandle h);
// The frame step: resumes every routine whose wait is over.
void Tick();
// Stops and frees every routine (world reset).
void Clear();
size_t Count();
}  // namespace routines

}  // namespace engine
