// Behaviours with per-frame calls and routines: the base of every scripted component.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class MonoBehaviour : public Behaviour {
public:
    MonoBehaviour() = default;
    MonoBehaviour(const MonoBehaviour& o);
    ~MonoBehaviour() override;

    template <class M>
    static void Describe(M& m) {
        m.Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines);
    }

    // Starts a routine owned by this behaviour; it runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine r, std::string name = {});
    void StopCoroutine(RoutineHandle h);
    void StopAllCoroutines();

    bool hasStarted() const { return m_started; }

protected:
    // The per-frame calls. A behaviour that does not override one of them is left out of
    // that pass once the default has run (overrides do not call these defaults).
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnApplicationQuit() {}

private:
    friend struct World;
    friend class PlayerLoop;
    void OnActiveEnabled(bool on, bool objectDeactivated) override;
    int32_t m_loopIndex : 28 = -1;  // index in the frame loop's behaviour list while enabled
    uint32_t m_lacks : 3 = 0;       // the per-frame calls this behaviour does not override (World::Lacks)
    bool m_started : 1 = false;
    void Lacks(uint8_t call);
};

}  // namespace engine
