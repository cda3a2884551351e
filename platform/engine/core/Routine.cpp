/*
 * Runs coroutine chains cooperatively from the frame loop. Start wraps a routine in a runner and
 * resumes it up to its first wait; the awaiters write into that runner which frame to resume and
 * what it waits for, and Tick tests this once per frame. Ending a routine merely sets finished or
 * stopped, while Sweep frees the coroutine later, when no tick or other sweep is in progress. The
 * runners, their ids and these guards sit in one process-wide scheduler.
 */
#include "engine/core/Routine.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Scheduler {
    std::vector<std::unique_ptr<RoutineRunner>> runners;
    // Borrowed pointers; they survive growth of runners because each runner has its own heap
    // allocation. Free drops the entry.
    std::unordered_map<uint64_t, RoutineRunner*> byId;
    uint64_t nextId = 0;
    int ticking = 0;
    bool sweeping = false;
};
Scheduler& RoutineScheduler() {
    static Scheduler* s = new Scheduler();
    return *s;
}

bool OwnerAlive(const RoutineRunner& r) {
    // Slot 0 means the routine was started without an owner, so nothing can outdate it.
    if (r.ownerSlot == 0) return true;
    Object* o = ResolveObject({r.ownerSlot, r.ownerGeneration});
    return o != nullptr;
}

// Runs the chain until its next wait. Returns when the routine waits, ends or throws.
void Resume(RoutineRunner& r) {
    r.running = true;
    // Cleared before resuming, because the next co_await fills these fields in during resume();
    // clearing afterwards would wipe the new wait.
    r.wait = WaitKind::None;
    r.keepWaiting = nullptr;
    r.current.resume();
    r.running = false;
    // Tick compares this with the current frame so that a routine is not resumed twice in one
    // frame.
    r.suspendFrame = Time::frameCount64();
}

void Free(RoutineRunner& r) {
    // The id goes first, so destructors run by destroy() already see the routine as not running.
    RoutineScheduler().byId.erase(r.id);
    if (r.root) {
        auto root = r.root;
        r.root = {};
        root.destroy();  // unwinds nested routines through their owning awaiters
    }
}

void Sweep() {
    Scheduler& s = RoutineScheduler();
    // Destructors of freed frames may call Stop and come back here. Such a routine is just flagged
    // and goes in a later sweep.
    if (s.ticking || s.sweeping) return;
    s.sweeping = true;
    // Move the dead out first: freeing a frame runs destructors that may start or stop routines.
    std::vector<std::unique_ptr<RoutineRunner>> dead;
    std::erase_if(s.runners, [&](std::unique_ptr<RoutineRunner>& r) {
        // A running routine is still on the call stack and cannot be destroyed; Start or Tick
        // sweeps again once it has suspended.
        if ((r->finished || r->stopped) && !r->running) {
            dead.push_back(std::move(r));
            return true;
        }
        return false;
    });
    for (auto& d : dead) Free(*d);
    s.sweeping = false;
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    std::string name = runner ? runner->name : std::string("routine");
    try {
        // Rethrown so that the handlers can see its type. Afterwards the coroutine reaches
        // final_suspend, which resumes the awaiting parent or marks the runner finished.
        throw;
    } catch (const std::exception& e) {
        Debug::LogException("Routine '" + name + "' failed: " + e.what());
    } catch (...) {
        Debug::LogException("Routine '" + name + "' failed with an unknown error");
    }
    // The failing routine ends; a routine awaiting it goes on.
}

void Routine::promise_type::SimpleWait::await_suspend(Handle h) {
    RoutineRunner* r = h.promise().runner;
    if (!r) return;
    // Records the innermost frame, so a wait inside a nested routine resumes that routine directly
    // and not the root.
    r->current = h;
    r->wait = kind;
    r->until = until;
    r->keepWaiting = std::move(pred);
}

Routine::promise_type::SimpleWait Routine::promise_type::await_transform(Seconds s) {
    // The deadline is fixed when the wait begins: Seconds{0.5} at time 10 is due in the first Tick
    // at 10.5 or later.
    return {runner, WaitKind::GameTime, Time::timeAsDouble() + s.seconds, {}};
}
Routine::promise_type::SimpleWait Routine::promise_type::await_transform(RealSeconds s) {
    return {runner, WaitKind::RealTime, Time::unscaledTimeAsDouble() + s.seconds, {}};
}
Routine::promise_type::SimpleWait Routine::promise_type::await_transform(RoutineHandle h) {
    // Holds just the id, so waiting for a routine that has already ended, or for an empty handle,
    // is over at the next Tick.
    return {runner, WaitKind::Predicate, 0, [h] { return routines::IsRunning(h); }};
}

