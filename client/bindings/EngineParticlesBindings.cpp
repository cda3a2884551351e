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

// Publishes the particle types to Lua: first the enums, then the value types (curves, gradients,
// bursts, modules and particles), and last the ParticleSystem component that ties them together. A
// script reads a module from the component, edits its own value and assigns it back, and only that
// assignment replaces the component's module. Where the C++ side needs a limit, a default or a
// different shape of call, a small lambda stands between the script and the engine; the remaining
// members are bound directly. The function keeps no state of its own, and everything it registers
// goes into the given Lua state.
void RegisterEngineParticles(lua_State* L) {
    lua::Enum(L, "Engine", "ParticleSystemStopBehavior", kParticleSystemStopBehaviorNames);
    lua::Enum(L, "Engine", "ParticleSystemSimulationSpace", kParticleSystemSimulationSpaceNames);
    lua::Enum(L, "Engine", "ParticleSystemShapeType", kParticleSystemShapeTypeNames);
    // The number of arguments picks the C++ constructor: one number builds MinMaxCurve(a), two
    // build MinMaxCurve(a, b). Writing "constant" replaces the whole object, so after
    // MinMaxCurve(1, 3) an assignment of 2 leaves exactly what MinMaxCurve(2) builds, and the
    // earlier 1 and 3 are lost. Writing constantMin or constantMax changes that one end only.
    lua::Class<MinMaxCurve>(L, "Engine", "MinMaxCurve")
        .Constructor([](float a, std::optional<float> b) { return b ? MinMaxCurve(a, *b) : MinMaxCurve(a); })
        .Property("constant", &MinMaxCurve::constant, [](MinMaxCurve& c, float v) { c = MinMaxCurve(v); })
        .Field("constantMin", &MinMaxCurve::min)
        .Field("constantMax", &MinMaxCurve::max);
    // Follows the pattern of MinMaxCurve with colours. Reading "color" returns the max end, so
    // after a write to colorMax alone "color" already shows the new value, while colorMin keeps
    // its old one. Writing "color" rebuilds the gradient from that single colour and drops both
    // earlier ends.
    lua::Class<MinMaxGradient>(L, "Engine", "MinMaxGradient")
        .Constructor(
            [](Color a, std::optional<Color> b) { return b ? MinMaxGradient(a, *b) : MinMaxGradient(a); })
        .Property(
            "color", [](MinMaxGradient& g) { return g.max; },
            [](MinMaxGradient& g, Color c) { g = MinMaxGradient(c); })
        .Field("colorMin", &MinMaxGradient::min)
        .Field("colorMax", &MinMaxGradient::max);
    // Time and count must be given; cycles and interval may be left out. Probability is not a
    // constructor argument, so a script that wants a particular value sets the field after
    // building the burst.
    lua::Class<ParticleSystemBurst>(L, "Engine", "ParticleSystemBurst")
        .Constructor([](float time, int count, std::optional<int> cycles, std::optional<float> interval) {
            // Starts from a default-built burst, so a member not assigned below keeps what the
            // type itself gives it. With time 0.5 and count 10 alone, the result has cycleCount 1
            // and repeatInterval 0.01.
            ParticleSystemBurst b;
            b.time = time;
            b.count = count;
            b.cycleCount = cycles.value_or(1);
            b.repeatInterval = interval.value_or(0.01f);
            return b;
        })
        .Field("time", &ParticleSystemBurst::time)
        .Field("count", &ParticleSystemBurst::count)
        .Field("cycleCount", &ParticleSystemBurst::cycleCount)
        .Field("repeatInterval", &ParticleSystemBurst::repeatInterval)
        .Field("probability", &ParticleSystemBurst::probability);
    // Every member is a direct field except maxParticles, which is a property because its writes
    // must pass through a limit.
    lua::Class<ParticleMainModule>(L, "Engine", "ParticleMainModule")
        .Field("duration", &ParticleMainModule::duration)
        .Field("loop", &ParticleMainModule::loop)
        .Field("startDelay", &ParticleMainModule::startDelay)
        .Field("startLifetime", &ParticleMainModule::startLifetime)
        .Field("startSpeed", &ParticleMainModule::startSpeed)
        .Field("startSize", &ParticleMainModule::startSize)
        .Field("startRotation", &ParticleMainModule::startRotation)
        .Field("startColor", &ParticleMainModule::startColor)
        .Field("gravityModifier", &ParticleMainModule::gravityModifier)
        .Field("simulationSpace", &ParticleMainModule::simulationSpace)
        .Field("simulationSpeed", &ParticleMainModule::simulationSpeed)
        .Property(
            "maxParticles", [](ParticleMainModule& m) { return m.maxParticles; },
            [](ParticleMainModule& m, int v) {
                // Out-of-range values are pulled to the nearest bound without an error: -5 becomes
                // 0, and anything above kMaxParticlesLimit becomes the limit. A script that needs
                // to know the value in effect should read the property back. The limit is also
                // published as a constant on ParticleSystem.
                m.maxParticles = std::clamp(v, 0, ParticleSystem::kMaxParticlesLimit);
            })
        .Field("playOnAwake", &ParticleMainModule::playOnAwake);
    // The burst list is one field of this module, so a changed list reaches a system by the same
    // assignment of the whole module to "emission" as the rate does.
    lua::Class<ParticleEmissionModule>(L, "Engine", "ParticleEmissionModule")
        .Field("enabled", &ParticleEmissionModule::enabled)
        .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
        .Field("bursts", &ParticleEmissionModule::bursts);
    // These fields are bound directly, so unlike maxParticles no limit is applied to them at this
    // level.
    lua::Class<ParticleShapeModule>(L, "Engine", "ParticleShapeModule")
        .Field("enabled", &ParticleShapeModule::enabled)
        .Field("shapeType", &ParticleShapeModule::shapeType)
        .Field("angle", &ParticleShapeModule::angle)
        .Field("radius", &ParticleShapeModule::radius)
        .Field("arc", &ParticleShapeModule::arc)
        .Field("position", &ParticleShapeModule::position)
        .Field("rotation", &ParticleShapeModule::rotation)
        .Field("scale", &ParticleShapeModule::scale)
        .Field("randomDirectionAmount", &ParticleShapeModule::randomDirectionAmount);
    // Scripts can inspect a particle but not write its members through this binding. The values
    // come from GetParticles, which returns the result of particles().
    lua::Class<Particle>(L, "Engine", "Particle")
        .ReadOnlyField("position", &Particle::position)
        .ReadOnlyField("velocity", &Particle::velocity)
        .ReadOnlyField("remainingLifetime", &Particle::remainingLifetime)
        .ReadOnlyField("startLifetime", &Particle::startLifetime)
        .ReadOnlyField("size", &Particle::size)
        .ReadOnlyField("rotation", &Particle::rotation)
        .ReadOnlyField("color", &Particle::color);
    // The modules are value copies: `local m = ps.main; m.duration = 2; ps.main = m`.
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
        .Describe()
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Method("Play", [](ParticleSystem& p, std::optional<bool> c) { p.Play(c.value_or(true)); })
        .Method("Stop",
                [](ParticleSystem& p, std::optional<bool> c, std::optional<ParticleSystemStopBehavior> b) {
                    // Both arguments may be left out: the flag then counts as true and the
                    // behavior as StopEmitting. Play, Pause and Clear use the same true default
                    // for their flag, so a change to one default should be weighed against the
                    // other three calls.
                    p.Stop(c.value_or(true), b.value_or(ParticleSystemStopBehavior::StopEmitting));
                })
        .Method("Pause", [](ParticleSystem& p, std::optional<bool> c) { p.Pause(c.value_or(true)); })
        .Method("Clear", [](ParticleSystem& p, std::optional<bool> c) { p.Clear(c.value_or(true)); })
        .Method("Emit", &ParticleSystem::Emit)
        .Method("Simulate", &ParticleSystem::Simulate)
        .Method("GetParticles", [](ParticleSystem& p) { return p.particles(); })
        .Method("GetParticleWorldPosition", &ParticleSystem::GetParticleWorldPosition)
        .Constant("kMaxParticlesLimit", ParticleSystem::kMaxParticlesLimit);
}

}  // namespace client::bindings
