// Particle systems, simulated on the CPU: a main module (duration, looping, start delay,
// lifetime, speed, size, rotation, colour, gravity, simulation space, max particles, play on
// awake), emission over time and in bursts, emitter shapes, colour, size and rotation over
// lifetime. A fixed `randomSeed` (with `useAutoRandomSeed` off) makes every run place the
// same particles. Sub-emitters do not exist. `maxParticles` is capped at kMaxParticlesLimit.
//
// For drawing, `particles()` gives each live particle's position (in the system's local
// space or in world space, see `main.simulationSpace`), size, rotation and colour, and
// `material` the material to draw them with (billboards, or stretched along the velocity);
// the frame renderer draws them (engine/draw/ParticleQuads.h, docs/render.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

// A constant, or a random value between two constants (drawn per particle).
struct MinMaxCurve {
    float min = 0, max = 0;
    MinMaxCurve() = default;
    MinMaxCurve(float v) : min(v), max(v) {}
    MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
    float constant() const { return max; }

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](float a, std::optional<float> b) { return b ? MinMaxCurve(a, *b) : MinMaxCurve(a); })
            .Property("constant", &MinMaxCurve::constant, [](MinMaxCurve& c, float v) { c = MinMaxCurve(v); })
            .Field("constantMin", &MinMaxCurve::min)
            .Field("constantMax", &MinMaxCurve::max);
    }
};

// A colour, or a random colour between two (drawn per particle).
struct MinMaxGradient {
    Color min = Color::white(), max = Color::white();
    MinMaxGradient() = default;
    MinMaxGradient(Color c) : min(c), max(c) {}
    MinMaxGradient(Color a, Color b) : min(a), max(b) {}

    template <class M>
    static void Describe(M& m) {
        m.Constructor(
             [](Color a, std::optional<Color> b) { return b ? MinMaxGradient(a, *b) : MinMaxGradient(a); })
            .Property(
                "color", [](MinMaxGradient& g) { return g.max; },
                [](MinMaxGradient& g, Color c) { g = MinMaxGradient(c); })
            .Field("colorMin", &MinMaxGradient::min)
            .Field("colorMax", &MinMaxGradient::max);
    }
};

// Colour keys over [0, 1], linearly interpolated.
struct Gradient {
    std::vector<std::pair<float, Color>> keys;  // (time, colour), ascending
    Color Evaluate(float t) const;
};

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Cone = 4, Box = 5, Circle = 10, Edge = 12 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
// The names of the enumerations in the ".particles" format and in Lua.
inline constexpr std::pair<const char*, ParticleSystemSimulationSpace> kParticleSystemSimulationSpaceNames[] =
    {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}};
inline constexpr std::pair<const char*, ParticleSystemShapeType> kParticleSystemShapeTypeNames[] = {
    {"Sphere", ParticleSystemShapeType::Sphere},
    {"Cone", ParticleSystemShapeType::Cone},
    {"Box", ParticleSystemShapeType::Box},
    {"Circle", ParticleSystemShapeType::Circle},
    {"Edge", ParticleSystemShapeType::Edge}};
inline constexpr std::pair<const char*, ParticleSystemStopBehavior> kParticleSystemStopBehaviorNames[] = {
    {"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
    {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}};
enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1 };

struct ParticleSystemBurst {
    float time = 0;
    int count = 30;
    int cycleCount = 1;  // 0: every loop, forever
    float repeatInterval = 0.01f;
    float probability = 1;

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](float time, int count, std::optional<int> cycles, std::optional<float> interval) {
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
    }
};

struct ParticleMainModule {
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    MinMaxCurve startLifetime{5};
    MinMaxCurve startSpeed{5};
    MinMaxCurve startSize{1};
    MinMaxCurve startRotation{0};  // degrees
    MinMaxGradient startColor;
    float gravityModifier = 0;  // times (0, -9.81, 0) in world space
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1;
    int maxParticles = 1000;
    bool playOnAwake = true;

    // maxParticles is bound beside (capped by the particle system's limit).
    template <class M>
    static void Describe(M& m) {
        m.Field("duration", &ParticleMainModule::duration)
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
            .Field("playOnAwake", &ParticleMainModule::playOnAwake);
    }
};

struct ParticleEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime{10};  // particles per second
    std::vector<ParticleSystemBurst> bursts;

    template <class M>
    static void Describe(M& m) {
        m.Field("enabled", &ParticleEmissionModule::enabled)
            .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
            .Field("bursts", &ParticleEmissionModule::bursts);
    }
};

// Emitters: Cone (base disc of `radius` in the XY plane, spreading by `angle` around +Z),
// Sphere (inside `radius`, outwards), Box (inside `scale`, along +Z), Circle (disc of
// `radius` over `arc` degrees in the XY plane, outwards), Edge (a line from -radius to
// +radius on X, along +Y). `position`, `rotation` (Euler degrees) and `scale` place it.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;
    float radius = 1;
    float arc = 360;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};
    Vector3 scale{1, 1, 1};
    float randomDirectionAmount = 0;

    template <class M>
    static void Describe(M& m) {
        m.Field("enabled", &ParticleShapeModule::enabled)
            .Field("shapeType", &ParticleShapeModule::shapeType)
            .Field("angle", &ParticleShapeModule::angle)
            .Field("radius", &ParticleShapeModule::radius)
            .Field("arc", &ParticleShapeModule::arc)
            .Field("position", &ParticleShapeModule::position)
            .Field("rotation", &ParticleShapeModule::rotation)
            .Field("scale", &ParticleShapeModule::scale)
            .Field("randomDirectionAmount", &ParticleShapeModule::randomDirectionAmount);
    }
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;  // multiplies the start colour
};
struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size;  // multiplies the start size, over the normalized age
};
struct ParticleRotationOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve angularVelocity{0};  // degrees per second
};

