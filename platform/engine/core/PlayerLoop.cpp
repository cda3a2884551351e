/*
 * Advances the program one frame at a time. Step moves the clock first, then passes control
 * through hooks, behaviours, routines and the pending scene load in a fixed order, so each stage
 * sees the results of the ones before it. Hooks live in one process-wide list that AddHook,
 * RemoveHook and RunHooks share; while a run is in progress changes are only recorded, and Settle
 * applies them when the outermost run ends. ResetWorld empties the world and the clock but leaves
 * the hooks registered.
 */
#include "engine/core/PlayerLoop.h"

#include <algorithm>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Hook {
    int id;
    LoopPhase phase;
    int order;
    std::function<void()> fn;
    bool removed = false;
};

// Hooks added or removed while hooks run take effect once the run is over, so a running
// hook is never moved, destroyed or run twice.
struct Hooks {
    std::vector<Hook> list;  // sorted by (phase, order, id)
    std::vector<Hook> added;
    int nextId = 0;
    bool removed = false;
    // A depth rather than a flag: a hook may cause another run, and the list must stay put until
    // the outermost one is over.
    int running = 0;
};
Hooks& LoopHooks() {
    static Hooks* h = new Hooks();
    return *h;
}

void Insert(Hooks& h, Hook k) {
    // upper_bound lands after equal entries, so hooks with the same phase and order run in the
    // order they were added: a new 10 put into 0, 10, 20 goes between 10 and 20.
    auto pos = std::upper_bound(h.list.begin(), h.list.end(), k, [](const Hook& a, const Hook& b) {
        if (a.phase != b.phase) return int(a.phase) < int(b.phase);
        return a.order < b.order;
    });
    h.list.insert(pos, std::move(k));
}

// Call only while running is 0: erasing and inserting both move the elements that RunHooks
// iterates over.
void Settle(Hooks& h) {
    if (h.removed) {
        std::erase_if(h.list, [](const Hook& k) { return k.removed; });
        h.removed = false;
    }
    for (Hook& k : h.added) Insert(h, std::move(k));
    h.added.clear();
}

void RunHooks(LoopPhase phase) {
    Hooks& h = LoopHooks();
    ++h.running;
    for (Hook& k : h.list) {
        // Checking the flag here keeps a hook from running when an earlier hook of the same pass
        // removed it.
        if (k.phase != phase || k.removed) continue;
        try {
            k.fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Frame step failed: ") + e.what());
        }
    }
    if (--h.running == 0) Settle(h);
}

}  // namespace

int PlayerLoop::AddHook(LoopPhase phase, int order, std::function<void()> fn) {
    Hooks& h = LoopHooks();
    // Ids start at 1, so 0 never names a hook.
    Hook k{++h.nextId, phase, order, std::move(fn)};
    if (h.running)
        h.added.push_back(std::move(k));
    else
        Insert(h, std::move(k));
    return h.nextId;
}

void PlayerLoop::RemoveHook(int id) {
    Hooks& h = LoopHooks();
    for (auto* v : {&h.list, &h.added})
        for (auto& k : *v)
            if (k.id == id) k.removed = true;
    // RunHooks does not iterate this list, so a hook still waiting in it can go at once, even
    // during a run.
    std::erase_if(h.added, [](const Hook& k) { return k.removed; });
    h.removed = true;
    if (h.running == 0) Settle(h);
}

Event<>& PlayerLoop::onReset() {
    static auto* e = new Event<>();
    return *e;
}

void PlayerLoop::Step(float frameSeconds) {
    World& w = World::Get();
    Time::State& t = Time::s;
    // A negative frame length counts as zero, so unscaledTime never runs backwards.
    if (frameSeconds < 0) frameSeconds = 0;
    t.unscaledDeltaTime = frameSeconds;
    t.deltaTime = frameSeconds * t.timeScale;
    t.unscaledTime += frameSeconds;
    t.time += t.deltaTime;

    // 1. input
    RunHooks(LoopPhase::Input);
    // 2. Start
    w.RunStarts();
    // 3. fixed steps
    t.savedDelta = t.deltaTime;
    // Catches up with game time in whole steps and carries the rest over. With a step of 0.02,
    // fixedTime 0 and time 0.05 it runs at 0.02 and 0.04 and leaves 0.01 for later frames; a short
    // frame may run none. The 1e-9 admits a step that is late only by rounding. fixedDeltaTime
    // must be above zero for the loop to end.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        t.fixedTime += t.fixedDeltaTime;
        t.inFixed = true;
        t.deltaTime = t.fixedDeltaTime;
        w.RunBehaviours(World::Call::FixedUpdate);
        RunHooks(LoopPhase::FixedStep);
        t.inFixed = false;
        t.deltaTime = t.savedDelta;
    }
    // 4. Update, routines, tweens
    w.RunBehaviours(World::Call::Update);
    // Placed before LateUpdate, so that pass sees what the routines changed in this frame.
    routines::Tick();
    RunHooks(LoopPhase::AfterUpdate);
    // 5. LateUpdate
    w.RunBehaviours(World::Call::LateUpdate);
    RunHooks(LoopPhase::LateUpdate);
    // 6. render
    RunHooks(LoopPhase::Render);
    // 7. end of frame
    SceneManager::ProcessPendingLoad();
    w.ProcessDestroys();
    RunHooks(LoopPhase::EndOfFrame);
    // Raised last, so the number stays the same through the whole frame.
    ++t.frameCount;
}

int PlayerLoop::RunFixed(int frames, float frameSeconds) {
    int n = 0;
    // Quit is tested between frames: the frame that requests it is finished and counted.
    while (n < frames && !Application::isQuitRequested()) {
        Step(frameSeconds);
        ++n;
    }
    return n;
}

void PlayerLoop::NotifyQuit() {
    World::Get().RunBehaviours(World::Call::Quit);
}

void PlayerLoop::ResetWorld() {
    routines::Clear();
    World::Get().DestroyAll();
    // Destroying objects can start routines again; this second pass ends those.
    routines::Clear();
    onReset().Invoke();
    // Comes after onReset, so its listeners still read the old clock. Replacing the whole state
    // also undoes a changed timeScale.
    Time::s = Time::State{};
    Application::ResetQuit();
}

int PlayerLoop::updatingBehaviourCount() {
    const World& w = World::Get();
    return int(w.behaviours.size() - w.behaviourHoles);
}

}  // namespace engine
