// Animation curves: keyframes with in/out tangents, evaluated as cubic Hermite segments.
// An infinite tangent makes a constant step (the left key's value holds until the next key).
// Outside its keys a curve wraps by its pre- and post-wrap modes.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
// The names of the wrap modes in clips, templates and Lua ("Clamp" is another name of Once).
inline constexpr std::pair<const char*, WrapMode> kWrapModeNames[] = {
    {"Default", WrapMode::Default},   {"Once", WrapMode::Once},
    {"Clamp", WrapMode::Once},        {"Loop", WrapMode::Loop},
    {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}

    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<float> t, std::optional<float> v, std::optional<float> in,
                         std::optional<float> out) {
             return Keyframe(t.value_or(0.0f), v.value_or(0.0f), in.value_or(0.0f), out.value_or(0.0f));
         })
            .Field("time", &Keyframe::time)
            .Field("value", &Keyframe::value)
            .Field("inTangent", &Keyframe::inTangent)
            .Field("outTangent", &Keyframe::outTangent);
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // AddKey (a time and a value, or a key) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<std::vector<Keyframe>> keys) {
             return AnimationCurve(keys.value_or(std::vector<Keyframe>{}));
         })
            .Property(
                "keys", [](AnimationCurve& c) { return c.keys(); },
                [](AnimationCurve& c, std::vector<Keyframe> k) { c.SetKeys(std::move(k)); })
            .Property("length", &AnimationCurve::length)
            .Field("preWrapMode", &AnimationCurve::preWrapMode)
            .Field("postWrapMode", &AnimationCurve::postWrapMode)
            .Method("Evaluate", [](AnimationCurve& c, float t) { return c.Evaluate(t); })
            .Method("MoveKey", &AnimationCurve::MoveKey)
            .Method("RemoveKey", &AnimationCurve::RemoveKey)
            .Static("Linear", &AnimationCurve::Linear)
            .Static("Constant", &AnimationCurve::Constant)
            .Static("EaseInOut", &AnimationCurve::EaseInOut);
    }

    // The value at `time`. `hint` (optional) caches the last segment for coherent reads.
    float Evaluate(float time) const { return Evaluate(time, nullptr); }
    float Evaluate(float time, int* hint) const;
    // The same as Evaluate(time, &hint), with the usual case inline: `time` inside the
    // segment the hint names, a smooth one.
    float Evaluate(float time, int& hint) const {
        const size_t i = size_t(hint);
        if (hint >= 0 && i + 1 < m_keys.size()) {
            const Keyframe& a = m_keys[i];
            const Keyframe& b = m_keys[i + 1];
            if (time >= a.time && time <= b.time && std::isfinite(a.outTangent) && std::isfinite(b.inTangent))
                return Hermite(a, b, time);
        }
        return Evaluate(time, &hint);
    }

    // Inserts a key in time order; returns its index, or -1 when a key already has that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& k);
    // Replaces key `index` (kept in time order); returns its new index, -1 when out of range.
    int MoveKey(int index, const Keyframe& k);
    void RemoveKey(int index);
    // Replaces every key. Keys out of order are sorted and keys with the time of an earlier
    // key dropped; the return value says whether the keys were already strictly ascending.
    bool SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return m_keys; }
    int length() const { return int(m_keys.size()); }
    // Time span of the keys (0 for fewer than two).
    float duration() const { return m_keys.size() < 2 ? 0.0f : m_keys.back().time - m_keys.front().time; }

    // Sets the tangents of every key to the slopes of the straight lines between keys.
    void MakeLinear();
    // Makes every segment a constant step.
    void MakeConstant();

    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

private:
    float EvaluateInside(float t, int* hint) const;
    // The smooth segment from `a` to `b` at `t`.
    static float Hermite(const Keyframe& a, const Keyframe& b, float t) {
        const float dt = b.time - a.time;
        const float s = (t - a.time) / dt;
        const float s2 = s * s, s3 = s2 * s;
        const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }
    std::vector<Keyframe> m_keys;
};

// Maps a time onto [0, length] by a wrap mode: Loop repeats, PingPong reflects, the clamping
// modes clamp. `length` <= 0 gives 0.
float WrapTime(float t, float length, WrapMode mode);
// True for the wrap modes that repeat (Loop, PingPong).
inline bool IsRepeating(WrapMode m) {
    return m == WrapMode::Loop || m == WrapMode::PingPong;
}
// A name of kWrapModeNames; false for other names.
bool ParseWrapMode(const std::string& name, WrapMode& out);

}  // namespace engine