struct ParticleSystemSettings {
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleRotationOverLifetimeModule rotationOverLifetime;
    uint32_t randomSeed = 0;
    bool useAutoRandomSeed = true;
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    float lengthScale = 2;  // stretched billboards: length per unit of speed

    // Reads settings from JSON (docs/content.md) over the current values. A value that is
    // not a number, negative where it must not be, or NaN, is reported through
    // `error(field, message)` and keeps its default; `maxParticles` above the limit is
    // reported and capped.
    using ErrorFn = std::function<void(const std::string& field, const std::string& message)>;
    void ReadJson(const nlohmann::ordered_json& j, const ErrorFn& error);
};

// A particle system's settings as a content asset (".particles").
class ParticleSystemAsset final : public Object {
public:
    explicit ParticleSystemAsset(std::string name = {}) : Object(std::move(name)) {}
    ParticleSystemSettings settings;
    Ref<Material> material;
};

struct Particle {
    Vector3 position{0};  // local or world, by the simulation space
    Vector3 velocity{0};
    float remainingLifetime = 0;
    float startLifetime = 1;
    float startSize = 1;
    float size = 1;
    float rotation = 0;  // degrees about the view axis
    float angularVelocity = 0;
    Color startColor = Color::white();
    Color color = Color::white();

    template <class M>
    static void Describe(M& m) {
        m.ReadOnlyField("position", &Particle::position)
            .ReadOnlyField("velocity", &Particle::velocity)
            .ReadOnlyField("remainingLifetime", &Particle::remainingLifetime)
            .ReadOnlyField("startLifetime", &Particle::startLifetime)
            .ReadOnlyField("size", &Particle::size)
            .ReadOnlyField("rotation", &Particle::rotation)
            .ReadOnlyField("color", &Particle::color);
    }
};

class ParticleSystem final : public Behaviour, public ParticleSystemSettings {
public:
    static constexpr int kMaxParticlesLimit = 100000;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o);
    ~ParticleSystem() override;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h). The
    // modules and the seed have a form of their own on each side: templates give them in the
    // ".particles" format (a module's keys override, a seed turns the automatic seed off),
    // Lua reads and writes module values.
    template <class M>
    static void Describe(M& m) {
        m.Field("material", &ParticleSystem::material)
            .Property("isPlaying", &ParticleSystem::isPlaying)
            .Property("isEmitting", &ParticleSystem::isEmitting)
            .Property("isPaused", &ParticleSystem::isPaused)
            .Property("isStopped", &ParticleSystem::isStopped)
            .Property("particleCount", &ParticleSystem::particleCount)
            .Property("time", &ParticleSystem::time)
            .Method("Play", [](ParticleSystem& p, std::optional<bool> c) { p.Play(c.value_or(true)); })
            .Method(
                "Stop",
                [](ParticleSystem& p, std::optional<bool> c, std::optional<ParticleSystemStopBehavior> b) {
                    p.Stop(c.value_or(true), b.value_or(ParticleSystemStopBehavior::StopEmitting));
                })
            .Method("Pause", [](ParticleSystem& p, std::optional<bool> c) { p.Pause(c.value_or(true)); })
            .Method("Clear", [](ParticleSystem& p, std::optional<bool> c) { p.Clear(c.value_or(true)); })
            .Method("Emit", &ParticleSystem::Emit)
            .Method("Simulate", &ParticleSystem::Simulate)
            .Method("GetParticles", [](ParticleSystem& p) { return p.particles(); })
            .Method("GetParticleWorldPosition", &ParticleSystem::GetParticleWorldPosition)
            .Constant("kMaxParticlesLimit", kMaxParticlesLimit);
    }

    // Copies the settings and material of an asset (the template field "settings").
    void SetSettings(const ParticleSystemAsset* asset);
    Ref<Material> material;

    // With `withChildren`, the particle systems below act too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior b = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (bounded by maxParticles).
    void Emit(int count);
    // Advances the simulation by `seconds` of game time; the frame loop calls it.
    void Simulate(float seconds);

    // Playing: started and not stopped (Stop ends it at once; particles already emitted
    // live on and move until they expire). Emitting: playing, past the start delay and,
    // without looping, before the end of the duration.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const;
    bool isPaused() const { return m_paused; }
    bool isStopped() const { return !m_playing && !m_paused && m_particles.empty(); }
    int particleCount() const { return int(m_particles.size()); }
    float time() const { return m_time; }
    const std::vector<Particle>& particles() const { return m_particles; }
    // A particle's world position, whichever the simulation space.
    Vector3 GetParticleWorldPosition(int index) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F f);
    void EmitOne(const Matrix4x4& toWorld, const Quaternion& worldRot);
    void EmitMany(int n);
    void EmitSpan(float t0, float t1, float span, bool includeStart);
    void Restart();
    float Random01();
    float Range(const MinMaxCurve& c) {
        return c.min == c.max ? c.max : c.min + (c.max - c.min) * Random01();
    }
    int MaxParticles() const;

    std::vector<Particle> m_particles;
    // Colour and size over the normalized age, sampled once per step (kLut + 1 entries).
    static constexpr int kLut = 64;
    std::vector<Color> m_colorLut;
    std::vector<float> m_sizeLut;
    uint32_t m_rng = 1;
    float m_time = 0;  // seconds since the emission started (after the delay)
    float m_delayLeft = 0;
    float m_emitAcc = 0;
    bool m_playing = false, m_paused = false, m_emitting = false, m_loopStart = true;
    bool m_awoken = false, m_registered = false;
};

}  // namespace engine