std::coroutine_handle<> Routine::promise_type::ChildWait::await_suspend(Handle parent) {
    auto child = this->child.handle();
    promise_type& cp = child.promise();
    // The child shares its parent's runner, so its waits land where Tick looks. Returning its
    // handle starts it in the same frame, and the continuation takes control back to the parent
    // when it ends.
    cp.runner = parent.promise().runner;
    cp.continuation = parent;
    if (cp.runner) {
        cp.runner->current = child;
        cp.runner->wait = WaitKind::None;
    }
    return child;
}

namespace routines {

RoutineHandle Start(Routine r, MonoBehaviour* owner, std::string name) {
    // Nothing to run gives an empty handle, which converts to false.
    if (!r.valid() || r.done()) return {};
    Scheduler& s = RoutineScheduler();
    auto runner = std::make_unique<RoutineRunner>();
    RoutineRunner* rr = runner.get();
    rr->id = ++s.nextId;
    rr->name = std::move(name);
    auto h = r.release();
    // Needed before the first resume: the awaiters read the runner from the promise.
    h.promise().runner = rr;
    rr->root = h;
    rr->current = h;
    if (owner) {
        rr->ownerSlot = owner->id().slot;
        rr->ownerGeneration = owner->id().generation;
    }
    // Registered before it runs, so StopAllOf called from the routine's own first stretch finds
    // it.
    s.byId[rr->id] = rr;
    s.runners.push_back(std::move(runner));
    Resume(*rr);
    // Copied before Sweep, which may free the runner. A routine that ended at once still gives a
    // nonzero id, but IsRunning is false for it.
    RoutineHandle handle{rr->id};
    if (rr->finished || rr->stopped) Sweep();
    return handle;
}

void Stop(RoutineHandle h) {
    auto it = RoutineScheduler().byId.find(h.id);
    if (it == RoutineScheduler().byId.end()) return;
    // A routine that stops itself runs on to its next wait and is not resumed from there. An
    // unknown or ended id is ignored.
    it->second->stopped = true;
    Sweep();
}

void StopAllOf(const MonoBehaviour* owner) {
    if (!owner) return;
    bool any = false;
    for (auto& r : RoutineScheduler().runners)
        if (r->ownerSlot == owner->id().slot && r->ownerGeneration == owner->id().generation) {
            r->stopped = true;
            any = true;
        }
    // Waits until the loop is over, since Sweep erases from the list being walked.
    if (any) Sweep();
}

bool IsRunning(RoutineHandle h) {
    auto it = RoutineScheduler().byId.find(h.id);
    return it != RoutineScheduler().byId.end() && !it->second->finished && !it->second->stopped;
}

void Tick() {
    Scheduler& s = RoutineScheduler();
    ++s.ticking;
    const int64_t frame = Time::frameCount64();
    // Routines started during this pass are appended and wait for the next frame.
    for (size_t i = 0; i < s.runners.size(); ++i) {
        // The reference stays valid through Resume, even if new routines make the vector grow: the
        // runner does not move, and ticking holds off Sweep.
        RoutineRunner& r = *s.runners[i];
        if (r.finished || r.stopped || r.running) continue;
        if (!OwnerAlive(r)) {
            r.stopped = true;
            continue;
        }
        // A routine started in Update of frame 7 is thus first looked at in the Tick of frame 8.
        if (r.suspendFrame >= frame) continue;
        bool ready = false;
        switch (r.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::GameTime:
                ready = Time::timeAsDouble() >= r.until;
                break;
            case WaitKind::RealTime:
                ready = Time::unscaledTimeAsDouble() >= r.until;
                break;
            case WaitKind::Predicate:
                try {
                    ready = !r.keepWaiting || !r.keepWaiting();
                } catch (const std::exception& e) {
                    Debug::LogException("Routine '" + r.name + "' wait failed: " + e.what());
                    // A failing condition ends the whole chain, whereas an exception inside a
                    // nested routine ends just that one.
                    r.stopped = true;
                }
                break;
        }
        // The condition itself may have stopped this routine, so the flag is read again.
        if (ready && !r.stopped) Resume(*s.runners[i]);
    }
    --s.ticking;
    Sweep();
}

void Clear() {
    Scheduler& s = RoutineScheduler();
    // During a Tick this just sets the flags; the memory is freed when the Tick ends.
    for (auto& r : s.runners) r->stopped = true;
    Sweep();
}

size_t Count() {
    size_t n = 0;
    for (auto& r : RoutineScheduler().runners) n += !(r->finished || r->stopped);
    return n;
}

}  // namespace routines
}  // namespace engine
