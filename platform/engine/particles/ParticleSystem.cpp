/*
 * Runs the particle simulation on the CPU and reads its settings from JSON. The first enable adds
 * a system to a global list, which a LateUpdate hook walks to call Simulate on each one. Simulate
 * first ages and moves the live particles, then runs down the start delay and walks the loop
 * clock, passing each stretch of time to EmitSpan. EmitSpan turns rate and bursts into counts,
 * EmitMany trims those to the free room and EmitOne places each particle. Random draws share one
 * generator per system, which Restart seeds, so their order decides the result. The JSON half only
 * fills settings and never touches running state.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {

// While `updating` is set, a destroyed system leaves a null in `list` instead of shifting the
// entries under the running loop. `dirty` asks for the nulls to be removed afterwards.
struct Systems {
    std::vector<ParticleSystem*> list;
    bool updating = false, dirty = false;
};

// The list is created with the hook on first use and is never deleted, so a system destroyed
// during program exit can still take itself out of it.
Systems& LiveSystems() {
    static Systems* s = [] {
        auto* systems = new Systems();
        PlayerLoop::AddHook(LoopPhase::LateUpdate, 100, [systems] {
            Systems& x = *systems;
            x.updating = true;
            const float dt = Time::deltaTime();
            // Walks by index and rereads the size on each turn, because Simulate may run while
            // systems are added and the vector may reallocate. One added during the pass is
            // simulated in the same pass.
            for (size_t i = 0; i < x.list.size(); ++i)
                if (ParticleSystem* p = x.list[i]) p->Simulate(dt);
            x.updating = false;
            if (x.dirty) {
                std::erase(x.list, nullptr);
                x.dirty = false;
            }
        });
        return systems;
    }();
    return *s;
}

// Shared by all systems with an automatic seed. Each Restart of such a system steps it, so systems
// started one after another get different seeds.
uint32_t g_autoSeed = 0x9E3779B9u;

constexpr float kGravity = -9.81f;

}  // namespace

// Needs keys in ascending time. Times outside the keys take the first or last colour, and no keys
// gives white. With keys at 0.2 and 0.6, t = 0.3 blends a quarter of the way. Of two keys at the
// same time, the earlier one counts at that time and the later one just after it, which makes a
// hard step.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b.first - a.first;
            return Color::Lerp(a.second, b.second, span > 0 ? (t - a.first) / span : 1.0f);
        }
    return keys.back().second;
}

// Copies settings and material but no running state. The copy starts unregistered and not yet
// awoken, so it joins the list and obeys playOnAwake at its own first OnEnable.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Behaviour(o), ParticleSystemSettings(o), material(o.material) {}

ParticleSystem::~ParticleSystem() {
    RenderRegistry::Changed();
    if (m_registered) {
        auto& l = LiveSystems().list;
        auto it = std::find(l.begin(), l.end(), this);
        if (it != l.end()) {
            // Erasing here during the update would move later systems down one place, and the loop
            // would skip one of them.
            if (LiveSystems().updating) {
                *it = nullptr;
                LiveSystems().dirty = true;
            } else {
                l.erase(it);
            }
        }
    }
}

// Registration and playOnAwake each happen once in the object's life, so disabling and enabling
// again does not restart the effect. Play(false) starts this system alone.
void ParticleSystem::OnEnable() {
    RenderRegistry::Changed();
    if (!m_registered) {
        LiveSystems().list.push_back(this);
        m_registered = true;
    }
    if (!m_awoken) {
        m_awoken = true;
        if (main.playOnAwake) Play(false);
    }
}

void ParticleSystem::OnDisable() {
    RenderRegistry::Changed();
    // Disabled systems are skipped by Simulate; they stay registered until destroyed.
}

// Replaces only the settings part of the object, so live particles, the clock and the random state
// carry on. An asset without a material leaves the present one in place, and a null asset changes
// nothing.
void ParticleSystem::SetSettings(const ParticleSystemAsset* asset) {
    if (!asset) return;
    static_cast<ParticleSystemSettings&>(*this) = asset->settings;
    if (asset->material) material = asset->material;
}

// A negative setting counts as 0. The clamp is made on each use because `main.maxParticles` is a
// plain field that can be set to any value.
int ParticleSystem::MaxParticles() const {
    return std::clamp(main.maxParticles, 0, kMaxParticlesLimit);
}

// The state must not be 0, since the shifts and xors would then give 0 for ever; Restart sees to
// that.
float ParticleSystem::Random01() {
    // xorshift32
    uint32_t x = m_rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_rng = x;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result is in
    // [0, 1) and never reaches 1.
    return float(x >> 8) * (1.0f / 16777216.0f);
}

// Calls `f` on this system first, then on those found below it. The search can return this system
// too, so it is skipped there to avoid a second call.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F f) {
    f(*this);
    if (!withChildren || !gameObject()) return;
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (p != this) f(*p);
}

// Seeds the generator and rewinds the clock, but leaves live particles alone, so ones from an
// earlier run fade out beside the new ones.
void ParticleSystem::Restart() {
    uint32_t seed = useAutoRandomSeed ? (g_autoSeed = g_autoSeed * 1664525u + 1013904223u) : randomSeed;
    // A seed of 0 would lock the xorshift generator at 0, so a fixed non-zero value takes its
    // place.
    m_rng = seed ? seed : 0x6D2B79F5u;
    m_time = 0;
    m_emitAcc = 0;
    m_delayLeft = std::max(main.startDelay, 0.0f);
    m_loopStart = true;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A paused system goes on from where it was, with no Restart: clock, delay and random
        // sequence are kept.
        if (p.m_paused) {
            p.m_paused = false;
            p.m_playing = true;
            return;
        }
        if (p.m_playing) return;
        p.Restart();
        p.m_playing = true;
        p.m_emitting = true;
    });
}

// Also lifts a pause, so particles left alive under StopEmitting move again until they expire. The
// next Play starts from the beginning through Restart.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior b) {
    ForSelfAndChildren(withChildren, [b](ParticleSystem& p) {
        p.m_playing = false;
        p.m_paused = false;
        p.m_emitting = false;
        if (b == ParticleSystemStopBehavior::StopEmittingAndClear) p.m_particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // An idle, empty system is not marked as paused. If it were, the next Play would take the
        // resume branch and skip Restart.
        if (p.m_playing || !p.m_particles.empty()) p.m_paused = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.m_particles.clear(); });
}

bool ParticleSystem::isEmitting() const {
    return m_playing && !m_paused && m_emitting && m_delayLeft <= 0 && emission.enabled;
}

// An index out of range gives the zero vector, which looks the same as a particle at the origin.
// World space particles are already stored in world coordinates and must not be transformed again.
Vector3 ParticleSystem::GetParticleWorldPosition(int i) const {
    if (i < 0 || size_t(i) >= m_particles.size()) return Vector3(0);
    const Vector3& p = m_particles[size_t(i)].position;
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p;
    return transform()->TransformPoint(p);
}

// Builds the position and direction in the shape's own space, applies the shape's placement, and
// converts to world space only if the system simulates there. The caller has already checked that
// there is room.
void ParticleSystem::EmitOne(const Matrix4x4& toWorld, const Quaternion& worldRot) {
    Vector3 pos(0), dir(0, 0, 1);
    const ParticleShapeModule& s = shape;
    if (s.enabled) {
        const float r = std::max(s.radius, 0.0f);
        const float twoPi = 6.28318530718f;
        switch (s.shapeType) {
            case ParticleSystemShapeType::Sphere: {
                Vector3 v;
                float len2;
                // Draws points in the cube until one falls inside the unit sphere, which spreads
                // them evenly through the volume. Points almost at the centre are refused because
                // the direction divides by their length.
                do {
                    v = Vector3(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1);
                    len2 = glm::dot(v, v);
                } while (len2 > 1 || len2 < 1e-8f);
                pos = v * r;
                dir = v / std::sqrt(len2);
                break;
            }
            case ParticleSystemShapeType::Cone: {
                // The square root spreads points evenly over the disc: a draw of 0.25 gives f =
                // 0.5, so a quarter of the particles land within half the radius, which holds a
                // quarter of the area.
                float phi = Random01() * twoPi, f = std::sqrt(Random01());
                // The tilt grows with the distance from the axis. With an angle of 25, a particle
                // at the centre goes straight along +Z, one at half the radius leans 12.5 degrees
                // and one at the rim 25.
                float tilt = f * std::clamp(s.angle, 0.0f, 90.0f) * math::Deg2Rad;
                pos = Vector3(std::cos(phi), std::sin(phi), 0) * (f * r);
                dir = Vector3(std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt));
                break;
            }
            case ParticleSystemShapeType::Box:
                // A unit cube around the origin; `scale` below gives it its size. The direction
                // stays +Z.
                pos = Vector3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
                break;
            case ParticleSystemShapeType::Circle: {
                float phi = Random01() * std::clamp(s.arc, 0.0f, 360.0f) * math::Deg2Rad,
                      f = std::sqrt(Random01());
                dir = Vector3(std::cos(phi), std::sin(phi), 0);
                pos = dir * (f * r);
                break;
            }
            case ParticleSystemShapeType::Edge:
                pos = Vector3((Random01() * 2 - 1) * r, 0, 0);
                dir = Vector3(0, 1, 0);
                break;
        }
        // Blends towards a random direction and normalizes, so that the speed stays that of
        // startSpeed. A draw too close to zero has no usable direction and leaves `dir` as it was.
        if (s.randomDirectionAmount > 0) {
            Vector3 rnd(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1);
            if (glm::dot(rnd, rnd) > 1e-8f)
                dir = glm::normalize(
                    glm::mix(dir, glm::normalize(rnd), std::min(s.randomDirectionAmount, 1.0f)));
        }
        const Quaternion q = math::Euler(s.rotation);
        // Scale comes first, then rotation, then the offset, so the scale acts along the shape's
        // own axes. The direction is only rotated, so the scale does not change speeds.
        pos = s.position + q * (pos * s.scale);
        dir = q * dir;
    }
    Particle p;
    // The floor keeps the age computation in Simulate from dividing by 0.
    p.startLifetime = std::max(Range(main.startLifetime), 1e-4f);
    p.remainingLifetime = p.startLifetime;
    p.velocity = dir * Range(main.startSpeed);
    p.startSize = p.size = std::max(Range(main.startSize), 0.0f);
    p.rotation = Range(main.startRotation);
    // Drawn once at birth. Particles born while the module is off hold 0 and do not start to spin
    // if it is turned on later.
    p.angularVelocity = rotationOverLifetime.enabled ? Range(rotationOverLifetime.angularVelocity) : 0.0f;
    const MinMaxGradient& c = main.startColor;
    // One draw serves all channels, so the colour lies on the line between the two ends instead of
    // mixing channels freely.
    p.startColor = c.min == c.max ? c.max : Color::Lerp(c.min, c.max, Random01());
    p.color = p.startColor;
    // World space particles take the emitter's transform once, here, and do not follow it
    // afterwards. Velocity gets the rotation only, so the object's scale does not alter speed.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = Vector3(toWorld * Vector4(pos, 1));
        p.velocity = worldRot * p.velocity;
    } else {
        p.position = pos;
    }
    m_particles.push_back(p);
}

// Emits only what fits. If the limit was lowered below the live count, the room is negative and
// nothing is emitted, while the particles already alive stay.
void ParticleSystem::EmitMany(int n) {
    n = std::min(n, MaxParticles() - int(m_particles.size()));
    if (n <= 0) return;
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World && transform();
    const Matrix4x4 toWorld = world ? transform()->localToWorldMatrix() : Matrix4x4(1.0f);
    const Quaternion rot = world ? transform()->rotation() : math::Identity();
    for (int i = 0; i < n; ++i) EmitOne(toWorld, rot);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // The generator still holds its initial 1 when no Play came before, so it is seeded here. Emit
    // works on a stopped system and ignores `emission.enabled`; Simulate moves the particles all
    // the same.
    if (m_rng == 1 && !m_playing) Restart();
    EmitMany(count);
}

// Emission during [t0, t1] of the current loop: the rate, and the bursts whose times fall
// inside (t0, t1] (t0 itself too at the start of a loop).
void ParticleSystem::EmitSpan(float t0, float t1, float span, bool includeStart) {
    if (!emission.enabled || t1 < t0) return;
    // A rate with two different ends is drawn anew for each span, not for each particle.
    const float rate = Range(emission.rateOverTime);
    if (rate > 0) {
        // Carries the fraction over between steps: at 10 per second and steps of 1/60 s each step
        // adds about 0.167, so a particle appears every sixth step. The cap keeps a huge step
        // within what an int can hold.
        m_emitAcc = std::min(m_emitAcc + rate * span, float(kMaxParticlesLimit));
        int n = int(m_emitAcc + 1e-4f);  // 10 per second over 0.1 s is one particle despite rounding
        // The allowance above can round up, as 0.99995 to 1, which would leave a slightly negative
        // remainder. The whole count is taken off even if EmitMany had no room, so no backlog
        // builds up.
        m_emitAcc = std::max(m_emitAcc - float(n), 0.0f);
        EmitMany(n);
    }
    for (const ParticleSystemBurst& b : emission.bursts) {
        // A count of 0 or less means no practical limit; the time checks in the loop below end it.
        const int cycles = b.cycleCount <= 0 ? kMaxParticlesLimit : b.cycleCount;
        const float interval = std::max(b.repeatInterval, 1e-3f);
        // Cycles before t0 are past: start at the last one at or before it.
        const int first = t0 > b.time ? int(std::min((t0 - b.time) / interval, float(cycles))) : 0;
        // Starts one cycle early in case the division rounded up; the test against t0 drops those
        // already past. With time 1, interval 0.5 and t0 = 2.2, `first` is 2, cycles 1 and 2 (at
        // 1.5 and 2.0) are skipped and cycle 3 at 2.5 is the first that can fire.
        for (int c = std::max(first - 1, 0); c < cycles; ++c) {
            float bt = b.time + float(c) * interval;
            if (bt > t1) break;
            // In a looping system the end of one loop is the start of the next, so a burst there
            // would come on top of the one at time 0.
            if (main.loop && bt >= main.duration) break;
            // Excluding t0 makes a burst that falls exactly between two steps fire once, in the
            // earlier one. At a loop's start there is no earlier step, hence `includeStart`.
            if (bt > t0 || (includeStart && bt == t0)) {
                // Each cycle is drawn separately. A probability of 1 uses no random number, and 0
                // never fires.
                if (b.probability < 1 && Random01() >= b.probability) continue;
                EmitMany(b.count);
            }
        }
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (!isActiveAndEnabled() || m_paused) return;
    // A stopped system still runs while it has particles, so that they can live out their time.
    if (!m_playing && m_particles.empty()) return;
    const float dt = std::max(seconds * main.simulationSpeed, 0.0f);
    // Written this way round so that NaN is turned away as well as 0.
    if (!(dt > 0)) return;

    // Existing particles.
    Vector3 g(0, kGravity * main.gravityModifier, 0);
    // Gravity points down in the world, while local particles move in the object's axes, so it is
    // turned by the inverse rotation. For an object rolled by 180 degrees about Z it becomes +Y.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && transform() &&
        main.gravityModifier != 0)
        g = glm::inverse(transform()->rotation()) * g;
    const Vector3 dv = g * dt;
    const bool colorLife = colorOverLifetime.enabled && !colorOverLifetime.color.keys.empty();
    const bool sizeLife = sizeOverLifetime.enabled && sizeOverLifetime.size.length() > 0;
    const bool spin = rotationOverLifetime.enabled;
    // The tables cost 65 evaluations a step however many particles there are. Rebuilding them each
    // step lets a changed gradient or curve take effect at once.
    if (colorLife) {
        m_colorLut.resize(kLut + 1);
        for (int i = 0; i <= kLut; ++i)
            m_colorLut[size_t(i)] = colorOverLifetime.color.Evaluate(float(i) / kLut);
    }
    if (sizeLife) {
        m_sizeLut.resize(kLut + 1);
        int hint = 0;
        for (int i = 0; i <= kLut; ++i)
            m_sizeLut[size_t(i)] = sizeOverLifetime.size.Evaluate(float(i) / kLut, &hint);
    }
    size_t n = m_particles.size();
    for (size_t i = 0; i < n;) {
        Particle& p = m_particles[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) {
            // Fills the gap with the last particle and looks at the same index again, since that
            // particle has not been stepped yet. Removal is cheap but changes the order, so an
            // index does not name the same particle from one step to the next.
            p = m_particles[n - 1];
            --n;
            continue;
        }
        // The velocity is updated before the position, so this step's gravity already counts in
        // the move.
        p.velocity += dv;
        p.position += p.velocity * dt;
        if (spin) p.rotation += p.angularVelocity * dt;
        if (colorLife || sizeLife) {
            // Position in the table by age: with a lifetime of 2 and 1.5 left, the age is 0.25 and
            // `at` is 16. At full age `at` is 64, and k is held at 63 with f = 1 so that k + 1
            // stays inside the table.
            const float at = std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f) * kLut;
            const int k = std::min(int(at), kLut - 1);
            const float f = at - float(k);
            if (colorLife)
                p.color = p.startColor * Color::Lerp(m_colorLut[size_t(k)], m_colorLut[size_t(k) + 1], f);
            if (sizeLife)
                p.size = p.startSize *
                         (m_sizeLut[size_t(k)] + (m_sizeLut[size_t(k) + 1] - m_sizeLut[size_t(k)]) * f);
        }
        ++i;
    }
    m_particles.resize(n);

    // Emission.
    if (!m_playing) return;
    // Emission comes after the movement, so new particles stay at their birth position until the
    // next step. Time left over from the delay is used at once: a delay of 0.3 in a step of 0.5
    // leaves 0.2 for emission.
    float left = dt;
    if (m_delayLeft > 0) {
        float used = std::min(m_delayLeft, left);
        m_delayLeft -= used;
        left -= used;
        if (m_delayLeft > 0) return;
    }
    // The lower bound makes each lap use up time. The guard limits one step to 64 stretches, and
    // time beyond them is dropped.
    const float duration = std::max(main.duration, 0.05f);
    for (int guard = 0; left > 0 && m_emitting && guard < 64; ++guard) {
        const float t0 = m_time;
        float t1 = t0 + left;
        // The step reaches the end of the loop, so it is split there. With a duration of 5, a
        // clock at 4.9 and 0.3 to go, this emits for 0.1 and then for 0.2 from time 0.
        if (t1 >= duration) {
            EmitSpan(t0, duration, duration - t0, m_loopStart);
            left = t1 - duration;
            m_loopStart = false;
            if (!main.loop) {
                m_time = duration;
                m_emitting = false;
                break;
            }
            m_time = 0;
            // Kept in a member because the step may end exactly here; the next step then still
            // fires the bursts at time 0.
            m_loopStart = true;
            continue;
        }
        EmitSpan(t0, t1, left, m_loopStart);
        m_loopStart = false;
        m_time = t1;
        left = 0;
    }
    // A system that does not loop counts as playing until its last particle is gone. After that
    // Play can start it again.
    if (!m_emitting && !main.loop && m_particles.empty()) m_playing = false;
}

// ---------------------------------------------------------------- JSON

namespace {

using Json = nlohmann::ordered_json;

// Sets `out` to the value a name of the table stands for; false for any other value.
template <class E, size_t N>
bool FindName(const Json& v, const std::pair<const char*, E> (&names)[N], E& out) {
    // A value that is not a string equals none of the names, so it needs no type check. `out`
    // keeps its value when nothing matches.
    for (auto& [n, e] : names)
        if (v == n) {
            out = e;
            return true;
        }
    return false;
}

// Checks single values. A missing key is passed over in silence, a bad one is reported under its
// full field name, and in both cases the target keeps its value. It holds a reference to the error
// function and must not outlive it.
struct Reader {
    const ParticleSystemSettings::ErrorFn& error;

    bool Number(const Json& j, const std::string& field, float& out, bool allowNegative) {
        if (!j.is_number() || !std::isfinite(j.get<float>()) || (!allowNegative && j.get<float>() < 0)) {
            error(field, allowNegative ? "must be a number" : "must be a number of at least 0");
            return false;
        }
        out = j.get<float>();
        return true;
    }
    void Float(const Json& o, const char* key, const std::string& prefix, float& out,
               bool allowNegative = false) {
        if (auto it = o.find(key); it != o.end()) Number(*it, prefix + key, out, allowNegative);
    }
    void Bool(const Json& o, const char* key, const std::string& prefix, bool& out) {
        if (auto it = o.find(key); it != o.end()) {
            if (it->is_boolean())
                out = it->get<bool>();
            else
                error(prefix + key, "must be true or false");
        }
    }
    // A number, or [min, max].
    void Curve(const Json& o, const char* key, const std::string& prefix, MinMaxCurve& out,
               bool allowNegative = false) {
        auto it = o.find(key);
        if (it == o.end()) return;
        float a, b;
        // The two ends may come in either order: [5, 2] is stored as 2 to 5. Both must be valid
        // before `out` changes. An array of another length falls through to Number, which reports
        // it.
        if (it->is_array() && it->size() == 2) {
            if (Number((*it)[0], prefix + key + "[0]", a, allowNegative) &&
                Number((*it)[1], prefix + key + "[1]", b, allowNegative))
                out = MinMaxCurve(std::min(a, b), std::max(a, b));
        } else if (Number(*it, prefix + key, a, allowNegative)) {
            out = MinMaxCurve(a);
        }
    }
    // "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1. The digits are checked first,
    // so stoul cannot throw. Array components are not clamped and may go above 1. The type is
    // written engine::Color because this method hides the name.
    bool Color(const Json& j, const std::string& field, engine::Color& out) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            bool hex =
                !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
                std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; });
            if (hex) {
                auto byte = [&](size_t i) { return float(std::stoul(s.substr(i, 2), nullptr, 16)) / 255.0f; };
                out = engine::Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
                return true;
            }
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            float f[4] = {0, 0, 0, 1};
            bool ok = true;
            for (size_t i = 0; i < j.size() && ok; ++i)
                ok = j[i].is_number() && std::isfinite(f[i] = j[i].get<float>());
            if (ok) {
                out = engine::Color(f[0], f[1], f[2], f[3]);
                return true;
            }
        }
        error(field, "must be [r, g, b(, a)] or \"#RRGGBB(AA)\"");
        return false;
    }
    bool Vec3(const Json& o, const char* key, const std::string& prefix, Vector3& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (it->is_array() && it->size() == 3 && std::all_of(it->begin(), it->end(), [](const Json& x) {
                return x.is_number() && std::isfinite(x.get<float>());
            })) {
            out = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
            return true;
        }
        error(prefix + key, "must be [x, y, z]");
        return false;
    }
    const Json* Module(const Json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_object()) {
            error(key, "must be an object");
            return nullptr;
        }
        return &*it;
    }
};

}  // namespace

// Works over the current values key by key, so a file may give just what it wants to change.
void ParticleSystemSettings::ReadJson(const Json& j, const ErrorFn& error) {
    Reader r{error};
    if (!j.is_object()) {
        error("", "particle settings must be a JSON object");
        return;
    }
    if (const Json* m = r.Module(j, "main")) {
        const std::string p = "main.";
        r.Float(*m, "duration", p, main.duration);
        r.Bool(*m, "loop", p, main.loop);
        r.Float(*m, "startDelay", p, main.startDelay);
        r.Curve(*m, "startLifetime", p, main.startLifetime);
        r.Curve(*m, "startSpeed", p, main.startSpeed, true);
        r.Curve(*m, "startSize", p, main.startSize);
        r.Curve(*m, "startRotation", p, main.startRotation, true);
        if (auto it = m->find("startColor"); it != m->end()) {
            engine::Color a, b;
            if (it->is_object()) {
                // Color reports a bad end itself, so the branch below speaks up only when an end
                // is missing.
                if (it->contains("min") && it->contains("max") &&
                    r.Color((*it)["min"], p + "startColor.min", a) &&
                    r.Color((*it)["max"], p + "startColor.max", b))
                    main.startColor = MinMaxGradient(a, b);
                else if (!it->contains("min") || !it->contains("max"))
                    error(p + "startColor", "needs \"min\" and \"max\" colours");
            } else if (r.Color(*it, p + "startColor", a)) {
                main.startColor = MinMaxGradient(a);
            }
        }
        r.Float(*m, "gravityModifier", p, main.gravityModifier, true);
        if (auto it = m->find("simulationSpace"); it != m->end()) {
            if (!FindName(*it, kParticleSystemSimulationSpaceNames, main.simulationSpace))
                error(p + "simulationSpace", "must be Local or World");
        }
        r.Float(*m, "simulationSpeed", p, main.simulationSpeed);
        if (auto it = m->find("maxParticles"); it != m->end()) {
            float v = 0;
            if (r.Number(*it, p + "maxParticles", v, false)) {
                // Capped while still a float, so the conversion to int cannot overflow. A fraction
                // is cut off: 12.7 becomes 12.
                if (v > float(ParticleSystem::kMaxParticlesLimit)) {
                    error(p + "maxParticles",
                          std::to_string(int64_t(std::min(v, 1e15f))) + " is above the limit of " +
                              std::to_string(ParticleSystem::kMaxParticlesLimit) + " (capped)");
                    v = float(ParticleSystem::kMaxParticlesLimit);
                }
                main.maxParticles = int(v);
            }
        }
        r.Bool(*m, "playOnAwake", p, main.playOnAwake);
    }
    if (const Json* e = r.Module(j, "emission")) {
        const std::string p = "emission.";
        r.Bool(*e, "enabled", p, emission.enabled);
        r.Curve(*e, "rateOverTime", p, emission.rateOverTime);
        if (auto it = e->find("bursts"); it != e->end()) {
            if (!it->is_array())
                error(p + "bursts", "must be a list");
            else {
                // A list in the file replaces the earlier bursts as a whole instead of adding to
                // them. An entry that is not an object is left out, while a bad field inside one
                // keeps the burst's default.
                emission.bursts.clear();
                for (size_t i = 0; i < it->size(); ++i) {
                    const Json& b = (*it)[i];
                    const std::string bp = p + "bursts[" + std::to_string(i) + "].";
                    if (!b.is_object()) {
                        error(bp, "must be an object");
                        continue;
                    }
                    ParticleSystemBurst burst;
                    // Read as floats and capped below before the conversion to int, which could
                    // not hold very large values.
                    float count = float(burst.count), cycles = float(burst.cycleCount);
                    r.Float(b, "time", bp, burst.time);
                    r.Float(b, "count", bp, count);
                    r.Float(b, "cycleCount", bp, cycles);
                    r.Float(b, "repeatInterval", bp, burst.repeatInterval);
                    r.Float(b, "probability", bp, burst.probability);
                    burst.count = int(std::min(count, float(ParticleSystem::kMaxParticlesLimit)));
                    burst.cycleCount = int(std::min(cycles, float(ParticleSystem::kMaxParticlesLimit)));
                    emission.bursts.push_back(burst);
                }
            }
        }
    }
    if (const Json* s = r.Module(j, "shape")) {
        const std::string p = "shape.";
        r.Bool(*s, "enabled", p, shape.enabled);
        if (auto it = s->find("shapeType"); it != s->end()) {
            if (!FindName(*it, kParticleSystemShapeTypeNames, shape.shapeType))
                error(p + "shapeType", "must be Sphere, Cone, Box, Circle or Edge");
        }
        r.Float(*s, "angle", p, shape.angle);
        r.Float(*s, "radius", p, shape.radius);
        r.Float(*s, "arc", p, shape.arc);
        r.Vec3(*s, "position", p, shape.position);
        r.Vec3(*s, "rotation", p, shape.rotation);
        r.Vec3(*s, "scale", p, shape.scale);
        r.Float(*s, "randomDirectionAmount", p, shape.randomDirectionAmount);
    }
    if (const Json* c = r.Module(j, "colorOverLifetime")) {
        const std::string p = "colorOverLifetime.";
        r.Bool(*c, "enabled", p, colorOverLifetime.enabled);
        if (auto it = c->find("color"); it != c->end()) {
            // Filled aside and moved in only if each key is valid, so one bad key leaves the old
            // gradient untouched.
            Gradient g;
            bool ok = it->is_array();
            for (size_t i = 0; ok && i < it->size(); ++i) {
                const Json& k = (*it)[i];
                engine::Color col;
                float t = 0;
                ok = k.is_array() && k.size() == 2 &&
                     r.Number(k[0], p + "color[" + std::to_string(i) + "][0]", t, false) &&
                     r.Color(k[1], p + "color[" + std::to_string(i) + "][1]", col);
                if (ok) g.keys.emplace_back(std::min(t, 1.0f), col);
            }
            if (!ok)
                error(p + "color", "must be a list of [time, colour] with times in [0, 1]");
            else {
                // Evaluate relies on ascending times. The stable sort keeps keys with equal times
                // in file order, which decides the two sides of a hard step.
                std::stable_sort(g.keys.begin(), g.keys.end(),
                                 [](auto& a, auto& b) { return a.first < b.first; });
                colorOverLifetime.color = std::move(g);
            }
        }
    }
    if (const Json* c = r.Module(j, "sizeOverLifetime")) {
        const std::string p = "sizeOverLifetime.";
        r.Bool(*c, "enabled", p, sizeOverLifetime.enabled);
        if (auto it = c->find("size"); it != c->end()) {
            // Read aside as well, so a faulty curve does not replace the present one.
            AnimationCurve curve;
            if (ReadAnimationCurve(*it, curve, [&](const std::string& f, const std::string& m) {
                    error(p + "size." + f, m);
                }))
                sizeOverLifetime.size = std::move(curve);
        }
    }
    if (const Json* c = r.Module(j, "rotationOverLifetime")) {
        const std::string p = "rotationOverLifetime.";
        r.Bool(*c, "enabled", p, rotationOverLifetime.enabled);
        r.Curve(*c, "angularVelocity", p, rotationOverLifetime.angularVelocity, true);
    }
    if (auto it = j.find("randomSeed"); it != j.end()) {
        if (it->is_number_unsigned() || (it->is_number_integer() && it->get<int64_t>() >= 0)) {
            // Only the low 32 bits are kept, so 4294967297 gives the same seed as 1. Giving a seed
            // also turns the automatic one off.
            randomSeed = uint32_t(it->get<uint64_t>());
            useAutoRandomSeed = false;
        } else {
            error("randomSeed", "must be a whole number of at least 0");
        }
    }
    // Read after the seed so that an explicit value here overrides the switch made above.
    r.Bool(j, "useAutoRandomSeed", "", useAutoRandomSeed);
    if (auto it = j.find("renderMode"); it != j.end()) {
        if (*it == "Billboard")
            renderMode = ParticleSystemRenderMode::Billboard;
        else if (*it == "Stretch")
            renderMode = ParticleSystemRenderMode::Stretch;
        else
            error("renderMode", "must be Billboard or Stretch");
    }
    r.Float(j, "lengthScale", "", lengthScale);
}

}  // namespace engine
