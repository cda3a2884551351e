// Animation clips: curves bound to a path below the animated object and a property, a
// length, a frame rate, a wrap mode, and timed events.
//
// Properties a curve may drive (`type` names the component, empty for the transform):
//   localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z   the transform
//   active                                                           the game object (>= 0.5 is active)
//   material.<name>.r|g|b|a, material.<name>                         a renderer's own material (colour,
//   float) <name>                                                           any float a component registers
//                                                                    (AnimatedProperties, AnimationBinding.h)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"

namespace engine {

// A call of the named method of the components on the animated object, at `time` seconds.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;

    template <class M>
    static void Describe(M& m) {
        m.Constructor([] { return AnimationEvent(); })
            .Field("time", &AnimationEvent::time)
            .Field("functionName", &AnimationEvent::functionName)
            .Field("stringParameter", &AnimationEvent::stringParameter)
            .Field("floatParameter", &AnimationEvent::floatParameter)
            .Field("intParameter", &AnimationEvent::intParameter);
    }
};

struct CurveBinding {
    std::string path;      // "" is the animated object itself; "a/b" a descendant
    std::string type;      // component type; "" for the transform and the game object
    std::string property;  // see the top of this file
    AnimationCurve curve;
};

class AnimationClip final : public Object {
public:
    explicit AnimationClip(std::string name = {}) : Object(std::move(name)) {}
    // A clip made at run time (code, scripts): it lives until destroyed or the world resets.
    static AnimationClip* Create(std::string name = {});

    // AddEvent (an event, or its time, function name and string) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Constructor([](std::optional<std::string> name) { return Create(name.value_or(std::string())); })
            .Property("length", &AnimationClip::length, &AnimationClip::SetLength)
            .Field("frameRate", &AnimationClip::frameRate)
            .Field("wrapMode", &AnimationClip::wrapMode)
            .Field("legacy", &AnimationClip::legacy)
            .Property("isLooping", &AnimationClip::isLooping)
            .Property(
                "events", [](AnimationClip& c) { return c.events(); },
                [](AnimationClip& c, std::vector<AnimationEvent> e) { c.SetEvents(std::move(e)); })
            // SetCurve(path, typeName or nil, property, curve): a curve without keys removes it.
            .Method("SetCurve",
                    [](AnimationClip& c, const std::string& path, std::optional<std::string> type,
                       const std::string& property, const AnimationCurve& curve) {
                        c.SetCurve(path, type.value_or(std::string()), property, curve);
                    })
            .Method("ClearCurves", &AnimationClip::ClearCurves);
    }

    // The length in seconds: the one given, else the time of the last key.
    float length() const { return m_length > 0 ? m_length : m_keysLength; }
    void SetLength(float seconds) { m_length = seconds > 0 ? seconds : 0; }
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;
    // Clips of the legacy Animation component (informational; both components play any clip).
    bool legacy = false;
    bool isLooping() const { return IsRepeating(wrapMode); }

    // Adds or replaces the curve of (path, type, property); a curve without keys removes it.
    void SetCurve(const std::string& path, const std::string& type, const std::string& property,
                  AnimationCurve curve);
    void ClearCurves();
    const std::vector<CurveBinding>& curves() const { return m_curves; }
    // Raised whenever the curves change, so players rebind.
    uint64_t version() const { return m_version; }

    // Adds an event, in time order (after events of the same time). Events may be added
    // while the clip plays; they take effect on the next update.
    void AddEvent(AnimationEvent e);
    void SetEvents(std::vector<AnimationEvent> events);
    const std::vector<AnimationEvent>& events() const { return m_events; }

    // The events that a play head moving from `from` to `to` seconds (unwrapped: a looping
    // clip's second pass starts at length()) passes, in order: from < t <= to, and t == from
    // too when `includeFrom` (the first update of a play). Each event fires once per pass.
    // At most `limit` events.
    void CollectEvents(float from, float to, bool includeFrom, std::vector<const AnimationEvent*>& out,
                       size_t limit = 1000) const;

    // Builds a clip from its JSON document (docs/content.md). Problems with one field or
    // curve are reported through `error(field, message)` and that part is skipped.
    using ErrorFn = std::function<void(const std::string& field, const std::string& message)>;
    static std::unique_ptr<AnimationClip> FromJson(const nlohmann::ordered_json& j, std::string name,
                                                   const ErrorFn& error);

private:
    std::vector<CurveBinding> m_curves;
    std::vector<AnimationEvent> m_events;
    float m_length = 0;
    float m_keysLength = 0;  // the time of the last key of any curve
    uint64_t m_version = 1;
};

// Reads a curve from JSON: a list of keys ([time, value], [time, value, inTangent,
// outTangent] or {"time", "value", "inTangent", "outTangent"}; "inf" tangents step), or an
// object {"keys": [...], "interpolation": "smooth" | "linear" | "constant", "preWrapMode",
// "postWrapMode"}. Key problems go to `error(field, message)` ("keys[2]", ...); keys out of
// order are sorted and repeated times dropped (and reported). False when nothing usable is left.
bool ReadAnimationCurve(const nlohmann::ordered_json& j, AnimationCurve& out,
                        const AnimationClip::ErrorFn& error);

}  // namespace engine
