/*
 * Evaluates keyframe curves and edits their keys. Both halves rest on m_keys staying strictly
 * ascending by finite time: AddKey and SetKeys enforce it, MoveKey goes through AddKey, and the
 * binary search, the slopes and the division by a segment's length depend on it. Evaluate first
 * brings a time outside the keys back into their span, by clamping or WrapTime, and EvaluateInside
 * then finds the segment, trying the caller's hint before searching.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

float WrapTime(float t, float length, WrapMode mode) {
    if (!(length > 0)) return 0.0f;
    switch (mode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of t: with length 2, -0.5 stays -0.5 and becomes 1.5. A time
            // equal to length gives 0.
            float r = std::fmod(t, length);
            return r < 0 ? r + length : r;
        }
        case WrapMode::PingPong: {
            // One period is there and back. With length 2, t = 3 is past the turn and reads 4 - 3
            // = 1.
            float r = std::fmod(t, 2 * length);
            if (r < 0) r += 2 * length;
            return r > length ? 2 * length - r : r;
        }
        default:
            return std::clamp(t, 0.0f, length);
    }
}

bool ParseWrapMode(const std::string& n, WrapMode& out) {
    for (auto& [s, m] : kWrapModeNames)
        if (n == s) {
            out = m;
            return true;
        }
    return false;
}

float AnimationCurve::Evaluate(float time, int* hint) const {
    const size_t n = m_keys.size();
    if (n == 0) return 0.0f;
    if (n == 1) return m_keys[0].value;
    // A time exactly on the last key isn't wrapped, so a looping curve still reaches that key's
    // value.
    const float t0 = m_keys.front().time, t1 = m_keys.back().time;
    if (time < t0) {
        if (!IsRepeating(preWrapMode)) return m_keys.front().value;
        time = t0 + WrapTime(time - t0, t1 - t0, preWrapMode);
    } else if (time > t1) {
        if (!IsRepeating(postWrapMode)) return m_keys.back().value;
        // For keys from 1 to 3 and Loop, time 4.5 gives 1 + fmod(3.5, 2) = 2.5.
        time = t0 + WrapTime(time - t0, t1 - t0, postWrapMode);
    }
    return EvaluateInside(time, hint);
}

float AnimationCurve::EvaluateInside(float t, int* hint) const {
    const int n = int(m_keys.size());
    int i = hint ? *hint : 0;  // segment [i, i + 1]
    // The hint may be stale after keys were removed, so its range is checked before it is used as
    // an index.
    if (!hint || i < 0 || i >= n - 1 || t < m_keys[size_t(i)].time || t > m_keys[size_t(i) + 1].time) {
        // The next segment is the usual case when time moves forward.
        if (hint && i >= 0 && i + 2 < n && t >= m_keys[size_t(i) + 1].time &&
            t <= m_keys[size_t(i) + 2].time) {
            ++i;
        } else {
            auto it = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                       [](float v, const Keyframe& k) { return v < k.time; });
            // The last key belongs to the last segment: with keys at 0, 1 and 2, t = 2 gives 3 - 1
            // = 2, clamped to 1.
            i = std::clamp(int(it - m_keys.begin()) - 1, 0, n - 2);
        }
        if (hint) *hint = i;
    }
    const Keyframe& a = m_keys[size_t(i)];
    const Keyframe& b = m_keys[size_t(i) + 1];
    // A step jumps at the right key itself, whichever of the two adjoining segments the hint
    // names.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return t >= b.time ? b.value : a.value;
    return Hermite(a, b, t);
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe(time, value));
}

int AnimationCurve::AddKey(const Keyframe& k) {
    if (!std::isfinite(k.time)) return -1;
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), k.time,
                               [](const Keyframe& a, float t) { return a.time < t; });
    if (it != m_keys.end() && it->time == k.time) return -1;
    const int index = int(it - m_keys.begin());
    m_keys.insert(it, k);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& k) {
    if (index < 0 || index >= int(m_keys.size())) return -1;
    // Erased first so the key may keep its own time. If another key holds the new time, the old
    // key goes back and -1 is returned.
    Keyframe old = m_keys[size_t(index)];
    m_keys.erase(m_keys.begin() + index);
    int r = AddKey(k);
    if (r < 0) AddKey(old);
    return r;
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < int(m_keys.size())) m_keys.erase(m_keys.begin() + index);
}

bool AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    bool ordered = true;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!std::isfinite(keys[i].time) || (i > 0 && !(keys[i].time > keys[i - 1].time))) ordered = false;
    if (ordered) {
        m_keys = std::move(keys);
        return true;
    }
    m_keys.clear();
    // Stable, so the first of several keys with one time wins: (1, 5), (0, 2), (1, 7) becomes (0,
    // 2), (1, 5).
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (auto& k : keys)
        if (std::isfinite(k.time) && (m_keys.empty() || k.time > m_keys.back().time)) m_keys.push_back(k);
    return false;
}

void AnimationCurve::MakeLinear() {
    const size_t n = m_keys.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        float slope = (m_keys[i + 1].value - m_keys[i].value) / (m_keys[i + 1].time - m_keys[i].time);
        m_keys[i].outTangent = slope;
        m_keys[i + 1].inTangent = slope;
    }
    if (n > 0) {
        m_keys.front().inTangent = n > 1 ? m_keys.front().outTangent : 0;
        m_keys.back().outTangent = n > 1 ? m_keys.back().inTangent : 0;
    }
}

void AnimationCurve::MakeConstant() {
    for (auto& k : m_keys) k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
    float s = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0, s), Keyframe(t1, v1, s, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v)});
    return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
    // Zero tangents flatten both ends: from 0 to 1 over one second, the value at 0.25 is about
    // 0.156.
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

}  // namespace engine
