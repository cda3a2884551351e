// The frame loop. One frame, on the main thread:
//   1. Input hooks           5. LateUpdate, then LateUpdate hooks
//   2. Start                 6. Render hooks (cameras, effects, immediate GUI)
//   3. fixed steps: FixedUpdate, then FixedStep hooks (physics)
//   4. Update; routines; AfterUpdate hooks (tweens)
//   7. end of frame: pending scene load, destroyed objects removed, EndOfFrame hooks, frame + 1
// Each call into game code is guarded: an exception is logged and the frame goes on.
#pragma once

#include <functional>

#include "engine/core/Event.h"

namespace engine {

enum class LoopPhase { Input, FixedStep, AfterUpdate, LateUpdate, Render, EndOfFrame };

class PlayerLoop {
public:
    // Hooks of a phase run in ascending order; returns an id for RemoveHook.
    static int AddHook(LoopPhase phase, int order, std::function<void()> fn);
    static void RemoveHook(int id);

    // Advances one frame by `frameSeconds` of unscaled time.
    static void Step(float frameSeconds);
    // Headless: runs `frames` frames of fixed length (or until Application::Quit). Returns frames run.
    static int RunFixed(int frames, float frameSeconds = 1.0f / 60.0f);
    // Calls OnApplicationQuit on every enabled behaviour.
    static void NotifyQuit();
    // Destroys every object and routine, resets the clock and raises onReset so that
    // systems drop their state (tests, shutdown). Hooks stay registered.
    static void ResetWorld();
    static Event<>& onReset();

    static int updatingBehaviourCount();
};

}  // namespace engine
