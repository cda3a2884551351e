// engine/particles for the scripts: ParticleSystem with its modules as value copies
// (`local m = ps.main; m.duration = 2; ps.main = m`), bursts, curves and gradients.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "bindings/Bindings.h"
#include "engine/particles/ParticleSystem.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

// Binds the particle enums, the curve, gradient and burst values, the modules, and last the
// ParticleSystem component that holds the modules. The module getters return by value, so changing
// a field of ps.main directly alters only a temporary copy. A change reaches the system when the
// whole module is assigned back, which replaces all of its fields at once.
void RegisterEngineParticles(lua_State* L) {
    lua::Enum(L, "Engine", "ParticleSystemStopBehavior", kParticleSystemStopBehaviorNames);
    lua::Enum(L, "Engine", "ParticleSystemSimulationSpace", kParticleSystemSimulationSpaceNames);
    lua::Enum(L, "Engine", "ParticleSystemShapeType", kParticleSystemShapeTypeNames);
    lua::Class<MinMaxCurve>(L, "Engine", "MinMaxCurve").Describe();
    lua::Class<MinMaxGradient>(L, "Engine", "MinMaxGradient").Describe();
    lua::Class<ParticleSystemBurst>(L, "Engine", "ParticleSystemBurst").Describe();
    lua::Class<ParticleMainModule>(L, "Engine", "ParticleMainModule")
        .Describe()
        .Property(
            "maxParticles", [](ParticleMainModule& m) { return m.maxParticles; },
            [](ParticleMainModule& m, int v) {
                // Out-of-range values are pulled to the nearest bound instead of raising an error:
                // -5 becomes 0, and anything above kMaxParticlesLimit becomes that limit. The
                // clamp acts when a script sets the field on its copy; assigning the module to
                // ps.main stores it without a second check.
                m.maxParticles = std::clamp(v, 0, ParticleSystem::kMaxParticlesLimit);
            });
    lua::Class<ParticleEmissionModule>(L, "Engine", "ParticleEmissionModule").Describe();
    lua::Class<ParticleShapeModule>(L, "Engine", "ParticleShapeModule").Describe();
    // Registered as a plain value type with no base class, unlike ParticleSystem below, which is a
    // Behaviour.
    lua::Class<Particle>(L, "Engine", "Particle").Describe();
    // The modules and the seed: templates give them in the ".particles" format, scripts as
    // value copies (`local m = ps.main; m.duration = 2; ps.main = m`).
    lua::Class<ParticleSystem, Behaviour>(L, "Engine", "ParticleSystem")
        .Property(
            "main", [](ParticleSystem& p) { return p.main; },
            [](ParticleSystem& p, ParticleMainModule v) { p.main = v; })
        .Property(
            "emission", [](ParticleSystem& p) { return p.emission; },
            [](ParticleSystem& p, ParticleEmissionModule v) { p.emission = v; })
        .Property(
            "shape", [](ParticleSystem& p) { return p.shape; },
            [](ParticleSystem& p, ParticleShapeModule v) { p.shape = v; })
        .Property(
            "randomSeed", [](ParticleSystem& p) { return p.randomSeed; },
            [](ParticleSystem& p, uint32_t v) { p.randomSeed = v; })
        .Property(
            "useAutoRandomSeed", [](ParticleSystem& p) { return p.useAutoRandomSeed; },
            [](ParticleSystem& p, bool v) { p.useAutoRandomSeed = v; })
        .Describe();
}

}  // namespace client::bindings
