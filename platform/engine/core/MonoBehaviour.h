// Behaviours with per-frame calls and routines: the base of every scripted component.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class MonoBehaviour : public Behaviour {
public:
    MonoBehaviour() = default;
    MonoBehaviour(const MonoBehaviour& o);
    ~MonoBehaviour() override;

    // Starts a routine owned by this behaviour; it runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine r, std::string name = {});
    void StopCoroutine(RoutineHandle h);
    void StopAllCoroutines();

    bool hasStarted() const { return m_started; }

protected:
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnApplicationQuit() {}

private:
    friend struct World;
    friend class PlayerLoop;
    void OnActiveEnabled(bool on, bool objectDeactivated) override;
    bool m_started = false;
    int m_loopIndex = -1;  // index in the frame loop's behaviour list while enabled
};

}  // namespace engine
