/*
 * Stores the curves and events of an animation clip, picks out the events a moving play head
 * passes, and builds clips from JSON. SetCurve keeps the bindings unique and the key length up to
 * date; AddEvent and SetEvents keep the events in time order, which CollectEvents relies on.
 * FromJson reads the scalar fields first, then sends curves through ReadAnimationCurve to SetCurve
 * and events to AddEvent, so parsed clips obey the same rules as clips filled from code. Bad
 * fields are reported through the callback and reading goes on.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/PlayerLoop.h"

namespace engine {

// The first call registers the reset handler, which deletes the clips tracked here. The list
// itself is never freed, so the pointer the handler captured stays valid. Clips from FromJson
// don't enter this list; their unique_ptr owns them.
AnimationClip* AnimationClip::Create(std::string name) {
    static auto* made = [] {
        auto* list = new std::vector<Ref<AnimationClip>>();
        PlayerLoop::onReset().Add([list] {
            for (auto& r : *list) delete r.get();
            list->clear();
        });
        return list;
    }();
    // A Ref to a clip that was destroyed meanwhile tests false; dropping those here keeps the list
    // from filling with dead entries.
    std::erase_if(*made, [](const Ref<AnimationClip>& r) { return !r; });
    auto* c = new AnimationClip(std::move(name));
    made->emplace_back(c);
    return c;
}

void AnimationClip::SetCurve(const std::string& path, const std::string& type, const std::string& property,
                             AnimationCurve curve) {
    ++m_version;
    auto it = std::find_if(m_curves.begin(), m_curves.end(), [&](const CurveBinding& b) {
        return b.path == path && b.type == type && b.property == property;
    });
    if (curve.keys().empty()) {
        if (it != m_curves.end()) m_curves.erase(it);
    } else if (it != m_curves.end()) {
        it->curve = std::move(curve);
    } else {
        m_curves.push_back({path, type, property, std::move(curve)});
    }
    // Recomputed from zero because a replaced or removed curve may have held the latest key: with
    // curves ending at 2 and 5 seconds, removing the second brings the length back to 2. Calling
    // back() on the keys relies on empty curves never being stored.
    m_keysLength = 0;
    for (auto& c : m_curves) m_keysLength = std::max(m_keysLength, c.curve.keys().back().time);
}

void AnimationClip::ClearCurves() {
    ++m_version;
    m_curves.clear();
    m_keysLength = 0;
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // upper_bound finds the first event later than the new one, so equal times keep the order in
    // which they were added.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    m_events.insert(it, std::move(e));
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    m_events = std::move(events);
}

void AnimationClip::CollectEvents(float from, float to, bool includeFrom,
                                  std::vector<const AnimationEvent*>& out, size_t limit) const {
    // A play head that moves backwards collects nothing. The results point into m_events, so they
    // hold only until the events are next changed.
    if (m_events.empty() || to < from) return;
    // The start is excluded so that two adjoining windows, 0 to 1 and 1 to 2, report an event at 1
    // once.
    auto inWindow = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    const float len = length();
    if (!isLooping() || len <= 0) {
        for (auto& e : m_events) {
            // An event placed after the end fires at the end: in a 2 second clip an event at 3
            // counts as 2.
            float t = std::min(e.time, len);
            // The limit counts entries already in `out` as well.
            if (out.size() >= limit) return;
            if (inWindow(t)) out.push_back(&e);
        }
        return;
    }
    const bool pingPong = wrapMode == WrapMode::PingPong;
    // Numbers the passes the window touches. With a length of 2, a window from 3.5 to 4.5 covers
    // passes 1 and 2, and an event at 0.25 is tested at 2.25 and 4.25; only the second lies
    // inside.
    const int64_t first = int64_t(std::floor(from / len)), last = int64_t(std::floor(to / len));
    for (int64_t k = std::max<int64_t>(first, 0); k <= last; ++k) {
        // Odd passes of a ping-pong clip run backwards, so events are mirrored and read last to
        // first to keep the output in time order. With a length of 2, an event at 0.5 falls at 2 +
        // 1.5 = 3.5 in pass 1.
        const bool back = pingPong && (k & 1);
        const float base = float(k) * len;
        const size_t n = m_events.size();
        for (size_t i = 0; i < n; ++i) {
            const AnimationEvent& e = m_events[back ? n - 1 - i : i];
            float local = std::clamp(e.time, 0.0f, len);
            float t = base + (back ? len - local : local);
            if (out.size() >= limit) return;
            if (inWindow(t)) out.push_back(&e);
        }
    }
}

namespace {

using Json = nlohmann::ordered_json;

// A tangent: a number, or "inf" / "step" for a constant step.
bool ReadTangent(const Json& j, float& out) {
    if (j.is_number()) {
        out = j.get<float>();
        return std::isfinite(out);
    }
    if (j.is_string() && (j == "inf" || j == "step")) {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    return false;
}

// Tangents not given stay 0. `k` may be partly written on failure, so callers must drop it then.
bool ReadKey(const Json& j, Keyframe& k) {
    if (j.is_array()) {
        if ((j.size() != 2 && j.size() != 4) || !j[0].is_number() || !j[1].is_number()) return false;
        k = Keyframe(j[0].get<float>(), j[1].get<float>());
        if (j.size() == 4 && (!ReadTangent(j[2], k.inTangent) || !ReadTangent(j[3], k.outTangent)))
            return false;
    } else if (j.is_object()) {
        auto t = j.find("time"), v = j.find("value");
        if (t == j.end() || v == j.end() || !t->is_number() || !v->is_number()) return false;
        k = Keyframe(t->get<float>(), v->get<float>());
        if (auto i = j.find("inTangent"); i != j.end() && !ReadTangent(*i, k.inTangent)) return false;
        if (auto o = j.find("outTangent"); o != j.end() && !ReadTangent(*o, k.outTangent)) return false;
    } else {
        return false;
    }
    return std::isfinite(k.time) && std::isfinite(k.value);
}

}  // namespace

// `out` is assigned only at the end, so a false return leaves it as it was. Problems with key
// order, interpolation names and wrap modes are reported but still return true.
bool ReadAnimationCurve(const Json& j, AnimationCurve& out, const AnimationClip::ErrorFn& error) {
    const Json* keysJson = &j;
    if (j.is_object()) {
        auto k = j.find("keys");
        if (k == j.end() || !k->is_array()) {
            error("keys", "must be a list of keys");
            return false;
        }
        keysJson = &*k;
    } else if (!j.is_array()) {
        error("keys", "must be a list of keys");
        return false;
    }
    std::vector<Keyframe> keys;
    for (size_t k = 0; k < keysJson->size(); ++k) {
        Keyframe kf;
        if (!ReadKey((*keysJson)[k], kf)) {
            error(
                "keys[" + std::to_string(k) + "]",
                "must be [time, value], [time, value, inTangent, outTangent] or {\"time\", \"value\", ...}");
            return false;
        }
        keys.push_back(kf);
    }
    if (keys.empty()) {
        error("keys", "has no keys");
        return false;
    }
    AnimationCurve curve;
    // SetKeys repairs the order itself, so the curve is still used. ReadKey has let through finite
    // times alone, so at least one key survives.
    if (!curve.SetKeys(std::move(keys)))
        error("keys", "key times must be strictly ascending (keys sorted, duplicates dropped)");
    if (j.is_object()) {
        std::string interp = j.value("interpolation", std::string("smooth"));
        // linear and constant overwrite tangents given in the keys; smooth leaves them as read.
        if (interp == "linear")
            curve.MakeLinear();
        else if (interp == "constant")
            curve.MakeConstant();
        else if (interp != "smooth")
            error("interpolation", "must be smooth, linear or constant");
        for (const char* wf : {"preWrapMode", "postWrapMode"})
            if (auto w = j.find(wf); w != j.end()) {
                WrapMode m;
                if (w->is_string() && ParseWrapMode(w->get<std::string>(), m))
                    (std::string(wf) == "preWrapMode" ? curve.preWrapMode : curve.postWrapMode) = m;
                else
                    error(wf, "must be one of Once, Loop, PingPong, ClampForever");
            }
    }
    out = std::move(curve);
    return true;
}

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, std::string name,
                                                       const ErrorFn& error) {
    auto clip = std::make_unique<AnimationClip>(j.is_object() && j.contains("name") && j["name"].is_string()
                                                    ? j["name"].get<std::string>()
                                                    : std::move(name));
    if (!j.is_object()) {
        error("", "a clip must be a JSON object");
        return clip;
    }
    auto number = [&](const char* field, float& out, bool positive) {
        auto it = j.find(field);
        if (it == j.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<float>()) ||
            (positive ? it->get<float>() <= 0 : it->get<float>() < 0))
            error(field, positive ? "must be a number above 0" : "must be a number of at least 0");
        else
            out = it->get<float>();
    };
    float length = 0;
    number("length", length, false);
    clip->SetLength(length);
    number("frameRate", clip->frameRate, true);
    if (auto it = j.find("wrapMode"); it != j.end()) {
        if (!it->is_string() || !ParseWrapMode(it->get<std::string>(), clip->wrapMode))
            error("wrapMode", "must be one of Default, Once, Loop, PingPong, ClampForever");
    }
    if (auto it = j.find("legacy"); it != j.end()) {
        if (it->is_boolean())
            clip->legacy = it->get<bool>();
        else
            error("legacy", "must be true or false");
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array())
            error("curves", "must be a list");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& c = (*it)[i];
                const std::string field = "curves[" + std::to_string(i) + "]";
                if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
                    !c.contains("keys") || !c["keys"].is_array()) {
                    error(field, "needs \"property\" (a string) and \"keys\" (a list)");
                    continue;
                }
                std::string path = c.value("path", std::string()), type = c.value("type", std::string());
                AnimationCurve curve;
                // Prefixes the field so the message names the full place, such as
                // curves[3].keys[2].
                if (!ReadAnimationCurve(c, curve, [&](const std::string& f, const std::string& m) {
                        error(field + "." + f, m);
                    }))
                    continue;
                // A later entry with the same path, type and property replaces the earlier one.
                clip->SetCurve(path, type, c["property"].get<std::string>(), std::move(curve));
            }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array())
            error("events", "must be a list");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& e = (*it)[i];
                const std::string field = "events[" + std::to_string(i) + "]";
                if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                    !std::isfinite(e["time"].get<float>()) || e["time"].get<float>() < 0 ||
                    !e.contains("functionName") || !e["functionName"].is_string()) {
                    error(field, "needs \"time\" (seconds, at least 0) and \"functionName\"");
                    continue;
                }
                AnimationEvent ev;
                ev.time = e["time"].get<float>();
                ev.functionName = e["functionName"].get<std::string>();
                // Optional parameters of the wrong type are ignored without a report and keep
                // their defaults; 1.5 as intParameter gives 0.
                if (auto s = e.find("stringParameter"); s != e.end() && s->is_string())
                    ev.stringParameter = s->get<std::string>();
                if (auto f = e.find("floatParameter"); f != e.end() && f->is_number())
                    ev.floatParameter = f->get<float>();
                if (auto n = e.find("intParameter"); n != e.end() && n->is_number_integer())
                    ev.intParameter = n->get<int>();
                // Inserted by time, so the document may list events in any order.
                clip->AddEvent(std::move(ev));
            }
    }
    return clip;
}

}  // namespace engine
